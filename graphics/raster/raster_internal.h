// Internal records of the raster device: the state snapshot every recorded
// command carries, and the band executor's entry points.
#pragma once

#include <cstdint>

#include "raster_device.h"

namespace qvd::raster::detail {

// Everything a command needs to draw, resolved at record time: the target's
// buffers, the scissor already cut to the target, and the pipeline state.
struct DrawState {
    uint32_t* colour = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    bool target_alpha = false;  // texture targets keep alpha, the back buffer 0xFF
    void* depth = nullptr;
    int depth_pitch = 0;
    DepthFormat depth_format = DepthFormat::D16;
    int sc_left = 0, sc_top = 0, sc_right = 0, sc_bottom = 0;
    ColourOp op = ColourOp::Modulate2x;
    TextureView texture;
    bool textured = false;
    bool blend = true;
    uint8_t ref = 0;
    uint8_t func = static_cast<uint8_t>(CompareFunc::GreaterEqual);
    Filter filter = Filter::Point;
};

struct Command {
    enum Type : uint8_t { kDraw, kClear };
    Type type = kDraw;
    Primitive primitive = Primitive::TriangleList;
    bool clear_colour = false;
    bool clear_depth = false;
    uint32_t clear_argb = 0;
    uint32_t clear_depth_value = 0;
    DrawState state;
    const Vertex* vertices = nullptr;
    uint32_t min_vertex = 0;
    uint32_t num_vertices = 0;
    const uint16_t* indices = nullptr;
    uint32_t start_index = 0;
    uint32_t count = 0;
};

// Rows [row_begin, row_end) of the command's target: the band of this worker.
struct Band {
    int index;
    int count;
};

// simd: the fast path may use the processor's vector units (same results).
void ExecuteCommand(const Command& command, Band band, bool fast_path, bool simd);

}  // namespace qvd::raster::detail

namespace qvd::raster::detail {
// Depth in 32.32 fixed point ([0, 2^32] = [0, 1]) to the stored value:
// floor(z * (2^bits - 1) + 1/2).
uint32_t QuantiseDepthFixed(int64_t zf, DepthFormat format);
}  // namespace qvd::raster::detail
