// Fixture helpers for tests that run the graphics library without a real
// window: a clock that moves only when told or slept on, and the start and
// stop of the headless window system. Header only, so that zarn_test_support
// links nothing of the library; only tests that include it need it.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/clock.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "platform/headless_window_system.h"
#include "vantrel_qvd.h"

namespace testing_support {

// Time moves only when someone sleeps on it or the test advances it.
class FakeClock final : public qvd::core::Clock {
public:
    int64_t NowNanoseconds() override { return now_.load(); }
    void SleepUntil(int64_t t) override
    {
        ++sleeps_;
        int64_t now = now_.load();
        while (t > now && !now_.compare_exchange_weak(now, t)) {
        }
    }
    void Advance(int64_t ns) { now_ += ns; }
    int sleeps() const { return sleeps_.load(); }

private:
    std::atomic<int64_t> now_{1000000000};
    std::atomic<int> sleeps_{0};
};

// Points the library at the headless window system (default config), the
// real device and `clock`; the library itself is not opened here.
inline void UseHeadlessLibrary(qvd::core::Clock* clock)
{
    qvd::platform::HeadlessWindowSystem::ResetDefaultConfig();
    qvd::core::SetWindowSystemFactory(&qvd::platform::HeadlessWindowSystem::Create);
    qvd::core::SetDeviceFactoryForTesting(nullptr);
    qvd::core::SetClock(clock);
}

// Shuts the library down and puts the hooks UseHeadlessLibrary set back.
inline void QuitHeadlessLibrary()
{
    QVD_Quit();
    qvd::core::SetClock(nullptr);
    qvd::core::SetWindowSystemFactory(nullptr);
    qvd::core::SetDeviceFactoryForTesting(nullptr);
}

}  // namespace testing_support
