#include "kit/spray.h"

#include "math/random.h"

SprayShot SprayStep(uint8_t& countdown, uint8_t& shotsLeft, const SprayBurst& s, int32_t x, int32_t y)
{
    SprayShot shot;
    int32_t c = int32_t(countdown) - 8;
    if (c >= 0) {
        countdown = static_cast<uint8_t>(c);
        return shot;
    }
    // The 8-bit countdown keeps 0..255: a period below 8 fires every step
    // instead of wrapping round to a long pause.
    const int32_t reloaded = c + s.period;
    countdown = static_cast<uint8_t>(reloaded < 0 ? 0 : reloaded > 255 ? 255 : reloaded);
    shot.fired = true;
    // A spread of 0 or less fires straight along the base direction.
    const int32_t r = static_cast<int32_t>(RandomMod(s.spread > 0 ? static_cast<uint32_t>(s.spread) : 1u));
    const int32_t direction = s.baseAngle + r - s.spread / 2;
    SpawnRecord rec;
    rec.type = static_cast<uint8_t>(s.type);
    rec.p1 = static_cast<uint8_t>(direction >> 1);
    rec.p2 = static_cast<uint8_t>(s.force);
    rec.flags = s.flags;
    shot.bullet = SpawnObject(Objects.tail, x, y, rec);
    if (shotsLeft <= 1) {
        shotsLeft = static_cast<uint8_t>(s.shotsPerBurst);
        shot.burstEnded = true;
    } else {
        --shotsLeft;
    }
    return shot;
}
