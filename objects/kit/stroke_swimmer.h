// The stroke swimmer (Galama, Biggor): for accelTime steps of each stroke it
// speeds up with its fins opening (frame 0..29), then it glides, braking, and
// the fins close at animSpeed; a stroke lasts accelPeriod steps. It squirts
// particles behind it with three draws of the generator.
#pragma once

#include <cstdint>

struct StrokeParams {
    int32_t accel;       // added to the speed while the stroke pulls
    int32_t accelTime;   // steps of the pull
    int32_t brakeMult;   // speed x brakeMult >> 9 while it glides
    int32_t accelPeriod; // steps of a whole stroke
    int32_t animSpeed;   // per 512 the frame falls by one while it glides
};

// One step: while timer < accelTime: speed + accel, frame = timer x 29 /
// (accelTime - 1), the accumulator 0; afterwards speed x brakeMult >> 9 (0
// once that no longer changes it) and the frame falls by one per 512 of
// animSpeed, down to 0. Then the timer + 1, back to 0 at accelPeriod.
void StrokeStep(uint16_t& timer, int16_t& speed, uint16_t& animAccumulator, uint8_t& frame, const StrokeParams& p);

struct Squirt {
    int32_t angle;   // (r1 mod spread) - spread / 2, around 0 (512 steps)
    int32_t force;   // force + (r2 mod forceRand)
    int32_t yOffset; // r3 mod yRange
};
// Three RandomStateA values r1, r2, r3, drawn in that order; a range of 0 or
// less counts as 1.
Squirt SquirtValues(int32_t spread, int32_t force, int32_t forceRand, int32_t yRange);
