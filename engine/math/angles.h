// Angles, wave tables and the integer helpers built on them.
//
// Directions use 512 steps per turn: 0 points right, 128 up (toward -y on
// the screen), 256 left, 384 down. Spawn parameters carry angles in 256
// steps (doubled before use), fine angles have 32,768 steps per turn and
// beam angles 4,096, all with the same orientation.
#pragma once

#include <cstdint>

constexpr int kAngleSteps = 512;
constexpr int kAngleMask = 511;
constexpr int kFineAngleSteps = 32768;
constexpr int kBeamAngleSteps = 4096;

// The tables, filled by InitMathTables (which also runs before main).
extern int16_t SineTable[512];
extern int16_t TriangleWave[512];
extern int16_t SquareWave[512];
extern uint8_t AtanTable[256][256]; // [row x][column y]

// Fills the four tables by their rules. Idempotent.
void InitMathTables();

// Sine and cosine of a 512-step angle, amplitude 512. Any int is accepted
// (GetAngle may return 512, which means 0).
inline int32_t Sine(int32_t a) { return SineTable[a & kAngleMask]; }
inline int32_t Cosine(int32_t a) { return SineTable[(a + 128) & kAngleMask]; }

// Sine of a 4096-step beam angle, interpolated between neighbouring table
// entries with a weight of (a & 7) * 8 out of 63, result in table units.
int32_t BeamSine(int32_t a);
inline int32_t BeamCosine(int32_t a) { return BeamSine(a + 1024); }

struct Velocity {
    int32_t dx;
    int32_t dy;
};

// The one rule for moving at speed v (1/512 px per step) along angle a:
// x = cos * v >> 9, y = -(sin * v >> 9) (shift first, then negate).
inline Velocity VelocityFromAngle(int32_t a, int32_t v)
{
    const int64_t c = Cosine(a);
    const int64_t s = Sine(a);
    return {static_cast<int32_t>((c * v) >> 9), static_cast<int32_t>(-((s * v) >> 9))};
}

// Direction from (x0, y0) to (x1, y1), whole pixels; 0..512 (512 = 0).
int32_t GetAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The same in fine angles, 0..32767, interpolated in the arc-tangent table.
int32_t GetAngleFine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Shorter distance of two angles on the circle, 0..256.
int32_t GetAngleDistance(int32_t a, int32_t b);

// True when (a - b) mod 512 lies in 1..255; for exactly 256 only when
// a & 511 > b & 511. The AtOrAfter form is also true for equal angles.
bool IsAngleAfter(int32_t a, int32_t b);
bool IsAngleAtOrAfter(int32_t a, int32_t b);

// floor(sqrt(n)) for every u32, by the 16-round bitwise method.
uint16_t IntSqrt(uint32_t n);
