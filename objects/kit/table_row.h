// Rows of constant tables and tuning lists picked by a value from an enemy
// list or a tuning file (p1, p2, p3, a kind, a count): the value is clamped
// into the table, so that a bad placement or tuning value can never read
// beyond it. Where a type's own rule names a fatal error for the case, the
// type keeps that rule instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// i clamped into 0..n-1 (n must be at least 1).
constexpr int ClampRow(int64_t i, int n)
{
    if (i < 0) {
        return 0;
    }
    if (i >= n) {
        return n - 1;
    }
    return static_cast<int>(i);
}

// A count clamped into lo..hi (a loop over a table of hi rows).
constexpr int ClampCount(int64_t n, int lo, int hi)
{
    if (n < lo) {
        return lo;
    }
    if (n > hi) {
        return hi;
    }
    return static_cast<int>(n);
}

template <typename T, size_t N>
constexpr const T& TableRow(const T (&table)[N], int64_t i)
{
    return table[ClampRow(i, static_cast<int>(N))];
}

template <typename T, size_t N>
constexpr const T& TableRow(const std::array<T, N>& table, int64_t i)
{
    return table[ClampRow(i, static_cast<int>(N))];
}
