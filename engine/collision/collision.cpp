/*
 * Collision tests and wall movement on positions kept in 1/512 px, which are shifted right by 9 to
 * get whole pixels. Object tests first compare bounding boxes and look at the hit boxes of the
 * shown frame only when those overlap. Movement walks the collision box one pixel at a time, first
 * in x and then in y, asking the collision maps about the line just ahead. The remaining functions
 * clip rectangles, pick a random point on an object and steer a value toward a target.
 */
#include "collision/collision.h"

#include <cstdlib>

#include "fatal.h"
#include "level/colmap.h"
#include "level/level.h"
#include "level/level_bank_frames.h"
#include "math/random.h"

namespace {

// Whole pixels in 32 bits, so adding a hit box offset to an object position does not wrap as it
// could in 16 bits.
struct Box {
    int32_t x, y, w, h;
};

// Spans that only touch do not overlap: a = 10, w = 5, b = 15 gives d = -5, which is not greater
// than -5. The difference is taken in 64 bits so that far apart values cannot overflow.
bool Overlap(int32_t a, int32_t w, int32_t b, int32_t v)
{
    const int64_t d = int64_t(a) - b;
    return -int64_t(w) < d && d < int64_t(v);
}

bool BoxesOverlap(const Box& a, const Box& b) { return Overlap(a.x, a.w, b.x, b.w) && Overlap(a.y, a.h, b.y, b.h); }

// The shift rounds down for negative positions too, so -1 lies in pixel -1 and not in pixel 0.
Box BoundingBox(const Drawable& o) { return {o.x >> 9, o.y >> 9, o.width, o.height}; }

// The frame hit boxes of the record; checks its bank slot and frame.
const HitBox* HitBoxes(const Drawable& o, int& count)
{
    const int frame = o.firstFrame + o.frameOffset;
    if (frame >= BankFrameCount(o.bankSlot)) { // 0 frames for a slot out of range
        Fatal(21, 0);
    }
    return BankFrameHitBoxes(o.bankSlot, frame, &count);
}

Box Absolute(const HitBox& b, const Drawable& o) { return {(o.x >> 9) + b.x, (o.y >> 9) + b.y, b.w, b.h}; }

bool AnyHitBoxTouches(const Drawable& o, const Box& r)
{
    int n = 0;
    const HitBox* boxes = HitBoxes(o, n);
    for (int i = 0; i < n; ++i) {
        if (BoxesOverlap(Absolute(boxes[i], o), r)) {
            return true;
        }
    }
    return false;
}

bool CollideBoxes(const Drawable& a, const Drawable& b, uint32_t zoom, bool scaled)
{
    // This cheap test also means that the bank slot and frame of a pair far apart are never
    // checked, so a bad frame turns fatal only once the bounding boxes meet.
    if (!BoxesOverlap(BoundingBox(a), BoundingBox(b))) {
        return false;
    }
    int na = 0;
    int nb = 0;
    const HitBox* ba = HitBoxes(a, na);
    const HitBox* bb = HitBoxes(b, nb);
    const int32_t W = a.width;
    const int32_t H = a.height;
    const int64_t n = zoom;
    for (int i = 0; i < na; ++i) {
        Box A = Absolute(ba[i], a);
        if (scaled) {
            // Works with twice the distance from the centre, so an odd width loses no half pixel
            // before scaling. With W = 32, x = 4 and zoom 512: 2 * 4 - 32 = -24, scaled to -48,
            // plus 32 is -16, halved to -8. A box 8 wide becomes 16 wide.
            const int16_t x = static_cast<int16_t>(((((2 * int64_t(ba[i].x) - W) * n) >> 8) + W) >> 1);
            const int16_t y = static_cast<int16_t>(((((2 * int64_t(ba[i].y) - H) * n) >> 8) + H) >> 1);
            const int16_t w = static_cast<int16_t>((uint64_t(ba[i].w) * uint64_t(n)) >> 8);
            const int16_t h = static_cast<int16_t>((uint64_t(ba[i].h) * uint64_t(n)) >> 8);
            A = {(a.x >> 9) + x, (a.y >> 9) + y, w, h};
        }
        for (int k = 0; k < nb; ++k) {
            if (BoxesOverlap(A, Absolute(bb[k], b))) {
                return true;
            }
        }
    }
    return false;
}

Box Of(const Rect16& r) { return {r.x, r.y, r.w, r.h}; }

void CheckCollisionBox(const Drawable& o)
{
    // An empty box has no line to test against the maps, so moving one is a fatal error.
    if (o.box.w <= 0 || o.box.h <= 0) {
        Fatal(21, 0);
    }
}

// A line of the object's collision box: vertical at column x, or
// horizontal at row y, in the chosen maps.
using VLineFn = bool (*)(int32_t, int32_t, int32_t);
using HLineFn = bool (*)(int32_t, int32_t, int32_t);

// Whether the box's leading line (at lead, across pixels from `across` on)
// is blocked. kVertical: a horizontal line, for vertical moves. kBoth: set
// in both maps, with the trailing line not on a step of the second map.
template <bool kBoth, bool kVertical>
bool LineBlocked(int32_t lead, int32_t trail, int32_t across, int32_t length)
{
    // With both maps, a trailing line that still lies on a step lets the move through, so a box
    // already standing across a step is not held by it.
    if (kVertical) {
        if (kBoth) {
            return ColMapTestHLineBoth(across, length, lead) && !ColMapTestHLineStep(across, length, trail);
        }
        return ColMapTestHLine(across, length, lead);
    }
    if (kBoth) {
        return ColMapTestVLineBoth(lead, across, length) && !ColMapTestVLineStep(trail, across, length);
    }
    return ColMapTestVLine(lead, across, length);
}

// Moves one coordinate (pos, in 1/512 px) by delta, a whole pixel at a time
// while the leading line of the box stays clear; `across` is the box's
// first pixel on the other axis. True when a line stopped it (pos stays on
// the last clear pixel); else pos ends with the fraction of the full move.
template <bool kBoth, bool kVertical>
bool MoveAxis(int32_t& pos, int32_t delta, int32_t across, const CollisionBox& b)
{
    const int32_t start = kVertical ? b.y : b.x;
    const int32_t size = kVertical ? b.h : b.w;
    const int32_t length = kVertical ? b.w : b.h;
    // Counts the pixel borders the move crosses, not delta / 512. From pos 1000 (pixel 1, fraction
    // 488) a delta of 30 gives 518 >> 9 = 1 step, while a delta of -500 gives -12 >> 9 = -1.
    const int32_t n = ((pos & 511) + delta) >> 9;
    const int32_t old = pos;
    const int32_t steps = n >= 0 ? n : -n;
    const bool forward = delta >= 0;
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t p = pos >> 9;
        // The leading line is the first one outside the box in the direction of travel, the
        // trailing line the last one inside at the back. For p = 10, start = 2, size = 8 the box
        // covers 12 to 19: forward tests 20 and trails 12, backward tests 11 and trails 19.
        const int32_t lead = forward ? p + start + size : p + start - 1;
        const int32_t trail = forward ? p + start : p + start + size - 1;
        // When blocked, pos keeps the pixels already gained and its old fraction, because the loop
        // only adds whole pixels.
        if (LineBlocked<kBoth, kVertical>(lead, trail, across, length)) {
            return true;
        }
        pos += forward ? 512 : -512;
    }
    // The loop moved whole pixels only, so the fraction comes from the full move: 1000 + 30 steps
    // to 1512, and 1024 | (1030 & 511) gives 1030.
    pos = (pos & ~511) | ((old + delta) & 511);
    return false;
}

