/*
 * Advances a swimmer's stroke by one step on counters the caller owns, and draws the random values
 * of one squirt; only the squirt moves the shared generator on.
 */
#include "kit/stroke_swimmer.h"

#include "math/fixed.h"
#include "math/random.h"

void StrokeStep(uint16_t& timer, int16_t& speed, uint16_t& acc, uint8_t& frame, const StrokeParams& p)
{
    if (timer < p.accelTime) {
        speed = static_cast<int16_t>(speed + p.accel);
        frame = static_cast<uint8_t>(SafeDiv(int32_t(timer) * 29, p.accelTime - 1));
        acc = 0;
    } else {
        const int16_t braked = static_cast<int16_t>((int32_t(speed) * p.brakeMult) >> 9);
        // The shift rounds towards minus infinity, so a small negative speed would never die out:
        // -1 x 400 >> 9 is -1 again. An unchanged result is therefore set to 0.
        speed = braked == speed ? int16_t(0) : braked;
        int32_t a = int32_t(acc) + p.animSpeed;
        while (a >= 512) {
            a -= 512;
            if (frame > 0) {
                --frame;
            }
        }
        acc = static_cast<uint16_t>(a);
    }
    ++timer;
    if (timer >= p.accelPeriod) {
        timer = 0;
    }
}

namespace {

int32_t Draw(uint32_t r, int32_t n) { return static_cast<int32_t>(r % static_cast<uint32_t>(n > 0 ? n : 1)); }

} // namespace

Squirt SquirtValues(int32_t spread, int32_t force, int32_t forceRand, int32_t yRange)
{
    const uint32_t r1 = StepRandomA();
    const uint32_t r2 = StepRandomA();
    const uint32_t r3 = StepRandomA();
    return Squirt{Draw(r1, spread) - spread / 2, force + Draw(r2, forceRand), Draw(r3, yRange)};
}
