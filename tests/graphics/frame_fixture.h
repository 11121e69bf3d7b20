// Shared fixture of the frame's lifecycle tests: a fake clock, the headless
// window system (or SDL's under its dummy driver) and a library that is shut
// down after every test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "Exception.h"
#include "core/clock.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "platform/headless_window_system.h"
#include "vantrel_qvd.h"

namespace frame_test {

// Time moves only when someone sleeps on it.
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

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvd::platform::HeadlessWindowSystem::ResetDefaultConfig();
        qvd::core::SetWindowSystemFactory(&qvd::platform::HeadlessWindowSystem::Create);
        qvd::core::SetDeviceFactoryForTesting(nullptr);
        qvd::core::SetClock(&clock_);
        qvd::core::EnableFrameCapture(true);
    }

    void TearDown() override
    {
        QVD_Quit();
        qvd::core::SetClock(nullptr);
        qvd::core::SetWindowSystemFactory(nullptr);
        qvd::core::SetDeviceFactoryForTesting(nullptr);
        qvd::core::EnableFrameCapture(false);
    }

    static qvd::platform::HeadlessWindowSystem& Window()
    {
        qvd::platform::HeadlessWindowSystem* w = qvd::platform::HeadlessWindowSystem::Current();
        EXPECT_NE(w, nullptr);
        return *w;
    }

    static const QVD_Screen* OpenWindowed(int w = 640, int h = 480,
                                          QVD_FORMAT f = QVD_FORMAT_X8R8G8B8, uint32_t flags = 0x10)
    {
        return QVD_SetVideoMode(QVD_VideoMode(w, h, f, 0), flags);
    }

    FakeClock clock_;
};

// Runs `statement`, expecting an Exception of `kind` with `message`.
#define EXPECT_QVD_THROW(statement, expected_kind, expected_message)               \
    do {                                                                           \
        bool thrown_ = false;                                                      \
        try {                                                                      \
            statement;                                                             \
        } catch (const Exception& e_) {                                            \
            thrown_ = true;                                                        \
            EXPECT_EQ(e_.kind, (expected_kind));                                   \
            EXPECT_STREQ(e_.message, (expected_message));                          \
        }                                                                          \
        EXPECT_TRUE(thrown_) << "no Exception from " #statement;                   \
    } while (0)

}  // namespace frame_test
