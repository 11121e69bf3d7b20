// Internal records of the raster device: the state snapshot every recorded
// command carries, and the band executor's entry points.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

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

// An attribute plane in fixed point: value base + di dx + dj dy at the pixel
// (anchor + di, anchor + dj).
struct Plane {
    int64_t base = 0;
    int64_t dx = 0;
    int64_t dy = 0;

    int64_t At(int64_t di, int64_t dj) const { return base + di * dx + dj * dy; }
    bool Flat() const { return dx == 0 && dy == 0; }
};

// A triangle set up for drawing: fixed-point positions (counter-clockwise),
// pixel bounding box (the planes' anchor) and attribute planes. Set up once,
// it draws the same pixels in any band.
struct TriSetup {
    int64_t X[3], Y[3];
    int64_t area;
    int64_t i_lo, i_hi, j_lo, j_hi;
    Plane pz, pc[4], pu, pv;
};

// Pixel rectangle [i0, i1] x [j0, j1] that replaces the edge test when two
// triangles of an axis-aligned quad are drawn as one.
struct PixelRect {
    int64_t i0, i1, j0, j1;
};

// One thing to draw of a binned scene, set up once for every band.
struct BinnedItem {
    enum Kind : uint8_t { kTriangle, kRect, kLine, kClear };
    Kind kind = kTriangle;
    const Command* command = nullptr;
    const Vertex* line[2] = {nullptr, nullptr};
    PixelRect rect{};
    TriSetup setup{};
};

// The items of a run of primitives of one command (or one clear), in drawing
// order, and for each band the items that may touch it.
struct ChunkBins {
    const Command* command = nullptr;
    uint32_t first = 0;  // primitives [first, end) of the command
    uint32_t end = 0;
    std::vector<BinnedItem> items;
    std::vector<uint16_t> first_band, last_band;  // per item
    std::vector<uint32_t> band_start;  // bands + 1 offsets into band_items
    std::vector<uint32_t> band_items;
    std::vector<uint32_t> band_fill;  // scratch of the binning
};

// Sets up the chunk's primitives and bins them to `bands` bands (the same
// bands as ExecuteCommand: rows [h b / bands, h (b + 1) / bands)).
void PrepareChunk(ChunkBins* chunk, int bands, bool fast_path);
// Draws the chunk's items that touch the band, clipped to its rows.
void DrawChunkBand(const ChunkBins& chunk, Band band, bool fast_path, bool simd);

// How long (microseconds) a band waits for a chunk's set-up before it sets
// the chunk up again on its own thread; 0: it never waits. Tests lower it to
// make the second set-up happen; g_duplicate_setups counts them.
extern std::atomic<int> g_chunk_wait_microseconds;
extern std::atomic<uint64_t> g_duplicate_setups;

}  // namespace qvd::raster::detail

namespace qvd::raster::detail {
// Depth in 32.32 fixed point ([0, 2^32] = [0, 1]) to the stored value:
// floor(z * (2^bits - 1) + 1/2).
uint32_t QuantiseDepthFixed(int64_t zf, DepthFormat format);
}  // namespace qvd::raster::detail