template <bool kBoth>
int Move(Drawable& o, int32_t dx, int32_t dy)
{
    CheckCollisionBox(o);
    int result = 0;
    const CollisionBox& b = o.box;
    if (MoveAxis<kBoth, false>(o.x, dx, (o.y >> 9) + b.y, b)) {
        result |= kStoppedX;
    }
    // The column is read from o.x after the horizontal move, so a diagonal move is settled in x
    // first and the vertical test uses the new place. Swapping the two calls changes how objects
    // slide round corners.
    if (MoveAxis<kBoth, true>(o.y, dy, (o.x >> 9) + b.x, b)) {
        result |= kStoppedY;
    }
    return result;
}

template <typename R, typename V>
bool Clip(R& a, const R& b)
{
    // Computed in 32 bits and narrowed to V only at the end, so that edge sums do not wrap for
    // either the signed or the unsigned rectangle.
    const int32_t ax = a.x, ay = a.y, aw = a.w, ah = a.h;
    const int32_t bx = b.x, by = b.y, bw = b.w, bh = b.h;
    if (ax >= bx + bw || ay >= by + bh || ax + aw <= bx || ay + ah <= by) {
        return false;
    }
    int32_t x = ax, y = ay, w = aw, h = ah;
    // The far edge is cut before the near edge moves x. For a = 0, width 10, against b = 4, width
    // 3: w becomes 7, then 3, and x becomes 4.
    if (x + w > bx + bw) {
        w = bx + bw - x;
    }
    if (x < bx) {
        w -= bx - x;
        x = bx;
    }
    if (y + h > by + bh) {
        h = by + bh - y;
    }
    if (y < by) {
        h -= by - y;
        y = by;
    }
    a.x = static_cast<V>(x);
    a.y = static_cast<V>(y);
    a.w = static_cast<V>(w);
    a.h = static_cast<V>(h);
    return true;
}

} // namespace

