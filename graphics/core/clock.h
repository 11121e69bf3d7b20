// The clock that paces presenting: the monotonic system clock, replaceable
// so that tests never wait on real time.
#pragma once

#include <cstdint>

namespace qvd::core {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowNanoseconds() = 0;
    // Returns at the given time or later.
    virtual void SleepUntil(int64_t nanoseconds) = 0;
};

// The clock in use (the system clock unless replaced).
Clock& CurrentClock();
// Replaces the clock; null restores the system clock. The caller keeps
// ownership and must keep it alive while it is installed.
void SetClock(Clock* clock);

}  // namespace qvd::core
