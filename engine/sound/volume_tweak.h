// The tweak entries of a set of volumes: a "Volumes" heading, then one
// ranged byte (0..255, default 255) per row of the table, keyed by the row's
// name, for volume[i] in table order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tweak/tweak_entry.h"

template <typename Row, size_t N>
constexpr std::array<TweakEntry, N + 1> VolumeEntries(const Row (&table)[N], std::array<uint8_t, N>& volume)
{
    std::array<TweakEntry, N + 1> entries{};
    entries[0] = TwHeading("Volumes");
    for (size_t i = 0; i < N; ++i) {
        entries[i + 1] = TwRangedByte(table[i].name, volume[i], 255, 0, 255);
    }
    return entries;
}
