// A clock on which waiting costs nothing: a sleep moves the time on at once,
// which takes the vertical-blank wait out of a measured frame.
#pragma once

#include <cstdint>

#include "core/clock.h"

namespace bench_support {

class NoWaitClock final : public qvd::core::Clock {
public:
    int64_t NowNanoseconds() override { return now_; }
    void SleepUntil(int64_t t) override
    {
        if (t > now_) {
            now_ = t;
        }
    }

private:
    int64_t now_ = 1;
};

}  // namespace bench_support
