// The raster device: buffers, the current pipeline state, scene recording
// and the band-parallel execution of a scene.
#include "raster_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "raster_internal.h"
#include "worker_pool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QVD_RASTER_RELAX() _mm_pause()
#else
#define QVD_RASTER_RELAX() std::this_thread::yield()
#endif

namespace qvd::raster {

namespace detail {
// A chunk's set-up takes some 10 - 20 us: a band waits five times that.
std::atomic<int> g_chunk_wait_microseconds{100};
std::atomic<uint64_t> g_duplicate_setups{0};
}  // namespace detail

using detail::Command;
using detail::DrawState;

namespace {

// Depth storage: 2 or 4 bytes a pixel, zero-initialised.
struct DepthBuffer {
    std::vector<uint32_t> words;  // storage for either width

    void Allocate(int width, int height, DepthFormat format)
    {
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        const size_t bytes = pixels * (format == DepthFormat::D24 ? 4 : 2);
        words.assign((bytes + 3) / 4, 0u);
    }
    void* Data() { return words.data(); }
    const void* Data() const { return words.data(); }
};

uint32_t ReadDepth(const void* base, int pitch, int x, int y, DepthFormat format)
{
    const size_t at = static_cast<size_t>(y) * pitch + x;
    if (format == DepthFormat::D24) {
        return static_cast<const uint32_t*>(base)[at];
    }
    return static_cast<const uint16_t*>(base)[at];
}

int DefaultWorkers()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(std::min(hw, 8u));
}

}  // namespace

struct Device::Impl {
    int width;
    int height;
    DepthFormat format;
    std::vector<uint32_t> colour;
    DepthBuffer depth;

    // Depth buffers of texture targets, one per target size, kept for the
    // device's life (recorded commands may point into any of them).
    std::map<std::pair<int, int>, DepthBuffer> target_depths;

    DrawState state;
    bool texture_target = false;
    int projection_width = 0;
    int projection_height = 0;

    bool in_scene = false;
    std::vector<Command> commands;
    bool fast_path = true;
    bool simd = true;
    detail::WorkerPool pool;
    // Threads chosen per scene from its pixel work (the default), or always
    // all of the pool's.
    bool automatic_workers = true;
    // Binned chunks of the scene being executed (kept to reuse their storage).
    std::vector<detail::ChunkBins> chunks;
    std::vector<std::atomic<bool>> ready;  // per chunk: set up and binned

    static constexpr int kBandsPerWorker = 3;
    // Pixels (bounding-box area) a scene needs for each thread it wakes:
    // about a tenth of a millisecond of the busy frame's drawing on one
    // thread, many times what waking and binning for a helper cost.
    static constexpr int64_t kPixelsPerThread = 512 * 1024;
    static constexpr int kMinBandRows = 8;
    // Even, so that the two triangles of a quad rarely fall into two chunks.
    static constexpr uint32_t kChunkPrimitives = 32;

    void BindBackBuffer()
    {
        texture_target = false;
        BindTarget(nullptr, &state);
    }

    void ResetScissor() { ResetScissor(&state); }

    static void ResetScissor(DrawState* s)
    {
        s->sc_left = 0;
        s->sc_top = 0;
        s->sc_right = s->width;
        s->sc_bottom = s->height;
    }

    // Points the buffers of *s at a target (null: the back buffer) and resets
    // its scissor. A texture target gets the texture-target depth buffer,
    // re-allocated (zeroed) when the target's size changes.
    void BindTarget(const TargetView* target, DrawState* s)
    {
        if (target == nullptr) {
            s->colour = colour.data();
            s->pitch = width;
            s->width = width;
            s->height = height;
            s->target_alpha = false;
            s->depth = depth.Data();
            s->depth_pitch = width;
            ResetScissor(s);
            return;
        }
        if (target->pixels == nullptr || target->width <= 0 || target->height <= 0 ||
            target->pitch < target->width) {
            s->colour = nullptr;  // nothing to draw into
            s->width = 0;
            s->height = 0;
            ResetScissor(s);
            return;
        }
        DepthBuffer& buffer = target_depths[{target->width, target->height}];
        if (buffer.words.empty()) {
            buffer.Allocate(target->width, target->height, format);
        }
        s->colour = target->pixels;
        s->pitch = target->pitch;
        s->width = target->width;
        s->height = target->height;
        s->target_alpha = true;
        s->depth = buffer.Data();
        s->depth_pitch = target->width;
        ResetScissor(s);
    }

