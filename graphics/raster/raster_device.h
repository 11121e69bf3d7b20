// The software raster device: the drawing back end of the library.
//
// It implements exactly the small fixed-function subset the library draws
// with: indexed triangle lists and line lists over 24-byte vertices, texture
// stage 0 (modulate-2x for textured, modulate for untextured primitives,
// alpha = texture alpha x diffuse alpha), the alpha test "greater" with its
// reference, source-alpha / inverse-source-alpha blending, the depth test
// with all eight compare functions and depth writes always on, a 16- or
// 24-bit depth buffer, the scissor rectangle, point and linear filtering
// with wrap addressing, and clears of colour and depth.
//
// Rules (fixed once, tested pixel by pixel):
//  - vertices are in pixels of the render target; pixel (i, j) is covered and
//    sampled at (i + 1/2, j + 1/2); top-left fill rule; both windings;
//  - u, v are in texels of the bound texture (no 1/size scaling);
//  - attributes are interpolated affinely per triangle, in fixed point;
//  - lines light the pixels whose centre lies in [start, end) along the major
//    axis, the minor coordinate taken at that centre;
//  - depth is quantised as D = floor(z * (2^bits - 1) + 1/2) from a 32.32
//    fixed-point z; for a primitive of one depth z = Z / 2^17 this is exactly
//    (Z * 65535 + 65536) >> 17 for D16; z outside [0, 1] is not drawn;
//  - per pixel: scissor, depth range, alpha test (a > ref), depth test,
//    blend, write; a pixel that fails the alpha test writes neither colour
//    nor depth;
//  - colour maths are 8-bit with rounding: textured rgb =
//    min(255, (t * c * 2 + 127) / 255), a = (t_a * c_a + 127) / 255;
//    blend dst = (s * a + d * (255 - a) + 127) / 255; the back buffer keeps
//    alpha 0xFF, texture targets blend alpha the same way as colour.
//
// Drawing between BeginScene and EndScene is recorded and executed at
// EndScene on worker threads that each own a band of rows; the result is
// identical for any number of workers. Calls outside a scene run at once.
// A fast path for uniformly coloured, flat-depth, unit-texel-step triangles
// with point sampling gives pixels identical to the general path.
//
// No SDL here: the presenter reads the finished frame through Colour() /
// CopyFrame().
#pragma once

#include <cstdint>
#include <memory>

namespace qvd::raster {

// The device's vertex: position in pixels, depth, colour 0xAARRGGBB,
// texel coordinates. Identical in layout to the render queue's vertex.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the vertex format is 24 bytes");

// Depth compare functions, numbered as the library's render state numbers them.
enum class CompareFunc : uint8_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class Filter : uint8_t { Point = 0, Linear = 1 };
enum class ColourOp : uint8_t { Modulate = 0, Modulate2x = 1 };
enum class Primitive : uint8_t { TriangleList = 0, LineList = 1 };
enum class DepthFormat : uint8_t { D16 = 16, D24 = 24 };

// A texture as the device samples it: 32-bit 0xAARRGGBB texels, pitch in
// texels. Pixels must stay valid and unchanged until the scene that uses
// them has ended.
struct TextureView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A texture used as render target: 32-bit 0xAARRGGBB pixels, pitch in pixels.
// The device gives it a depth buffer of its own.
struct TargetView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Scissor rectangle, right and bottom exclusive.
struct ScissorRect {
    int32_t left, top, right, bottom;
};

class Device {
public:
    // depth_bits 24 selects a 24-bit depth buffer, anything else 16 bits.
    // The colour buffer starts opaque black and the depth buffer 0.
    Device(int width, int height, int depth_bits);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int Width() const;
    int Height() const;
    DepthFormat GetDepthFormat() const;

    // The back buffer: 32-bit 0xAARRGGBB (alpha always 0xFF), pitch in pixels.
    // Not to be read while a scene is executing (EndScene returns after it).
    const uint32_t* Colour() const;
    uint32_t* Colour();
    int ColourPitch() const;
    // Copies the back buffer to dst (pitch in pixels): the frame to present.
    void CopyFrame(uint32_t* dst, int dst_pitch) const;
    // Stored depth value of a back-buffer pixel (0 .. 2^bits - 1).
    uint32_t DepthAt(int x, int y) const;
    // Stored depth value of a pixel of the current texture target's depth buffer.
    uint32_t TargetDepthAt(int x, int y) const;

    // Scene recording. Vertex and index arrays passed to DrawIndexed inside a
    // scene must stay valid until EndScene, which executes and returns when
    // every pixel is written.
    void BeginScene();
    void EndScene();
    bool InScene() const;

    // Render target: null is the back buffer. Resets the scissor rectangle to
    // the whole target.
    void SetRenderTarget(const TargetView* target);
    // Projection of a target of w x h pixels. The device works in pixel
    // space, so this records the size only (kept for the queue's replay).
    void SetProjection(int width, int height);

    void SetColourOp(ColourOp op);
    // Null or a view without pixels: no texture (the texture argument is white).
    void SetTexture(const TextureView* texture);
    void SetAlphaBlend(bool on);
    void SetAlphaRef(uint8_t ref);
    // Values outside 1..8 are ignored (the previous function stays).
    void SetDepthFunc(uint32_t func);
    void SetFilter(Filter filter);
    // Clipped to the target; an empty or inverted rectangle draws nothing.
    void SetScissor(ScissorRect rect);

    // Draws primitive_count triangles (3 indices each) or lines (2 indices
    // each) from indices[start_index]; every index must lie in
    // [min_vertex, min_vertex + num_vertices), others are skipped.
    void DrawIndexed(Primitive primitive, const Vertex* vertices, uint32_t min_vertex,
                     uint32_t num_vertices, const uint16_t* indices, uint32_t start_index,
                     uint32_t primitive_count);

    // Clears the whole current target (not the scissor): colour to argb,
    // depth to z (clamped into [0, 1], quantised like vertex depth).
    void Clear(bool colour, bool depth, uint32_t argb, float z);
    // The same for a given target (null: the back buffer), leaving the bound
    // target, scissor and state as they are.
    void ClearTarget(const TargetView* target, bool colour, bool depth, uint32_t argb, float z);

    // Worker threads that execute a scene: count for every scene (1 = the
    // calling thread only), or 0 for the default: up to min(cores, 8), as
    // many as the scene's pixel work is worth waking (a light scene runs on
    // the calling thread alone). The pixels are the same in every case.
    void SetWorkerCount(int count);
    // The most threads a scene may use.
    int WorkerCount() const;
    // Turns the fast path off, for tests that compare it with the general path.
    void SetFastPathEnabled(bool on);
    // Turns the vector forms of the fast path off (same results), for tests.
    void SetSimdEnabled(bool on);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Quantised depth of a vertex depth z for the given format; z outside [0, 1]
// is clamped. Exposed for tests and the depth clear.
uint32_t QuantiseDepth(float z, DepthFormat format);

}  // namespace qvd::raster
