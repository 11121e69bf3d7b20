// Z, drawing offset, the clip rectangle and its stack, and their exports.
#include "render/draw_state.h"

#include "Exception.h"
#include "render/render_system.h"
#include "vantrel_qvd.h"

namespace qvd::render {

DrawState& Draw()
{
    // Built on the first call and shared by every later one, so a change made through one
    // reference is seen by all users.
    static DrawState state;
    return state;
}

int16_t Saturate16(int32_t v)
{
    // Values out of range stop at the limit instead of wrapping: 40000 gives 32767, where a bare
    // cast would give -25536.
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

ClipRect ToClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return ClipRect{Saturate16(x), Saturate16(y), Saturate16(w), Saturate16(h)};
}

bool IntersectRects(ClipRect& a, const ClipRect& b)
{
    if (a.w == 0 || a.h == 0 || b.w == 0 || b.h == 0) {
        return false;
    }
    if (!(a.x < b.x + b.w && a.y < b.y + b.h && b.x < a.x + a.w && b.y < a.y + a.h)) {
        return false;
    }
    // Each step moves one edge of a and keeps the opposite one in place. With a at x 0, width 100
    // and b at x 10, width 50, the right edge comes in to 60 (width 60), then the left edge moves
    // to 10 (width 50).
    if (b.x + b.w < a.x + a.w) {
        a.w = static_cast<int16_t>(b.x + b.w - a.x);
    }
    if (a.x < b.x) {
        a.w = static_cast<int16_t>(a.w - (b.x - a.x));
        a.x = b.x;
    }
    if (b.y + b.h < a.y + a.h) {
        a.h = static_cast<int16_t>(b.y + b.h - a.y);
    }
    if (a.y < b.y) {
        a.h = static_cast<int16_t>(a.h - (b.y - a.y));
        a.y = b.y;
    }
    return true;
}

bool AcceptedByClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const ClipRect& c = Draw().clip;
    // Widened so that the difference cannot overflow for extreme coordinates. A clip at x 10,
    // width 100 accepts a width of 20 for x from -9 to 109.
    const int64_t rx = static_cast<int64_t>(x) - c.x;
    const int64_t ry = static_cast<int64_t>(y) - c.y;
    return -static_cast<int64_t>(w) < rx && rx < c.w && -static_cast<int64_t>(h) < ry && ry < c.h;
}

void ResetDrawState()
{
    DrawState& d = Draw();
    d.z = 0;
    d.dx = 0;
    d.dy = 0;
    d.free_slots = kClipStackSize;
    QVD_ResetClipRect();
}

void QueueQuad(uint32_t kind, QVD_Texture* texture, const float xy[8], const float uv[8],
               const uint32_t colours[4])
{
    const Reservation r = Queue().Reserve(4, 6, texture, kind);
    const float z = CurrentDepth();
    for (int k = 0; k < 4; ++k) {
        r.vertices[k] = QueueVertex{xy[2 * k], xy[2 * k + 1], z, colours[k], uv[2 * k], uv[2 * k + 1]};
    }
    // Two triangles sharing the edge 1-2. The numbers count from this quad's first vertex, hence
    // the added base.
    static const uint16_t kQuad[6] = {0, 1, 2, 1, 2, 3};
    for (int k = 0; k < 6; ++k) {
        r.indices[k] = static_cast<uint16_t>(r.base + kQuad[k]);
    }
}

}  // namespace qvd::render

using qvd::render::ClipRect;
using qvd::render::Draw;

void QVD_SetZ(int32_t z)
{
    Draw().z = z;
}

void QVD_AddToZ(int32_t dz)
{
    Draw().z += dz;
}

int32_t QVD_GetZ()
{
    return Draw().z;
}

void QVD_Translate(int32_t dx, int32_t dy)
{
    Draw().dx += dx;
    Draw().dy += dy;
}

void QVD_SetClipRect(const QVGR::Rect& rect)
{
    const ClipRect r = qvd::render::ToClipRect(rect.x, rect.y, rect.w, rect.h);
    const ClipRect target = qvd::render::ToClipRect(0, 0, qvd::render::TargetWidth(), qvd::render::TargetHeight());
    ClipRect cut = r;
    // A rectangle wholly outside the target is kept as given, not emptied.
    Draw().clip = qvd::render::IntersectRects(cut, target) ? cut : r;
}

bool QVD_StartClip(const QVGR::Rect& rect)
{
    auto& d = Draw();
    ClipRect r = qvd::render::ToClipRect(rect.x, rect.y, rect.w, rect.h);
    // Cutting to the current clip means nesting can only narrow it. On false nothing is pushed, so
    // the caller must not call QVD_EndClip.
    if (!qvd::render::IntersectRects(r, d.clip)) {
        return false;
    }
    if (d.free_slots == 0) {
        throw InternalException("QVD: clip stack overflow");
    }
    d.stack[qvd::render::kClipStackSize - d.free_slots] = d.clip;
    --d.free_slots;
    QVD_SetClipRect(QVGR::Rect{r.x, r.y, r.w, r.h});
    return true;
}

void QVD_SetClipRectP(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Right and bottom are inclusive: left 10, right 19 gives width 10.
    QVD_SetClipRect(QVGR::Rect{left, top, right - left + 1, bottom - top + 1});
}

void QVD_ResetClipRect()
{
    QVD_SetClipRect(QVGR::Rect{0, 0, qvd::render::TargetWidth(), qvd::render::TargetHeight()});
}

void QVD_EndClip()
{
    auto& d = Draw();
    if (d.free_slots == qvd::render::kClipStackSize) {
        throw InternalException("QVD: clip stack underflow");
    }
    ++d.free_slots;
    // The slot is freed first, so this index is the one the matching push wrote: after one push
    // free_slots is 15, goes back to 16, and entry 0 is read.
    const ClipRect& r = d.stack[qvd::render::kClipStackSize - d.free_slots];
    QVD_SetClipRect(QVGR::Rect{r.x, r.y, r.w, r.h});
}

void QVD_GetClipRect(QVGR::Rect& rect)
{
    const ClipRect& c = Draw().clip;
    rect = QVGR::Rect{c.x, c.y, c.w, c.h};
}

void QVD_SetScissor(const QVD_ShortRect& rect)
{
    // The 16-bit casts stop a negative x from spreading its sign into y's half: x -1, y 2 packs to
    // 0x0002FFFF.
    const uint32_t xy = static_cast<uint16_t>(rect.x) | (static_cast<uint32_t>(static_cast<uint16_t>(rect.y)) << 16);
    const uint32_t wh = static_cast<uint16_t>(rect.w) | (static_cast<uint32_t>(static_cast<uint16_t>(rect.h)) << 16);
    qvd::render::Queue().AddCommand(qvd::render::QueueBatch{xy, wh, 0, 0, nullptr, qvd::render::kBatchScissor});
}
