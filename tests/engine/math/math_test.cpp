/*
 * Tests the engine's integer maths: the wave and arctangent tables, angles and velocities, square
 * root, random generators, fixed-point helpers and splines. Tables are checked by a few readable
 * anchor entries plus a CRC over their whole contents, so a single differing entry fails the test.
 * The angle tests use 512 steps to a turn, and the fine variant 32768, with 0 to the right and a
 * quarter turn pointing up the screen, towards negative y.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "math/angles.h"
#include "math/fixed.h"
#include "math/random.h"
#include "math/spline.h"

namespace {

uint32_t Crc(const void* p, size_t n) { return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(p), static_cast<uInt>(n))); }

// Writes each entry low byte first before the checksum, so the expected CRC doesn't depend on the
// byte order of the machine. An entry of -512 is 0xFE00 and goes in as 00, FE.
uint32_t CrcOfI16Table(const int16_t (&t)[512])
{
    uint8_t bytes[1024];
    for (int i = 0; i < 512; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(t[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(t[i]) >> 8);
    }
    return Crc(bytes, sizeof bytes);
}

TEST(MathTables, SineAnchorsAndChecksum)
{
    InitMathTables();
    // Each half wave is mirrored about its middle, so it starts and ends on a zero and its peak
    // fills two entries, 127 and 128.
    for (int i : {0, 255, 256, 511}) {
        EXPECT_EQ(SineTable[i], 0) << i;
    }
    EXPECT_EQ(SineTable[127], 512);
    EXPECT_EQ(SineTable[128], 512);
    EXPECT_EQ(SineTable[383], -512);
    EXPECT_EQ(SineTable[384], -512);
    EXPECT_EQ(SineTable[115], 505); // closest value to a rounding tie
    EXPECT_EQ(SineTable[1], 6);
    EXPECT_EQ(SineTable[255 - 1], 6); // mirrored about 127.5
    EXPECT_EQ(SineTable[256 + 64], -SineTable[64]);
    EXPECT_EQ(CrcOfI16Table(SineTable), 0x03CF3749u);
}

TEST(MathTables, TriangleAndSquare)
{
    EXPECT_EQ(TriangleWave[0], 0);
    // The wave climbs 4 per entry, so entry 127 holds 127 * 4 = 508 and the peak stays below the
    // sine's 512.
    EXPECT_EQ(TriangleWave[127], 508);
    EXPECT_EQ(TriangleWave[128], 508);
    EXPECT_EQ(TriangleWave[383], -508);
    EXPECT_EQ(TriangleWave[384], -508);
    EXPECT_EQ(CrcOfI16Table(TriangleWave), 0x3B846638u);
    for (int i = 0; i < 512; ++i) {
        EXPECT_EQ(SquareWave[i], i < 256 ? 512 : -512) << i;
    }
}

TEST(MathTables, AtanAnchorsSumAndChecksum)
{
    EXPECT_EQ(AtanTable[0][0], 0);
    EXPECT_EQ(AtanTable[1][0], 0);
    EXPECT_EQ(AtanTable[0][1], 128);
    // The first index is the horizontal distance and the second the vertical. For [2][1] the angle
    // is atan(1/2) = 26.57 degrees, times 512 / 360 is 37.8, rounded to 38.
    EXPECT_EQ(AtanTable[1][1], 64);
    EXPECT_EQ(AtanTable[2][1], 38);
    EXPECT_EQ(AtanTable[1][2], 90);
    EXPECT_EQ(AtanTable[100][3], 2);
    EXPECT_EQ(AtanTable[57][211], 107); // 106.50003: catches single precision
    uint64_t sum = 0;
    for (auto& row : AtanTable) {
        for (uint8_t v : row) {
            sum += v;
        }
    }
    // Entries mirrored across the diagonal add up to 128, so the average is 64. 256 * 256 * 64 is
    // 4194304, less 64 because [0][0] holds 0.
    EXPECT_EQ(sum, 4194240u);
    EXPECT_EQ(Crc(AtanTable, sizeof AtanTable), 0xF2326AC3u);
}

TEST(Angles, GetAngleDirections)
{
    // A target slightly below the horizontal, such as (100, 4), gives 512 and not 0, so callers
    // must accept 512 as a result.
    struct Case {
        int x1, y1, expected;
    } cases[] = {{100, 0, 0}, {0, -100, 128}, {-100, 0, 256}, {0, 100, 384}, {100, 4, 512}, {5000, 0, 0},
                 {100, -100, 64}, {-100, 100, 320}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetAngle(0, 0, c.x1, c.y1), c.expected) << c.x1 << "," << c.y1;
    }
    EXPECT_EQ(Sine(512), Sine(0)); // 512 means the same direction as 0
}

TEST(Angles, GetAngleFineAxesAndDiagonal)
{
    EXPECT_EQ(GetAngleFine(0, 0, 100, 0), 0);
    EXPECT_EQ(GetAngleFine(0, 0, 0, -100), 8192);
    EXPECT_EQ(GetAngleFine(0, 0, -100, 0), 16384);
    EXPECT_EQ(GetAngleFine(0, 0, 0, 100), 24576);
    EXPECT_EQ(GetAngleFine(0, 0, 80, -80), 4096);
    // Far away both ways the indices are capped at 254 and stay in the table.
    const int a = GetAngleFine(0, 0, 100000, -100000);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 32768);
}

TEST(Angles, DistanceAndOrder)
{
    // The distance takes the shorter way round: from 500 up to 512 is 12, plus 10 makes 22. It
    // can't exceed half a turn, 256.
    EXPECT_EQ(GetAngleDistance(10, 500), 22);
    EXPECT_EQ(GetAngleDistance(0, 256), 256);
    EXPECT_EQ(GetAngleDistance(512 + 3, 1), 2);
    struct Case {
        int a, b;
        bool after, atOrAfter;
    } cases[] = {{300, 44, true, true}, {44, 300, false, false}, {7, 7, false, true},
                 {10, 500, true, true}, {500, 10, false, false}, {100, 99, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsAngleAfter(c.a, c.b), c.after) << c.a << " " << c.b;
        EXPECT_EQ(IsAngleAtOrAfter(c.a, c.b), c.atOrAfter) << c.a << " " << c.b;
    }
}

TEST(Angles, VelocityShiftsThenNegates)
{
    // Up at speed 3: sin(128) = 512, y = -(512*3 >> 9) = -3.
    EXPECT_EQ(VelocityFromAngle(128, 3).dy, -3);
    EXPECT_EQ(VelocityFromAngle(128, 3).dx, 0);
    // Negating before the shift would give -(6*1)>>9 = -1 instead of 0.
    EXPECT_EQ(VelocityFromAngle(1, 1).dy, 0);
    EXPECT_EQ(VelocityFromAngle(0, 1000).dx, 1000);
    EXPECT_EQ(VelocityFromAngle(256, 1000).dx, -1000);
    // Large speeds do not overflow.
    EXPECT_EQ(VelocityFromAngle(0, 0x7FFFFFFF).dx, 0x7FFFFFFF);
}

TEST(Angles, BeamSineInterpolates)
{
    EXPECT_EQ(BeamSine(0), 0);
    // The two weights add up to 63, not 64, so even a position exactly on an entry comes out
    // slightly low: 512 * 63 >> 6 = 504.
    EXPECT_EQ(BeamSine(1024 * 1), (SineTable[128] * 63) >> 6);
    // Between entries 1 and 2 at weight 32.
    EXPECT_EQ(BeamSine(8 + 4), (SineTable[1] * 31 + SineTable[2] * 32) >> 6);
}

TEST(IntSqrtTest, MatchesFloorSqrt)
{
    EXPECT_EQ(IntSqrt(0xFFFFFFFFu), 65535);
    EXPECT_EQ(IntSqrt(15), 3);
    EXPECT_EQ(IntSqrt(16), 4);
    EXPECT_EQ(IntSqrt(0), 0);
    uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Held in 64 bits because (r + 1) squared reaches 2^32 when r is 65535.
        const uint64_t r = IntSqrt(x);
        EXPECT_LE(r * r, x);
        EXPECT_GT((r + 1) * (r + 1), x);
    }
}

TEST(Random, FirstValuesFromTheSeed)
{
    ResetRandomGenerators();
    // The state steps first and is then reduced: 14774 * 273 + 341 = 4033643, and modulo 10 that
    // is 3. Generators B and C still start from the seed afterwards.
    EXPECT_EQ(RandomMod(10), 3u);
    EXPECT_EQ(RandomStateA, 4033643u);
    EXPECT_EQ(StepRandomB(), 14774u * 341u + 273u);
    EXPECT_EQ(StepRandomC(), 14774u * 241u + 373u);
    EXPECT_EQ(StepRandomA(), 4033643u * 273u + 341u); // wraps modulo 2^32
    ResetRandomGenerators();
    EXPECT_EQ(RandomStateA, 14774u);
    EXPECT_EQ(RandomStateB, 14774u);
    EXPECT_EQ(RandomStateC, 14774u);
    EXPECT_EQ(RandomMod(0), 0u); // never traps
}

TEST(Fixed, ShiftsFloorAndSafeDivision)
{
    EXPECT_EQ(fx::ToPixels(-1), -1);
    EXPECT_EQ(fx::ToPixels(511), 0);
    EXPECT_EQ(fx::ToPixels(-512), -1);
    EXPECT_EQ(fx::FromPixels(-3), -1536);
    EXPECT_EQ(SafeDiv(10, 0), 10);
    EXPECT_EQ(SafeDiv(-7, 2), -3);
    // This quotient doesn't fit in 32 bits and a plain division would be undefined, so the
    // dividend comes back unchanged.
    EXPECT_EQ(SafeDiv(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(SafeMod(7, 0), 0);
}

TEST(Spline, KnotsEndsAndHeading)
{
    const SplinePoint path[4] = {{0, 0}, {100, 0}, {200, 50}, {300, 50}};
    int32_t x, y, a;
    for (int i = 0; i < 4; ++i) {
        // The bits above the low nine choose the segment and the low nine the place within it, so
        // i << 9 lands exactly on knot i, the last one included.
        GetSplinePoint(path, 4, i << 9, x, y);
        EXPECT_EQ(x, path[i].x);
        EXPECT_EQ(y, path[i].y);
    }
    // A straight path keeps a constant heading, also in the extrapolated end segments.
    const SplinePoint line[3] = {{0, 0}, {100, -100}, {200, -200}};
    for (int pos : {0, 100, 511, 600, 900, 1023}) {
        GetSplinePointAndAngle(line, 3, pos, x, y, a);
        EXPECT_EQ(a, 64) << pos;
    }
    // Halfway on a straight line of even steps.
    GetSplinePoint(line, 3, 256, x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, -50);
}

} // namespace
