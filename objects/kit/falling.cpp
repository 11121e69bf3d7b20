/*
 * Moves a falling object by one step. Gravity changes the speed first, then the supports in
 * LookupListA may shorten the step, then the object moves, and last the speed bounces or stops.
 * The shortened step affects only the position; the bounce works from the full speed.
 */
#include "kit/falling.h"

#include "lists/object_lists.h"

Rect16 CollisionBoxOf(const GameObject& o) { return Rect16{o.box.x, o.box.y, o.box.w, o.box.h}; }

namespace {

bool Overlap(int32_t a, int32_t w, int32_t b, int32_t v, int32_t more)
{
    // Boxes 10 px wide at 0 and 7 share 3 px; boxes that lie apart give a negative number.
    const int32_t lo = a > b ? a : b;
    const int32_t hi = a + w < b + v ? a + w : b + v;
    return hi - lo > more;
}

} // namespace

FallResult FallAndStackCore(GameObject& o, int32_t& speed, int32_t dx, const FallRule& rule)
{
    FallResult r;
    speed += rule.gravity;
    if (rule.maxSpeed > 0 && speed > rule.maxSpeed) {
        speed = rule.maxSpeed;
    }
    int32_t step = speed;
    // Landing: the box's bottom edge (1/512 px) passes a support's top edge in this step.
    if (step > 0 && rule.isSupport && rule.landingBox) {
        const Rect16 mine = rule.landingBox(o);
        const int32_t myLeft = (o.x >> 9) + mine.x;
        const int32_t bottom = o.y + (int32_t(mine.y) + mine.h) * 512;
        for (uint32_t i = 0; i < LookupListA.count && i < uint32_t(kObjectListCapacity); ++i) {
            GameObject* other = LookupListA.entries[i];
            if (!other || other == &o || other->type == 0 || !rule.isSupport(o, *other)) {
                continue;
            }
            const Rect16 theirs = rule.landingBox(*other);
            if (!Overlap(myLeft, mine.w, (other->x >> 9) + theirs.x, theirs.w, rule.minOverlap)) {
                continue;
            }
            const int32_t top = other->y + int32_t(theirs.y) * 512;
            // Each hit shortens the step, so only a higher top can replace it: from bottom 1000
            // with step 300, a top at 1200 leaves 200, then one at 1100 leaves 100. An object
            // already resting on a top lands again with step 0.
            if (bottom <= top && bottom + step > top) {
                step = top - bottom;
                r.landed = true;
                r.support = other;
            }
        }
    }
    if (rule.againstMap) {
        r.blocked = (MoveAgainstMap(o, dx, step) & kStoppedY) != 0;
    } else {
        o.x += dx;
        o.y += step;
    }
    if (r.blocked && speed <= 0 && !r.landed && rule.stopRiseAtWall) {
        speed = 0;
    } else if (r.blocked || r.landed) {
        const int32_t bounced = static_cast<int32_t>(-(int64_t(speed) * rule.bounceMult / 512));
        // A speed of 100 with factor 256 becomes -50. A result as large as the speed itself, as
        // factor 512 gives, becomes 0.
        speed = (bounced == -speed || bounced == speed) ? 0 : bounced;
    }
    return r;
}
