/*
 * Builds the wave and arc-tangent tables before main and answers angle questions from them with
 * integer arithmetic. Both direction functions look up a first-quadrant angle from the sizes of
 * the two differences, then mirror it into the right quadrant by their signs. The comparisons
 * first reduce their angles to one turn, so any multiple of a turn may be added to an argument.
 */
#include "math/angles.h"

#include <cmath>
#include <cstdlib>

int16_t SineTable[512];
int16_t TriangleWave[512];
int16_t SquareWave[512];
uint8_t AtanTable[256][256];

namespace {

// Entries 0..127 from q, mirrored about 127.5, negated for the second half.
void BuildMirroredWave(int16_t (&table)[512], int16_t (*q)(int))
{
    for (int i = 0; i < 128; ++i) {
        const int16_t v = q(i);
        table[i] = v;
        table[255 - i] = v;
    }
    for (int i = 0; i < 256; ++i) {
        table[256 + i] = static_cast<int16_t>(-table[i]);
    }
}

int16_t SineQuarter(int i)
{
    const double kPi = 3.14159265358979323846;
    return static_cast<int16_t>(std::lround(std::sin(2.0 * kPi * i / 512.0) * 512.0));
}

// Peaks at 508, not 512: entry 127 is 4 * 127, and mirroring repeats it at 128.
int16_t TriangleQuarter(int i) { return static_cast<int16_t>(4 * i); }

bool g_tablesReady = false;

// The tables are pure functions of their rules and are read only after
// start-up, so filling them from a static initialiser is safe.
struct TablesAtStart {
    TablesAtStart() { InitMathTables(); }
} g_tablesAtStart;

} // namespace

void InitMathTables()
{
    if (g_tablesReady) {
        return;
    }
    BuildMirroredWave(SineTable, SineQuarter);
    BuildMirroredWave(TriangleWave, TriangleQuarter);
    for (int i = 0; i < 512; ++i) {
        SquareWave[i] = static_cast<int16_t>(i < 256 ? 512 : -512);
    }
    const double kPi = 3.14159265358979323846;
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            AtanTable[x][y] = (x == 0 && y == 0)
                ? 0
                : static_cast<uint8_t>(std::lround(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 256.0 / kPi));
        }
    }
    g_tablesReady = true;
}

int32_t BeamSine(int32_t a)
{
    const int32_t i = (a >> 3) & kAngleMask;
    // The weights sum to 63 but the shift divides by 64, so a = 1024 gives 512 * 63 >> 6 = 504 as
    // the peak.
    const int32_t w = (a & 7) * 8;
    return (SineTable[i] * (63 - w) + SineTable[(i + 1) & kAngleMask] * w) >> 6;
}

namespace {

uint32_t Magnitude(int32_t d) { return d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d); }

// An angle of the first quadrant turned into the direction's own: mirrored
// for a leftward direction, then for a downward one (quarter: a quarter turn).
int32_t IntoQuadrant(int32_t a, bool left, bool down, int32_t quarter)
{
    if (left) {
        a = quarter - a;
    }
    if (down) {
        a = 2 * quarter - a;
    }
    return a;
}

} // namespace

// Differences are cut to units of 8 px, so smaller ones count as 0, and each axis stops at index
// 255. For dx = -80, dy = 80 the table gives 64, the left mirror 256 - 64 = 192 and the down
// mirror 512 - 192 = 320.
int32_t GetAngle(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const uint32_t ax = Magnitude(dx);
    const uint32_t ay = Magnitude(dy);
    const uint32_t ix = ax >> 3 > 255 ? 255 : ax >> 3;
    const uint32_t iy = ay >> 3 > 255 ? 255 : ay >> 3;
    return IntoQuadrant(AtanTable[ix][iy], dx < 0, dy > 0, 256);
}

int32_t GetAngleFine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    const uint32_t ux = Magnitude(dx);
    const uint32_t uy = Magnitude(dy);
    // The limit is 254 so that the + 1 neighbours stay inside the table.
    const uint32_t ix = ux >> 3 > 254 ? 254 : ux >> 3;
    const uint32_t iy = uy >> 3 > 254 ? 254 : uy >> 3;
    const int32_t fx = static_cast<int32_t>(ux & 7);
    const int32_t fy = static_cast<int32_t>(uy & 7);
    auto t = [](uint32_t r, uint32_t c) { return static_cast<int32_t>(AtanTable[r][c]); };
    const int32_t s = (t(ix, iy) * (7 - fx) + t(ix + 1, iy) * fx) * (7 - fy)
        + (t(ix, iy + 1) * (7 - fx) + t(ix + 1, iy + 1) * fx) * fy;
    // The weights total 7 * 7 = 49, and 256 / 4 = 64 fine steps make one table step. The mask
    // turns a full turn of 32768 into 0.
    return IntoQuadrant(((s * 256) / 49) / 4, x1 < x0, y1 > y0, 16384) & 32767;
}

int32_t GetAngleDistance(int32_t a, int32_t b)
{
    int32_t d = std::abs((a & kAngleMask) - (b & kAngleMask));
    if (d > 256) {
        d = 512 - d;
    }
    return d;
}

bool IsAngleAfter(int32_t a, int32_t b)
{
    const int32_t a1 = a & kAngleMask;
    const int32_t b1 = b & kAngleMask;
    bool r = a1 > b1;
    // Beyond half a turn the short way round crosses 0, so the plain comparison is reversed: 10
    // comes after 500.
    if (std::abs(a1 - b1) > 256) {
        r = !r;
    }
    return r;
}

bool IsAngleAtOrAfter(int32_t a, int32_t b)
{
    const int32_t a1 = a & kAngleMask;
    const int32_t b1 = b & kAngleMask;
    bool r = a1 >= b1;
    if (std::abs(a1 - b1) > 256) {
        r = !r;
    }
    return r;
}

uint16_t IntSqrt(uint32_t n)
{
    // root holds twice the root found so far, so root + 1 is what setting the next bit takes from
    // rem. For n = 10 it ends at 6 with rem 1, giving 3.
    uint32_t rem = 0;
    uint32_t root = 0;
    for (int i = 0; i < 16; ++i) {
        rem = (rem << 2) | (n >> 30);
        n <<= 2;
        root <<= 1;
        if (root < rem) {
            rem -= root + 1;
            root += 2;
        }
    }
    return static_cast<uint16_t>(root >> 1);
}