bool IsOnScreen(const Drawable& o)
{
    const int32_t x = o.x >> 9;
    const int32_t y = o.y >> 9;
    const Level& l = ActiveLevel;
    // The near edges are inclusive: an object 32 wide at -32 from the view still counts as on
    // screen, while one at 640 does not.
    return x - l.scrollX < 640 && y - l.cameraY < 480 && x + o.width - l.scrollX >= 0 && y + o.height - l.cameraY >= 0;
}

bool ObjectsCollide(const Drawable& a, const Drawable& b) { return CollideBoxes(a, b, 256, false); }

bool ObjectsCollideScaled(const Drawable& a, const Drawable& b, uint32_t zoom) { return CollideBoxes(a, b, zoom, true); }

int32_t TouchingHitBoxArea(const Drawable& o, const Rect16& rect)
{
    const Box r = Of(rect);
    if (!BoxesOverlap(BoundingBox(o), r)) {
        return 0;
    }
    int n = 0;
    const HitBox* boxes = HitBoxes(o, n);
    int32_t area = 0;
    for (int i = 0; i < n; ++i) {
        if (BoxesOverlap(Absolute(boxes[i], o), r)) {
            // A box adds its whole area even if only a corner touches, and hit boxes that overlap
            // each other are both counted.
            area += int32_t(boxes[i].w) * boxes[i].h;
        }
    }
    return area;
}

bool ObjectHitsRelativeRect(const Drawable& a, const Drawable& b, const Rect16& rect)
{
    // A supplies only its position here; its own boxes play no part, and the hit boxes tested are
    // those of B.
    const Box r{(a.x >> 9) + rect.x, (a.y >> 9) + rect.y, rect.w, rect.h};
    return BoxesOverlap(BoundingBox(b), r) && AnyHitBoxTouches(b, r);
}

bool ObjectHitsRect(const Drawable& o, const Rect16& rect)
{
    const Box r = Of(rect);
    return BoxesOverlap(BoundingBox(o), r) && AnyHitBoxTouches(o, r);
}

bool IsBoxFree(const Drawable& o)
{
    return !ColMapTestRect(ActiveLevel, (o.x >> 9) + o.box.x, (o.y >> 9) + o.box.y, o.box.w, o.box.h);
}