    // Bands of rows, taken by the workers in turn. Any split gives the same
    // pixels; a few more bands than workers even out the load.
    int BandCount(int workers) const
    {
        if (workers == 1) {
            return 1;
        }
        return std::max(1, std::min({workers * kBandsPerWorker, height / kMinBandRows, 4096}));
    }

    // The threads worth waking for a scene: its pixel work (clears by their
    // target, primitives by their bounding boxes clipped to the scissor)
    // over kPixelsPerThread, at least 1, at most the pool's.
    int ThreadsFor(const Command* first, size_t count) const
    {
        const int most = pool.Count();
        const int64_t enough = kPixelsPerThread * most;
        int64_t pixels = 0;
        for (size_t k = 0; k < count && pixels < enough; ++k) {
            const Command& c = first[k];
            const DrawState& st = c.state;
            if (c.type == Command::kClear) {
                pixels += static_cast<int64_t>(st.width) * st.height;
                continue;
            }
            const int per = c.primitive == Primitive::TriangleList ? 3 : 2;
            const uint32_t vend = c.min_vertex + c.num_vertices;
            for (uint32_t prim = 0; prim < c.count && pixels < enough; ++prim) {
                const uint16_t* idx = c.indices + c.start_index + static_cast<size_t>(prim) * per;
                float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
                bool valid = true;
                for (int v = 0; v < per; ++v) {
                    if (idx[v] < c.min_vertex || idx[v] >= vend) {
                        valid = false;
                        break;
                    }
                    const Vertex& p = c.vertices[idx[v]];
                    x0 = v == 0 ? p.x : std::min(x0, p.x);
                    x1 = v == 0 ? p.x : std::max(x1, p.x);
                    y0 = v == 0 ? p.y : std::min(y0, p.y);
                    y1 = v == 0 ? p.y : std::max(y1, p.y);
                }
                if (!valid) {
                    continue;
                }
                const float w = std::min(x1, static_cast<float>(st.sc_right)) -
                                std::max(x0, static_cast<float>(st.sc_left));
                const float h = std::min(y1, static_cast<float>(st.sc_bottom)) -
                                std::max(y0, static_cast<float>(st.sc_top));
                if (w > 0 && h > 0) {  // false for NaN as well
                    // A triangle covers about half its box; a line about its length.
                    pixels += per == 3 ? static_cast<int64_t>(w * h * 0.5f) + 1
                                       : static_cast<int64_t>(std::max(w, h)) + 1;
                }
            }
        }
        return static_cast<int>(std::clamp<int64_t>(pixels / kPixelsPerThread, 1, most));
    }

