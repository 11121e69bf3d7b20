// The virtual 60 Hz vertical blank that presenting waits for.
//
// Blanks fall on a fixed grid origin + k / 60 s (absolute deadlines, so the
// rate never drifts); a present waits for the first blank after it.
#pragma once

#include <cstdint>

namespace qvd::core {

class VBlankPacer {
public:
    static constexpr int64_t kRateHz = 60;

    // Starts the grid at `origin` (nanoseconds).
    void Reset(int64_t origin) { origin_ = origin; }
    // The first blank strictly after `now`.
    int64_t NextBlankAfter(int64_t now) const;

private:
    int64_t origin_ = 0;
};

// Time of blank k after the origin: exact to the nanosecond, no accumulated error.
constexpr int64_t VBlankOffset(int64_t k)
{
    return k * 1000000000 / VBlankPacer::kRateHz;
}

}  // namespace qvd::core
