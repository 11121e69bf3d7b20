// Frame state of the render queue: the current render target, the recorded
// render state, and their exports; the immediate clear.
#include "render/draw_state.h"
#include "render/render_system.h"
#include "vantrel_qvd.h"

namespace qvd::render {

namespace {

// What callers have asked for so far. It runs ahead of the device, which learns of target and
// state changes only when the queue is flushed.
struct FrameState {
    RenderQueue queue;
    QVD_Texture* target = nullptr;
    uint16_t target_width = 0;
    uint16_t target_height = 0;
    // Makes the next QVD_SetRenderTarget queue its command even if the target is unchanged.
    bool resend = true;
    QVD_RenderState state{1, 128, 7, 1};
};

// Built on the first call, so it can be used whatever order other static objects are constructed
// in.
FrameState& Frame()
{
    static FrameState frame;
    return frame;
}

// The selector and value travel in the two vertex words. Replay switches on the selector's number,
// so the QVD_RS_ values and its cases must stay in step.
void QueueRenderState(uint32_t which, uint32_t value)
{
    Frame().queue.AddCommand(QueueBatch{which, value, 0, 0, nullptr, kBatchRenderState});
}

}  // namespace

RenderQueue& Queue()
{
    return Frame().queue;
}

int TargetWidth()
{
    return Frame().target_width;
}

int TargetHeight()
{
    return Frame().target_height;
}

// The queue is reset first: that installs the device whose size the target call reads, and it
// would otherwise wipe the commands queued below. Without resend, a target that is already null
// would queue nothing.
void ResetRendering(raster::Device* device)
{
    FrameState& f = Frame();
    f.queue.Reset(device);
    f.resend = true;
    QVD_SetRenderTarget(nullptr);
    QVD_SetRenderState(QVD_RenderState{1, 128, 7, 1});
    ResetDrawState();
}

// Drops queued drawing. The recorded render state and target size stay as they were until the next
// reset.
void ReleaseRendering()
{
    FrameState& f = Frame();
    f.queue.Release();
    f.target = nullptr;
    f.resend = true;
}

// Changes the record only and queues nothing. With resend set, a later call for the screen still
// works out its size.
void ClearRenderTarget()
{
    FrameState& f = Frame();
    f.target = nullptr;
    f.target_width = 0;
    f.target_height = 0;
    f.resend = true;
}

void FlushFrame()
{
    Frame().queue.Flush();
}

void FlushIfTextureQueued(const QVD_Texture* texture)
{
    FrameState& f = Frame();
    // Runs while the texture still exists, since replaying may read its pixels or draw into them.
    f.queue.FlushIfTextureQueued(texture);
    if (texture != nullptr && texture == f.target) {
        // The target is going away: later drawing goes to the screen.
        if (f.queue.Device() != nullptr) {
            f.queue.Device()->SetRenderTarget(nullptr);
        }
        f.target = nullptr;
        // The record is already null here, so without resend the call below would return early and
        // leave the old target size in place.
        f.resend = true;
        QVD_SetRenderTarget(nullptr);
    }
}

void SetTextureAccess(const TextureAccess& access)
{
    Frame().queue.SetTextureAccess(access);
}

}  // namespace qvd::render

using qvd::render::Frame;

// Acts on the device at once, not through the queue, so primitives already queued are drawn after
// the clear. Without a device or a known flag it does nothing.
void QVD_ClearBuffers(uint32_t which, uint32_t colour, float z)
{
    qvd::raster::Device* device = qvd::render::Queue().Device();
    const bool clear_colour = (which & QVD_CLEAR_COLOR) != 0;
    const bool clear_depth = (which & QVD_CLEAR_DEPTH) != 0;
    if (device == nullptr || (!clear_colour && !clear_depth)) {
        return;
    }
    // Taken from the record, because the device may still have an earlier target bound until the
    // next flush.
    QVD_Texture* target = Frame().target;
    if (target == nullptr) {
        device->ClearTarget(nullptr, clear_colour, clear_depth, colour, z);
    } else {
        const qvd::raster::TargetView view = qvd::render::Queue().GetTextureAccess().target(target);
        device->ClearTarget(&view, clear_colour, clear_depth, colour, z);
    }
}

// Records the target and its size immediately, so TargetWidth and TargetHeight are right before
// any flush. The screen counts as 0 by 0 while there is no device.
void QVD_SetRenderTarget(QVD_Texture* texture)
{
    auto& f = Frame();
    if (texture == f.target && !f.resend) {
        return;
    }
    f.target = texture;
    int w = 0, h = 0;
    if (texture != nullptr) {
        f.queue.GetTextureAccess().size(texture, &w, &h);
    } else if (f.queue.Device() != nullptr) {
        w = f.queue.Device()->Width();
        h = f.queue.Device()->Height();
    }
    f.target_width = static_cast<uint16_t>(w);
    f.target_height = static_cast<uint16_t>(h);
    f.resend = false;
    // The queue keeps the bare pointer until it is flushed, which is why a texture must go through
    // FlushIfTextureQueued before it is freed.
    f.queue.AddCommand(qvd::render::QueueBatch{0, 0, 0, 0, texture, qvd::render::kBatchRenderTarget});
}

QVD_Texture* QVD_CurrentRenderTarget()
{
    return Frame().target;
}

// Queues the raw value even when nothing changes, and records it for reading back. An alpha
// reference of 300 is recorded as 44, the same low 8 bits that Replay passes on. An unlisted
// selector leaves the record alone.
void QVD_SetRenderState(QVD_RENDER_STATE which, uint32_t value)
{
    auto& f = Frame();
    qvd::render::QueueRenderState(static_cast<uint32_t>(which), value);
    switch (which) {
    case QVD_RS_ALPHABLEND: f.state.alphaBlend = value != 0 ? 1 : 0; break;
    case QVD_RS_ALPHAREF: f.state.alphaRef = static_cast<uint8_t>(value); break;
    case QVD_RS_DEPTHFUNC: f.state.depthFunc = static_cast<int32_t>(value); break;
    case QVD_RS_FILTER: f.state.filter = static_cast<int32_t>(value); break;
    default: break;
    }
}

void QVD_SetRenderState(const QVD_RenderState& state)
{
    auto& f = Frame();
    qvd::render::QueueRenderState(QVD_RS_ALPHABLEND, state.alphaBlend);
    qvd::render::QueueRenderState(QVD_RS_ALPHAREF, state.alphaRef);
    qvd::render::QueueRenderState(QVD_RS_DEPTHFUNC, static_cast<uint32_t>(state.depthFunc));
    qvd::render::QueueRenderState(QVD_RS_FILTER, static_cast<uint32_t>(state.filter));
    f.state = state;
}

// Answers from the record, so it includes changes still waiting in the queue. An unknown selector
// gives 0.
uint32_t QVD_GetRenderState(QVD_RENDER_STATE which)
{
    const QVD_RenderState& s = Frame().state;
    switch (which) {
    case QVD_RS_ALPHABLEND: return s.alphaBlend;
    case QVD_RS_ALPHAREF: return s.alphaRef;
    case QVD_RS_DEPTHFUNC: return static_cast<uint32_t>(s.depthFunc);
    case QVD_RS_FILTER: return static_cast<uint32_t>(s.filter);
    default: return 0;
    }
}

void QVD_GetRenderState(QVD_RenderState* state)
{
    if (state != nullptr) {
        *state = Frame().state;
    }
}
