#include "core/vblank.h"

namespace qvd::core {

int64_t VBlankPacer::NextBlankAfter(int64_t now) const
{
    if (now < origin_) {
        return origin_;
    }
    const int64_t elapsed = now - origin_;
    // Blank k lies at floor(k * 1e9 / 60); find the smallest k whose time is > elapsed.
    int64_t k = elapsed * kRateHz / 1000000000;
    while (VBlankOffset(k) <= elapsed) {
        ++k;
    }
    return origin_ + VBlankOffset(k);
}

}  // namespace qvd::core
