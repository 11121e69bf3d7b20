// The untextured primitives (rectangles, gradients, lines, boxes) and the
// textured quads, queued with the current Z.
#include "render/draw_state.h"
#include "render/render_system.h"
#include "vantrel_qvd.h"

namespace {

using qvd::render::Draw;
using qvd::render::QueueQuad;

// A rectangle's four corners, top-left, top-right, bottom-left, bottom-right.
void RectCorners(int32_t x, int32_t y, int32_t w, int32_t h, float xy[8])
{
    const float l = static_cast<float>(x), t = static_cast<float>(y);
    // The sum is made in 64 bits so that a far-right rectangle does not overflow. The edge is
    // exclusive: x 10, width 5 gives 15.
    const float r = static_cast<float>(static_cast<int64_t>(x) + w);
    const float b = static_cast<float>(static_cast<int64_t>(y) + h);
    const float corners[8] = {l, t, r, t, l, b, r, b};
    for (int k = 0; k < 8; ++k) {
        xy[k] = corners[k];
    }
}

// Fills QueueQuad's uv argument for quads queued without a texture.
const float kNoTexels[8] = {0, 0, 0, 0, 0, 0, 0, 0};

// Offset added; drawn only when it passes the accept test; unclipped.
void GradientRect(const QVGR::Rect& rect, const uint32_t colours[4])
{
    const int32_t x = rect.x + Draw().dx, y = rect.y + Draw().dy;
    if (!qvd::render::AcceptedByClip(x, y, rect.w, rect.h)) {
        return;
    }
    float xy[8];
    RectCorners(x, y, rect.w, rect.h, xy);
    // The full rectangle is queued even when it is partly outside the clip: cutting it here would
    // move the corners that the four colours belong to and so change the gradient.
    QueueQuad(qvd::render::kBatchUntextured, nullptr, xy, kNoTexels, colours);
}

// Takes the corners as they come: neither the drawing offset nor the clip rectangle is applied, so
// callers pass final positions.
void TexturedQuad(QVD_ShortRect part, QVD_Texture* texture, const int32_t corners[8], const uint32_t colours[4])
{
    float xy[8];
    for (int k = 0; k < 8; ++k) {
        xy[k] = static_cast<float>(corners[k]);
    }
    // Texture coordinates stay in the units of part and are not divided by the texture's size
    // here. A part at x 16, width 8 spans 16 to 24.
    const float u0 = part.x, v0 = part.y;
    const float u1 = static_cast<float>(part.x + part.w), v1 = static_cast<float>(part.y + part.h);
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    QueueQuad(qvd::render::kBatchTextured, texture, xy, uv, colours);
}

}  // namespace

void QVD_DrawRect(const QVGR::Rect& rect, uint32_t colour)
{
    // The offset goes in before the cut because the clip rectangle is held in target coordinates.
    // With one colour at all corners, the rectangle can be cut without changing how the rest
    // looks.
    qvd::render::ClipRect r =
        qvd::render::ToClipRect(rect.x + Draw().dx, rect.y + Draw().dy, rect.w, rect.h);
    if (!qvd::render::IntersectRects(r, Draw().clip)) {
        return;
    }
    float xy[8];
    RectCorners(r.x, r.y, r.w, r.h, xy);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    QueueQuad(qvd::render::kBatchUntextured, nullptr, xy, kNoTexels, colours);
}

void QVD_DrawRect4(const QVGR::Rect& rect, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                   uint32_t bottomRight)
{
    float xy[8];
    // No accept test and no cut: unlike the gradient functions, this queues the quad wherever it
    // lies.
    RectCorners(rect.x + Draw().dx, rect.y + Draw().dy, rect.w, rect.h, xy);
    const uint32_t colours[4] = {topLeft, topRight, bottomLeft, bottomRight};
    QueueQuad(qvd::render::kBatchUntextured, nullptr, xy, kNoTexels, colours);
}

void QVD_DrawGradientRectV(const QVGR::Rect& rect, uint32_t top, uint32_t bottom)
{
    // Colours follow the corner order of RectCorners, so the first two are the top edge and the
    // last two the bottom.
    const uint32_t colours[4] = {top, top, bottom, bottom};
    GradientRect(rect, colours);
}

void QVD_DrawGradientRectH(const QVGR::Rect& rect, uint32_t left, uint32_t right)
{
    // Left and right alternate, since each row of corners goes from left to right.
    const uint32_t colours[4] = {left, right, left, right};
    GradientRect(rect, colours);
}

void QVD_DrawGradientRect(const QVGR::Rect& rect, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    const uint32_t colours[4] = {c0, c1, c2, c3};
    GradientRect(rect, colours);
}

// The rectangle is used as a start point and a step: (10, 20, 30, 0) runs from (10, 20) to (40,
// 20). A line that passes the accept test is queued at full length.
void QVD_DrawLine(const QVGR::Rect& rect, uint32_t colour)
{
    const int32_t x = rect.x + Draw().dx, y = rect.y + Draw().dy;
    if (!qvd::render::AcceptedByClip(x, y, rect.w, rect.h)) {
        return;
    }
    const qvd::render::Reservation r = qvd::render::Queue().Reserve(2, 2, nullptr, qvd::render::kBatchLines);
    const float z = qvd::render::CurrentDepth();
    r.vertices[0] = qvd::render::QueueVertex{static_cast<float>(x), static_cast<float>(y), z, colour, 0, 0};
    r.vertices[1] = qvd::render::QueueVertex{static_cast<float>(static_cast<int64_t>(x) + rect.w),
                                             static_cast<float>(static_cast<int64_t>(y) + rect.h), z, colour, 0, 0};
    // Line indices also count from the reservation's base, as in QueueQuad.
    r.indices[0] = r.base;
    r.indices[1] = static_cast<uint16_t>(r.base + 1);
}

void QVD_DrawBox(const QVGR::Rect& rect, uint32_t colour)
{
    const int32_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    // The offset is left out here because QVD_DrawLine adds it; adding it twice would shift the
    // box. Each side takes the accept test by itself, so a box partly outside the clip can be
    // queued with fewer than four sides.
    QVD_DrawLine(QVGR::Rect{x, y, w, 0}, colour);
    QVD_DrawLine(QVGR::Rect{x, y, 0, h}, colour);
    // The far sides lie one unit inside the exclusive edge: x 10, width 20 puts the right side at
    // 29.
    QVD_DrawLine(QVGR::Rect{x + w - 1, y, 0, h}, colour);
    QVD_DrawLine(QVGR::Rect{x, y + h - 1, w, 0}, colour);
}

void QVD_DrawQuad(QVD_ShortRect part, QVD_Texture* texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t colour)
{
    // Corners must come in QueueQuad's order, with points 1 and 2 on the shared diagonal; going
    // round the outline instead would make the two triangles overlap.
    const int32_t corners[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    TexturedQuad(part, texture, corners, colours);
}

void QVD_DrawQuad4(QVD_ShortRect part, QVD_Texture* texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint32_t c0, uint32_t c1, uint32_t c2,
                   uint32_t c3)
{
    const int32_t corners[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    // Each colour belongs to the corner of the same number, c0 to (x0, y0) and so on, and keeps to
    // it however the quad is turned.
    const uint32_t colours[4] = {c0, c1, c2, c3};
    TexturedQuad(part, texture, corners, colours);
}
