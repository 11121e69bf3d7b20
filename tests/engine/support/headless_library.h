// The graphics library opened on its headless window system at 640 x 480
// with frame capture, for tests that look at what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/clock.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "library_fixture.h"
#include "platform/headless_window_system.h"
#include "vantrel_qvd.h"

namespace spine_banks {

class HeadlessLibrary {
public:
    HeadlessLibrary()
    {
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        open_ = QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10) != nullptr;
    }
    ~HeadlessLibrary()
    {
        QVD_Quit();
        qvd::core::SetClock(nullptr);
        qvd::core::SetWindowSystemFactory(nullptr);
        qvd::core::EnableFrameCapture(false);
    }
    HeadlessLibrary(const HeadlessLibrary&) = delete;
    HeadlessLibrary& operator=(const HeadlessLibrary&) = delete;

    bool open() const { return open_; }
    // Clears colour to black and depth to 0.
    static void BeginFrame() { QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f); }
    // Presents the frame and returns it (640 x 480, 0xAARRGGBB).
    static std::vector<uint32_t> Present()
    {
        return testing_support::PresentScreen();
    }
    // The pixel's colour without alpha.
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * 640 + x] & 0xFFFFFFu; }

private:
    testing_support::FakeClock clock_;
    bool open_ = false;
};

} // namespace spine_banks