    // Spins until a chunk is set up; false when that takes much longer than a
    // set-up does.
    static bool WaitForChunk(const std::atomic<bool>& ready)
    {
        const int wait = detail::g_chunk_wait_microseconds.load(std::memory_order_relaxed);
        if (wait <= 0) {
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(wait);
        for (;;) {
            for (int k = 0; k < 64; ++k) {
                if (ready.load(std::memory_order_acquire)) {
                    return true;
                }
                QVD_RASTER_RELAX();
            }
            if (std::chrono::steady_clock::now() >= until) {
                return ready.load(std::memory_order_acquire);
            }
        }
    }

    // One worker draws the commands in order, each primitive set up as it
    // comes. Several workers first set up and bin the primitives once, in
    // chunks taken in turn, then draw the bands, each band its chunks' items
    // in order.
    void Execute(const Command* first, size_t count)
    {
        const bool fast = fast_path;
        const bool vector = simd;
        const int threads = pool.Count() == 1 ? 1 : automatic_workers ? ThreadsFor(first, count) : pool.Count();
        if (threads == 1) {
            for (size_t k = 0; k < count; ++k) {
                detail::ExecuteCommand(first[k], detail::Band{0, 1}, fast, vector);
            }
            return;
        }
        const int bands = BandCount(threads);
        size_t used = 0;
        auto add = [&](const Command* c, uint32_t begin, uint32_t end) {
            if (used == chunks.size()) {
                chunks.emplace_back();
            }
            detail::ChunkBins& chunk = chunks[used++];
            chunk.command = c;
            chunk.first = begin;
            chunk.end = end;
        };
        for (size_t k = 0; k < count; ++k) {
            const Command& c = first[k];
            if (c.type == Command::kClear) {
                add(&c, 0, 0);
                continue;
            }
            for (uint32_t p = 0; p < c.count;) {
                const uint32_t end = c.count - p > kChunkPrimitives ? p + kChunkPrimitives : c.count;
                add(&c, p, end);
                p = end;
            }
        }
        if (used == 0) {
            return;
        }
        // One job: tasks [0, used) set up the chunks, the rest draw the
        // bands. Tasks are taken in order, so when a band task starts every
        // set-up task has been taken; it draws each chunk as soon as its
        // set-up is finished, so that drawing overlaps the last set-ups.
        detail::ChunkBins* bins = chunks.data();
        const int setups = static_cast<int>(used);
        if (ready.size() < used) {
            ready = std::vector<std::atomic<bool>>(used);
        }
        for (size_t k = 0; k < used; ++k) {
            ready[k].store(false, std::memory_order_relaxed);
        }
        std::atomic<bool>* done = ready.data();
        const std::function<void(int)> job = [bins, done, setups, bands, fast, vector](int task) {
            if (task < setups) {
                detail::PrepareChunk(&bins[task], bands, fast);
                done[task].store(true, std::memory_order_release);
                return;
            }
            const detail::Band band{task - setups, bands};
            for (int k = 0; k < setups; ++k) {
                if (!done[k].load(std::memory_order_acquire) && !WaitForChunk(done[k])) {
                    // The thread setting the chunk up seems held up (pre-empted):
                    // set it up again here rather than stall. Set-up is pure, so
                    // the copy draws the same pixels.
                    thread_local detail::ChunkBins own;
                    own.command = bins[k].command;
                    own.first = bins[k].first;
                    own.end = bins[k].end;
                    detail::PrepareChunk(&own, bands, fast);
                    detail::DrawChunkBand(own, band, fast, vector);
                    detail::g_duplicate_setups.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                detail::DrawChunkBand(bins[k], band, fast, vector);
            }
        };
        pool.Run(job, setups + bands, threads);
    }

    // Outside a scene a command runs at once; a clear alone runs on the
    // calling thread (waking the workers would cost more than it saves).
    void Submit(const Command& command)
    {
        if (in_scene) {
            commands.push_back(command);
        } else if (command.type == Command::kClear) {
            detail::ExecuteCommand(command, detail::Band{0, 1}, fast_path, simd);
        } else {
            Execute(&command, 1);
        }
    }
};

Device::Device(int width, int height, int depth_bits) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.width = std::max(width, 1);
    d.height = std::max(height, 1);
    d.format = depth_bits == 24 ? DepthFormat::D24 : DepthFormat::D16;
    d.colour.assign(static_cast<size_t>(d.width) * d.height, 0xFF000000u);
    d.depth.Allocate(d.width, d.height, d.format);
    d.state.depth_format = d.format;
    d.projection_width = d.width;
    d.projection_height = d.height;
    d.BindBackBuffer();
    d.pool.SetCount(DefaultWorkers());
}

Device::~Device() = default;

int Device::Width() const { return impl_->width; }
int Device::Height() const { return impl_->height; }
DepthFormat Device::GetDepthFormat() const { return impl_->format; }
const uint32_t* Device::Colour() const { return impl_->colour.data(); }
uint32_t* Device::Colour() { return impl_->colour.data(); }
int Device::ColourPitch() const { return impl_->width; }

void Device::CopyFrame(uint32_t* dst, int dst_pitch) const
{
    const Impl& d = *impl_;
    for (int y = 0; y < d.height; ++y) {
        std::memcpy(dst + static_cast<size_t>(y) * dst_pitch, d.colour.data() + static_cast<size_t>(y) * d.width,
                    static_cast<size_t>(d.width) * sizeof(uint32_t));
    }
}

uint32_t Device::DepthAt(int x, int y) const
{
    const Impl& d = *impl_;
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) {
        return 0;
    }
    return ReadDepth(d.depth.Data(), d.width, x, y, d.format);
}

uint32_t Device::TargetDepthAt(int x, int y) const
{
    const Impl& d = *impl_;
    if (!d.texture_target || d.state.colour == nullptr || x < 0 || y < 0 || x >= d.state.width ||
        y >= d.state.height) {
        return 0;
    }
    return ReadDepth(d.state.depth, d.state.depth_pitch, x, y, d.format);
}

