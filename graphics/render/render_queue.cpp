/*
 * Collects primitives and device commands in call order and plays them back on a raster device
 * within one scene. Reserve hands out space in two fixed staging arrays and either extends the
 * last batch or opens a new one, while AddCommand closes that batch so that later primitives
 * cannot end up ahead of a state change. Flush walks the batches through Replay and rewinds the
 * counts, so a caller must fill its reservation before reserving again. The bound target outlives
 * a flush, and the texture checks depend on it.
 */
#include "render/render_queue.h"

#include "Exception.h"
#include "render/texture_access.h"

namespace qvd::render {

// The staging arrays are not allocated here; the first Reset or Reserve does that.
RenderQueue::RenderQueue() : access_(DefaultTextureAccess()) {}

RenderQueue::~RenderQueue() = default;

void RenderQueue::EnsureStaging()
{
    // Testing one pointer is enough, because both arrays are freed together in Reset and Release.
    if (!vertices_) {
        vertices_ = std::make_unique<QueueVertex[]>(kVertexCapacity);
        indices_ = std::make_unique<uint16_t[]>(kIndexCapacity);
    }
}

// Batches still queued are discarded, not drawn. The flush count and the texture access are kept.
void RenderQueue::Reset(raster::Device* device)
{
    vertices_.reset();
    indices_.reset();
    EnsureStaging();
    device_ = device;
    bound_target_ = nullptr;
    vertex_count_ = 0;
    index_count_ = 0;
    last_mergeable_ = -1;
    batches_.clear();
}

// Queued batches are discarded undrawn, so a caller that wants them on the device flushes first.
void RenderQueue::Release()
{
    vertices_.reset();
    indices_.reset();
    device_ = nullptr;
    bound_target_ = nullptr;
    vertex_count_ = 0;
    index_count_ = 0;
    last_mergeable_ = -1;
    batches_.clear();
}

Reservation RenderQueue::Reserve(uint32_t n, uint32_t m, QVD_Texture* texture, uint32_t kind)
{
    // Checked first because a flush cannot make room for such a request. It also keeps the sums
    // below small, at most twice a capacity.
    if (n > kVertexCapacity || m > kIndexCapacity) {
        throw InternalException("QVD: render queue reservation too large");
    }
    EnsureStaging();
    // Must come before the batch is built: a flush sets both counts to 0 and forgets the mergeable
    // batch.
    if (vertex_count_ + n > kVertexCapacity || index_count_ + m > kIndexCapacity) {
        Flush();
    }
    const QueueBatch batch{vertex_count_, vertex_count_ + n, index_count_, index_count_ + m, texture, kind};
    bool merged = false;
    if (last_mergeable_ >= 0) {
        QueueBatch& last = batches_[static_cast<size_t>(last_mergeable_)];
        // Extending only the ends works because the mergeable batch is the newest one and stops at
        // the current counts. Texture matters for textured triangles alone; two untextured runs
        // merge whatever texture was passed.
        if (last.kind == kind && kind <= kBatchLines && (kind != kBatchTextured || last.texture == texture)) {
            last.end_vertex += n;
            last.end_index += m;
            merged = true;
        }
    }
    if (!merged) {
        batches_.push_back(batch);
        last_mergeable_ = static_cast<int>(batches_.size()) - 1;
    }
    // A merged batch ends where the queue ends, so both cases point at the counts.
    Reservation r{vertices_.get() + vertex_count_, indices_.get() + index_count_,
                  static_cast<uint16_t>(vertex_count_)};
    vertex_count_ += n;
    index_count_ += m;
    return r;
}

void RenderQueue::AddCommand(const QueueBatch& batch)
{
    last_mergeable_ = -1;
    batches_.push_back(batch);
}

bool RenderQueue::IsTextureQueued(const QVD_Texture* texture) const
{
    if (texture == nullptr) {
        return false;
    }
    // Drawing queued before the first target command goes into the target
    // the last flush left bound.
    bool into_bound_target = texture == bound_target_;
    // Walks in replay order, tracking whether drawing still lands in the bound target. If that
    // target is T, a queued line counts as a use of T, but not once a command for another target
    // precedes it.
    for (const QueueBatch& b : batches_) {
        if ((b.kind == kBatchTextured || b.kind == kBatchRenderTarget) && b.texture == texture) {
            return true;
        }
        if (b.kind == kBatchRenderTarget) {
            into_bound_target = false;
        } else if (into_bound_target && b.kind <= kBatchLines) {
            return true;
        }
    }
    return false;
}

void RenderQueue::FlushIfTextureQueued(const QVD_Texture* texture)
{
    if (IsTextureQueued(texture)) {
        Flush();
    }
    // Tested after the flush, because the replay itself may have just bound this texture.
    if (texture != nullptr && texture == bound_target_) {
        // Nothing queued draws into it any more; the device lets go of its
        // pixels so that no later drawing can reach them.
        if (device_ != nullptr) {
            device_->SetRenderTarget(nullptr);
            device_->SetProjection(device_->Width(), device_->Height());
        }
        bound_target_ = nullptr;
    }
}

// Needs a device; Flush checks for one before calling.
void RenderQueue::Replay(const QueueBatch& b)
{
    raster::Device& d = *device_;
    // The batch's vertices and indices as `primitive`s of `indicesEach` indices.
    auto draw = [&](raster::Primitive primitive, uint32_t indicesEach) {
        // Turns index counts into primitive counts: 6 indices make 2 triangles or 3 lines.
        d.DrawIndexed(primitive, vertices_.get(), b.first_vertex, b.end_vertex - b.first_vertex, indices_.get(),
                      b.first_index, (b.end_index - b.first_index) / indicesEach);
    };
    switch (b.kind) {
    case kBatchTextured: {
        texture_views_.push_back(access_.sample(b.texture));
        d.SetColourOp(raster::ColourOp::Modulate2x);
        d.SetTexture(&texture_views_.back());
        draw(raster::Primitive::TriangleList, 3);
        break;
    }
    case kBatchUntextured:
        d.SetColourOp(raster::ColourOp::Modulate);
        d.SetTexture(nullptr);
        draw(raster::Primitive::TriangleList, 3);
        break;
    case kBatchLines:
        d.SetColourOp(raster::ColourOp::Modulate);
        d.SetTexture(nullptr);
        draw(raster::Primitive::LineList, 2);
        break;
    case kBatchRenderTarget:
        // Recorded for the screen too, so after the replay it names the last target queued.
        bound_target_ = b.texture;
        if (b.texture == nullptr) {
            d.SetRenderTarget(nullptr);
            d.SetProjection(d.Width(), d.Height());
        } else {
            target_views_.push_back(access_.target(b.texture));
            d.SetRenderTarget(&target_views_.back());
            int w = 0, h = 0;
            access_.size(b.texture, &w, &h);
            // The projection follows the target's size, so it is set again with each target
            // change.
            d.SetProjection(w, h);
        }
        break;
    case kBatchRenderState:
        switch (b.first_vertex) {
        case 0: d.SetAlphaBlend(b.end_vertex != 0); break;
        case 1: d.SetAlphaRef(static_cast<uint8_t>(b.end_vertex)); break;
        case 2: d.SetDepthFunc(b.end_vertex); break;
        case 3: d.SetFilter(b.end_vertex == 0 ? raster::Filter::Point : raster::Filter::Linear); break;
        default: break;
        }
        break;
    case kBatchScissor: {
        // The halves are signed, so a position may be negative. A first word of 0x0014FFF6 gives x
        // = -10, y = 20; a second of 0x00C80064 gives w = 100, h = 200, hence the rectangle -10,
        // 20, 90, 220.
        const int32_t x = static_cast<int16_t>(b.first_vertex & 0xFFFF);
        const int32_t y = static_cast<int16_t>(b.first_vertex >> 16);
        const int32_t w = static_cast<int16_t>(b.end_vertex & 0xFFFF);
        const int32_t h = static_cast<int16_t>(b.end_vertex >> 16);
        d.SetScissor(raster::ScissorRect{x, y, x + w, y + h});
        break;
    }
    default:
        break;
    }
}

void RenderQueue::Flush()
{
    // Counts calls, including those that find nothing to draw.
    ++flush_count_;
    if (device_ != nullptr && !batches_.empty()) {
        // Views must outlive the scene: reserve so that pointers stay put.
        texture_views_.clear();
        target_views_.clear();
        // A batch adds at most one view to one of the two vectors, so the batch count is always
        // enough.
        texture_views_.reserve(batches_.size());
        target_views_.reserve(batches_.size());
        device_->BeginScene();
        for (const QueueBatch& b : batches_) {
            Replay(b);
        }
        device_->EndScene();
        texture_views_.clear();
        target_views_.clear();
    }
    batches_.clear();
    vertex_count_ = 0;
    index_count_ = 0;
    last_mergeable_ = -1;
}

}  // namespace qvd::render
