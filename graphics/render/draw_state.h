// The immediate-mode drawing state: Z, drawing offset, clip rectangle and
// its stack. Primitives, texture blits and text all read it.
#pragma once

#include <cstdint>

#include "render/render_queue.h"

namespace qvd::render {

// Clip rectangle in 16-bit values, as stored.
struct ClipRect {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

constexpr int kClipStackSize = 16;
// Vertex depth of one Z step: z = Z / 2^17.
constexpr float kZScale = 1.0f / 131072.0f;

struct DrawState {
    int32_t z = 0;
    int32_t dx = 0;  // drawing offset
    int32_t dy = 0;
    ClipRect clip{0, 0, 0, 0};
    ClipRect stack[kClipStackSize]{};
    int free_slots = kClipStackSize;
};

DrawState& Draw();
// Z 0, offset 0, whole-target clip rectangle, empty stack.
void ResetDrawState();

// The vertex depth of the current Z.
inline float CurrentDepth() { return static_cast<float>(Draw().z) * kZScale; }

// A 32-bit value cut to 16 bits, saturating.
int16_t Saturate16(int32_t v);
ClipRect ToClipRect(int32_t x, int32_t y, int32_t w, int32_t h);

// Intersects a with b (see the primitives' clip rule): true and a the common
// part when they overlap, false and a unchanged otherwise. A rectangle of
// width or height 0 never overlaps.
bool IntersectRects(ClipRect& a, const ClipRect& b);

// True when (x, y, w, h) (offset already added) passes the accept test of
// gradients and lines against the clip rectangle.
bool AcceptedByClip(int32_t x, int32_t y, int32_t w, int32_t h);

// Queues a quad of four vertices (top-left, top-right, bottom-left,
// bottom-right) and six indices 0, 1, 2, 1, 2, 3; kind 1 or 2.
void QueueQuad(uint32_t kind, QVD_Texture* texture, const float xy[8], const float uv[8],
               const uint32_t colours[4]);

}  // namespace qvd::render
