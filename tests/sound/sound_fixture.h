// An offline sound system in a temporary folder, with helpers to write
// sounds and render frames.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "test_support.h"
#include "wav_writer.h"

// Gives each test its own sound system without a device, so that sound is mixed only when Render
// asks for it. SetUp starts it at 48,000 Hz; a test can call Start again for another rate or a
// feeder thread, which releases the old system and everything loaded into it. The usual path is
// Load, which writes the bytes to the temporary folder and opens them, then Play, then Render. Rms
// and Dc help to build and measure sample data.
class OfflineSound : public ::testing::Test {
protected:
    void SetUp() override { Start(48000, false); }
    void TearDown() override
    {
        if (sys) {
            sys->release();
        }
    }

    void Start(int rate, bool feederThread)
    {
        if (sys) {
            sys->release();
        }
        // A failed ASSERT leaves only this function, not a test body that called it.
        ASSERT_EQ(snd::System_Create(&sys), snd::Ok);
        // Output type, rate and feeder thread are all chosen before init opens the system.
        ASSERT_EQ(sys->setOutput(snd::OutputType::Offline), snd::Ok);
        ASSERT_EQ(sys->setSoftwareFormat(rate), snd::Ok);
        ASSERT_EQ(sys->setOfflineFeederThread(feederThread), snd::Ok);
        ASSERT_EQ(sys->init(65, 0, nullptr), snd::Ok);
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        testing_support::WriteFile(dir / name, bytes);
        return (dir / name).string();
    }

    snd::Sound* Load(const std::string& name, const std::vector<uint8_t>& bytes, unsigned mode = snd::ModeDefault)
    {
        snd::Sound* s = nullptr;
        EXPECT_EQ(sys->createSound(Write(name, bytes).c_str(), mode, nullptr, &s), snd::Ok);
        return s;
    }

    snd::Channel* Play(snd::Sound* s, int channel, float volume = 1.0f, float pan = 0.0f)
    {
        snd::Channel* ch = nullptr;
        EXPECT_EQ(sys->getChannel(channel, &ch), snd::Ok);
        // Started paused, so that volume and pan are in place before the first sample is mixed.
        EXPECT_EQ(sys->playSound(s, ch, true, &ch), snd::Ok);
        ch->setVolume(volume);
        ch->setPan(pan);
        ch->setPaused(false);
        return ch;
    }

    std::vector<int16_t> Render(uint32_t frames)
    {
        // Two samples per frame, left then right.
        std::vector<int16_t> out(frames * 2);
        EXPECT_EQ(sys->renderOffline(out.data(), frames), snd::Ok);
        return out;
    }

    testing_support::TempDir dir;
    snd::System* sys = nullptr;
};

// RMS of one side of interleaved stereo over a range of frames.
inline double Rms(const std::vector<int16_t>& v, int channel, size_t fromFrame, size_t frames)
{
    // The caller must keep the range inside the vector and ask for at least one frame, since the
    // sum is divided by the frame count.
    double sum = 0;
    for (size_t i = fromFrame; i < fromFrame + frames; ++i) {
        double x = v[2 * i + channel];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(frames));
}

// A constant signal has an RMS equal to its absolute value, which makes gains easy to read off.
inline std::vector<int16_t> Dc(int16_t value, size_t frames) { return std::vector<int16_t>(frames, value); }
