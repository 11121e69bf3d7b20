// Fixed-point conventions of the game: positions and speeds in 1/512 px.
#pragma once

#include <cstdint>

namespace fx {

constexpr int kFracBits = 9;
constexpr int32_t kOne = 1 << kFracBits; // one pixel in 1/512 px

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Whole pixels of a fixed-point value, rounding toward minus infinity.
constexpr int32_t ToPixels(int32_t v) { return v >> kFracBits; }

// Fixed-point value of whole pixels (wraps at 32 bits).
constexpr int32_t FromPixels(int32_t px) { return static_cast<int32_t>(static_cast<uint32_t>(px) << kFracBits); }

// Half of a value rounded toward minus infinity (not toward zero as / 2 would).
constexpr int32_t FloorHalf(int32_t v) { return v >> 1; }

} // namespace fx

// Division by a value that comes from a tuning or data file: a zero divisor
// counts as 1, so a bad file can never trap the process. "/" truncates
// toward zero as usual.
constexpr int32_t SafeDiv(int32_t num, int32_t den)
{
    if (den == 0) {
        den = 1;
    }
    if (den == -1) {
        return static_cast<int32_t>(0u - static_cast<uint32_t>(num)); // INT_MIN / -1 wraps
    }
    return num / den;
}

constexpr int64_t SafeDiv64(int64_t num, int64_t den)
{
    if (den == 0) {
        den = 1;
    }
    if (den == -1) {
        return static_cast<int64_t>(0ull - static_cast<uint64_t>(num));
    }
    return num / den;
}

constexpr int32_t SafeMod(int32_t num, int32_t den)
{
    if (den == 0 || den == -1) {
        return 0;
    }
    return num % den;
}
