// Fixture helpers for tests that run the graphics library without a real
// window: a clock that moves only when told or slept on, and the start and
// stop of the headless window system. Header only, so that zarn_test_support
// links nothing of the library; only tests that include it need it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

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

// Presents the frame, waits until the window has shown it and returns its
// pixels (0xAARRGGBB) and size.
inline std::vector<uint32_t> PresentAndCapture(int& width, int& height)
{
    QVD_NextFrame();
    const uint64_t serial = qvd::core::PostedFrameCount();
    EXPECT_TRUE(qvd::core::WaitForShownFrame(serial, 10000));
    std::vector<uint32_t> pixels;
    EXPECT_EQ(qvd::core::CopyLastShownFrame(pixels, width, height), serial);
    return pixels;
}

// As PresentAndCapture, for a 640 x 480 screen: exactly its pixels.
inline std::vector<uint32_t> PresentScreen()
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = PresentAndCapture(width, height);
    pixels.resize(640 * 480);
    return pixels;
}

}  // namespace testing_support