bool IsBoxFreeClipped(const Drawable& o)
{
    return !ColMapTestRectClipped((o.x >> 9) + o.box.x, (o.y >> 9) + o.box.y, o.box.w, o.box.h);
}

int MoveAgainstMap(Drawable& o, int32_t dx, int32_t dy) { return Move<false>(o, dx, dy); }
int MoveAgainstBothMaps(Drawable& o, int32_t dx, int32_t dy) { return Move<true>(o, dx, dy); }

// Clips the object to the rectangle, then draws up to 15 random pixels until one touches a hit
// box. Each try takes two values from StepRandomA and an early return takes none, so the number of
// random steps depends on the outcome.
void RandomHitPoint(const Drawable& o, const Rect16& rect, int32_t& outX, int32_t& outY)
{
    const int32_t ox = o.x >> 9;
    const int32_t oy = o.y >> 9;
    Rect16 b{static_cast<int16_t>(ox), static_cast<int16_t>(oy), static_cast<int16_t>(o.width), static_cast<int16_t>(o.height)};
    // A degenerate clip (no width or height) counts as no overlap.
    if (!ClipRectSigned(b, rect) || b.w <= 0 || b.h <= 0) {
        outX = o.width / 2;
        outY = o.height / 2;
        return;
    }
    for (int i = 0; i < 15; ++i) {
        const uint32_t r1 = StepRandomA();
        const uint32_t r2 = StepRandomA();
        const int32_t u = static_cast<int32_t>(r1 % uint32_t(b.w));
        const int32_t v = static_cast<int32_t>(r2 % uint32_t(b.h));
        const Rect16 point{static_cast<int16_t>(b.x + u), static_cast<int16_t>(b.y + v), 1, 1};
        if (ObjectHitsRect(o, point)) {
            outX = b.x + u - ox;
            outY = b.y + v - oy;
            return;
        }
    }
    // After 15 misses the centre of the clipped area is returned, which may lie outside the hit
    // boxes.
    outX = b.x - ox + (b.w >> 1);
    outY = b.y - oy + (b.h >> 1);
}

void ApproachValue(int32_t target, int16_t& speed, int32_t& position, int32_t maxSpeed, int32_t accel, int32_t brake)
{
    if (brake <= 0) {
        brake = 1; // a zero braking from a tuning file must not divide by zero
    }
    const int64_t d = int64_t(target) - position;
    int64_t s = speed;
    const int64_t absS = s < 0 ? -s : s;
    // k is the number of steps needed to brake to zero, rounded up, and d / k is the speed that
    // covers the distance in that time. With d = 100, speed 6, brake 2 and maxSpeed 8: k = 3, v =
    // 33, capped to 8; accel 3 then gives 9, cut back to 8.
    int64_t k = (absS + brake - 1) / brake;
    if (k < 1) {
        k = 1;
    }
    int64_t v = d / k;
    if (v > maxSpeed) {
        v = maxSpeed;
    }
    if (v < -int64_t(maxSpeed)) {
        v = -int64_t(maxSpeed);
    }
    // A speed pointing away from the wanted direction is braked and held at zero for this step, so
    // it does not reverse by braking past zero. Equal speeds take the else branch, where the last
    // clamp restores v.
    if (s < v) {
        if (s >= 0) {
            s += accel;
        } else {
            s += brake;
            if (s > 0) {
                s = 0;
            }
        }
        if (s > v) {
            s = v;
        }
    } else {
        if (s <= 0) {
            s -= accel;
        } else {
            s -= brake;
            if (s < 0) {
                s = 0;
            }
        }
        if (s < v) {
            s = v;
        }
    }
    speed = static_cast<int16_t>(s);
    position = static_cast<int32_t>(int64_t(position) + speed);
}

bool ClipRectSigned(Rect16& a, const Rect16& b) { return Clip<Rect16, int16_t>(a, b); }
bool ClipRect(URect16& a, const URect16& b) { return Clip<URect16, uint16_t>(a, b); }
