/*
 * Reads and sleeps on the monotonic system clock in nanoseconds, unless SetClock has installed
 * another clock through the atomic pointer that CurrentClock reads on each call.
 */
#include "core/clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace qvd::core {

namespace {

class SystemClock final : public Clock {
public:
    int64_t NowNanoseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    void SleepUntil(int64_t nanoseconds) override
    {
        // Splits into whole seconds and the rest: 2500000000 becomes 2 s and 500000000 ns.
        timespec deadline{static_cast<time_t>(nanoseconds / 1000000000),
                          static_cast<long>(nanoseconds % 1000000000)};
        // The deadline is absolute, so a sleep cut short by a signal restarts unchanged.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
};

SystemClock g_system_clock;
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

Clock& CurrentClock()
{
    Clock* clock = g_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : g_system_clock;
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace qvd::core
