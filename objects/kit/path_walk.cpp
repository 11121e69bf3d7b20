/*
 * Advances a position along a spline in small sub-steps and measures the straight distance from
 * the call's start point after each one. The walk stops at the speed, at the path's end or at the
 * unit limit; position and carry are the state the caller keeps between calls.
 */
#include "kit/path_walk.h"

#include "math/angles.h"

int32_t PathDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const uint64_t sq = uint64_t(dx * dx) + uint64_t(dy * dy);
    return IntSqrt(sq > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(sq));
}

PathWalkResult WalkPathWithCarry(const PathWalk& w, int32_t& position, int32_t& carry, int32_t speed)
{
    PathWalkResult r{};
    const int32_t end = w.count > 1 ? (w.count - 1) * 512 : 0;
    GetSplinePoint(w.points, w.count, position, r.startX, r.startY);
    r.x = r.startX;
    r.y = r.startY;
    if (position >= end) {
        position = end;
        carry = 0;
        r.reachedEnd = true;
        return r;
    }
    if (speed <= 0) {
        return r;
    }
    // At least 1, so that each pass of the loop makes progress.
    const int32_t step = w.step < 1 ? 1 : w.step > 512 ? 512 : w.step;
    int32_t units = 0;
    while (true) {
        const int32_t next = position + step > end ? end : position + step;
        units += next - position;
        position = next;
        GetSplinePoint(w.points, w.count, position, r.x, r.y);
        const int32_t total = PathDistance(r.startX, r.startY, r.x, r.y) + carry;
        if (total >= speed) {
            // With speed 10 and total 13, Excess stores 3 and the next call needs only 7;
            // Shortfall stores -3 and it needs 13.
            carry = w.rule == CarryRule::Excess ? total - speed : speed - total;
            r.reachedSpeed = true;
            if (position >= end) {
                carry = 0;
                r.reachedEnd = true;
            }
            return r;
        }
        if (position >= end) {
            carry = 0;
            r.reachedEnd = true;
            return r;
        }
        if (units >= w.maxUnits) {
            carry = 0;
            return r;
        }
    }
}
