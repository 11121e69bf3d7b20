// Shared fixture of the frame's lifecycle tests: a fake clock, the headless
// window system (or SDL's under its dummy driver) and a library that is shut
// down after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Exception.h"
#include "core/test_hooks.h"
#include "library_fixture.h"
#include "platform/headless_window_system.h"
#include "vantrel_qvd.h"

namespace frame_test {

using testing_support::FakeClock;

// Gives each test a library on a fake clock and a headless window, with frame capture on, and
// shuts it down afterwards. SetUp only prepares the surroundings: a test calls QVD_Init itself and
// then OpenWindowed when it needs a video mode.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::core::EnableFrameCapture(true);
    }

    void TearDown() override
    {
        // Runs after a failed assertion too, so one test's library state does not reach the next.
        testing_support::QuitHeadlessLibrary();
        qvd::core::EnableFrameCapture(false);
    }

    // Asks for the current window on each call, so a test that quits and starts the library again
    // does not hold on to an old one.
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

    // The library is given this object's address, so it must outlive the shutdown; TearDown runs
    // before the fixture's members are destroyed.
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