void Device::BeginScene()
{
    impl_->in_scene = true;
}

void Device::EndScene()
{
    Impl& d = *impl_;
    if (!d.in_scene) {
        return;
    }
    d.in_scene = false;
    if (!d.commands.empty()) {
        d.Execute(d.commands.data(), d.commands.size());
    }
    d.commands.clear();
}

bool Device::InScene() const
{
    return impl_->in_scene;
}

void Device::SetRenderTarget(const TargetView* target)
{
    Impl& d = *impl_;
    d.texture_target = target != nullptr;
    d.BindTarget(target, &d.state);
}

void Device::SetProjection(int width, int height)
{
    impl_->projection_width = width;
    impl_->projection_height = height;
}

void Device::SetColourOp(ColourOp op)
{
    impl_->state.op = op;
}

void Device::SetTexture(const TextureView* texture)
{
    DrawState& s = impl_->state;
    if (texture != nullptr && texture->pixels != nullptr && texture->width > 0 && texture->height > 0 &&
        texture->pitch >= texture->width) {
        s.texture = *texture;
        s.textured = true;
    } else {
        s.texture = TextureView{};
        s.textured = false;
    }
}

void Device::SetAlphaBlend(bool on)
{
    impl_->state.blend = on;
}

void Device::SetAlphaRef(uint8_t ref)
{
    impl_->state.ref = ref;
}

void Device::SetDepthFunc(uint32_t func)
{
    if (func >= 1 && func <= 8) {
        impl_->state.func = static_cast<uint8_t>(func);
    }
}

void Device::SetFilter(Filter filter)
{
    impl_->state.filter = filter;
}

void Device::SetScissor(ScissorRect rect)
{
    DrawState& s = impl_->state;
    s.sc_left = std::clamp(rect.left, 0, s.width);
    s.sc_top = std::clamp(rect.top, 0, s.height);
    s.sc_right = std::clamp(rect.right, s.sc_left, s.width);
    s.sc_bottom = std::clamp(rect.bottom, s.sc_top, s.height);
}

void Device::DrawIndexed(Primitive primitive, const Vertex* vertices, uint32_t min_vertex,
                         uint32_t num_vertices, const uint16_t* indices, uint32_t start_index,
                         uint32_t primitive_count)
{
    Impl& d = *impl_;
    if (vertices == nullptr || indices == nullptr || primitive_count == 0 || d.state.colour == nullptr) {
        return;
    }
    Command c;
    c.type = Command::kDraw;
    c.primitive = primitive;
    c.state = d.state;
    c.vertices = vertices;
    c.min_vertex = min_vertex;
    c.num_vertices = num_vertices;
    c.indices = indices;
    c.start_index = start_index;
    c.count = primitive_count;
    d.Submit(c);
}

void Device::Clear(bool colour, bool depth, uint32_t argb, float z)
{
    Impl& d = *impl_;
    if ((!colour && !depth) || d.state.colour == nullptr) {
        return;
    }
    Command c;
    c.type = Command::kClear;
    c.state = d.state;
    c.clear_colour = colour;
    c.clear_depth = depth;
    c.clear_argb = argb;
    c.clear_depth_value = QuantiseDepth(z, d.format);
    d.Submit(c);
}

void Device::ClearTarget(const TargetView* target, bool colour, bool depth, uint32_t argb, float z)
{
    Impl& d = *impl_;
    if (!colour && !depth) {
        return;
    }
    Command c;
    c.type = Command::kClear;
    c.state = d.state;
    d.BindTarget(target, &c.state);
    if (c.state.colour == nullptr) {
        return;
    }
    c.clear_colour = colour;
    c.clear_depth = depth;
    c.clear_argb = argb;
    c.clear_depth_value = QuantiseDepth(z, d.format);
    d.Submit(c);
}

void Device::SetWorkerCount(int count)
{
    impl_->automatic_workers = count <= 0;
    impl_->pool.SetCount(count <= 0 ? DefaultWorkers() : count);
}

int Device::WorkerCount() const
{
    return impl_->pool.Count();
}

void Device::SetFastPathEnabled(bool on)
{
    impl_->fast_path = on;
}

void Device::SetSimdEnabled(bool on)
{
    impl_->simd = on;
}

}  // namespace qvd::raster
