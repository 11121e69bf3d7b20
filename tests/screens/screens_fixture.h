// Common set-up of the screen tests: a fresh game state, fatal errors
// thrown, a clock that never sleeps, a per-frame script of live buttons (or
// raw keys), and banks made for the screens: every frame a 32 x 32 tile of
// its own colour, so that what a screen draws can be seen and traced.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "fatal.h"
#include "input/input.h"
#include "input/input_script.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "library_fixture.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace screens_test {

class NoSleepClock final : public FrameClock {
public:
    double Now() override
    {
        const double now = t;
        t += 1.0 / 60.0;
        return now;
    }
    void SleepMs(int ms) override { t += ms / 1000.0; }
    double t = 100.0;
};

// The colour of frame i in the fixture banks (opaque, A4R4G4B4).
inline uint16_t FrameColour(int i)
{
    const uint16_t r = uint16_t(4 + (i * 5) % 12), g = uint16_t(3 + (i * 7) % 13), b = uint16_t(2 + (i * 3) % 14);
    return uint16_t(0xF000 | r << 8 | g << 4 | b);
}

// A bank of `frames` frames of w x h px, tiled in rows over a 512 x 512
// image; each frame's tile is its own colour with a dark one-pixel border.
// `zeroFrames` lists frames of no size.
inline zarn_writers::SpbBank ScreenBank(int frames, int w = 32, int h = 32, std::vector<int> zeroFrames = {})
{
    zarn_writers::SpbBank b;
    b.image.format = 4;
    b.image.width = 512;
    b.image.height = 512;
    b.image.pixels.assign(512 * 512, 0x0000);
    const int perRow = 512 / w;
    for (int i = 0; i < frames; ++i) {
        zarn_writers::SpbFrame f;
        f.tx = static_cast<uint16_t>((i % perRow) * w);
        f.ty = static_cast<uint16_t>((i / perRow) * h);
        const bool zero = std::find(zeroFrames.begin(), zeroFrames.end(), i) != zeroFrames.end();
        f.w = static_cast<int16_t>(zero ? 0 : w);
        f.h = static_cast<int16_t>(zero ? 0 : h);
        f.cw = f.w;
        f.ch = f.h;
        b.frames.push_back(f);
        for (int y = 0; y < h && f.ty + y < 512; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                b.image.pixels[size_t(f.ty + y) * 512 + f.tx + x] = border ? 0xF222 : FrameColour(i);
            }
        }
    }
    zarn_writers::SpbAnimation a;
    a.name = "anim";
    a.width = static_cast<uint16_t>(w);
    a.height = static_cast<uint16_t>(h);
    b.animations.push_back(a);
    return b;
}

inline void LoadScreenBank(int slot, int32_t bankId, int target, const zarn_writers::SpbBank& bank)
{
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
    LoadGraphicsBankFromMemory(slot, bankId, target, bytes.data(), bytes.size());
}

// The script: live masks by frame (nothing held past its end), plus an
// optional action when a frame's input is read.
inline std::vector<uint32_t> g_masks;
inline std::function<void(uint32_t)> g_onFrame;
inline uint32_t ScriptMask(uint32_t frame)
{
    if (g_onFrame) {
        g_onFrame(frame);
    }
    return frame < g_masks.size() ? g_masks[frame] : 0u;
}

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        // The screens draw and present through the library: a headless one.
        testing_support::UseHeadlessLibrary(&libraryClock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
        ResetGameState();
        previousClock_ = SetFrameClock(&clock_);
        InitFrameTimer();
        g_masks.clear();
        g_onFrame = nullptr;
        SetInputScript(ScriptMask);
        Input = InputState{};
    }
    void TearDown() override
    {
        SetCallTraceSink(nullptr);
        SetInputScript(nullptr);
        g_onFrame = nullptr;
        SetFrameClock(previousClock_);
        FreeAllBankResources();
        ResetBankSlots();
        qvd::core::EnableFrameCapture(false);
        testing_support::QuitHeadlessLibrary();
        SetFatalHandler(previousFatal_);
    }

    void Trace() { SetCallTraceSink(&trace_); }
    int Count(const std::string& name) const { return int(std::count(trace_.begin(), trace_.end(), name)); }
    // Index of the n-th (from 0) entry equal to name, or -1.
    int IndexOf(const std::string& name, int n = 0) const
    {
        for (size_t i = 0; i < trace_.size(); ++i) {
            if (trace_[i] == name && n-- == 0) {
                return int(i);
            }
        }
        return -1;
    }
    // Entries that start with the prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> v;
        for (const std::string& s : trace_) {
            if (s.rfind(prefix, 0) == 0) {
                v.push_back(s);
            }
        }
        return v;
    }
    // The frames (counted by "QVD_NextFrame") before the entry at index i.
    int FramesBefore(int i) const
    {
        return int(std::count(trace_.begin(), trace_.begin() + std::max(i, 0), std::string("QVD_NextFrame")));
    }

    std::vector<std::string> trace_;
    NoSleepClock clock_;
    testing_support::FakeClock libraryClock_;

private:
    FatalHandler previousFatal_ = nullptr;
    FrameClock* previousClock_ = nullptr;
};

} // namespace screens_test
