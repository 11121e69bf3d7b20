// A short scene of effects and music rendered offline, frame by frame as
// the game drives it, and written to "sound_sequence.wav" in the test
// folder so that it can be listened to and measured.
#include <gtest/gtest.h>

#include <cmath>

#include "game_sound_fixture.h"
#include "sound_fixture.h"

namespace {

using SequenceTest = GameSound;

TEST_F(SequenceTest, EffectsAndMusicRenderToAWavFile)
{
    constexpr uint32_t kPerFrame = 800; // 48,000 Hz / 60
    std::vector<int16_t> all;
    for (int frame = 0; frame < 270; ++frame) {
        UpdateSound(0);
        UpdateMusic();
        switch (frame) {
        case 0: PlayMusic(12, 1024, 48, 0); break;           // title: 470 Hz, left 12000, right 6000
        case 70: PlaySfx(SfxMenu1, 0, 255); break;            // hard left
        case 80: PlaySfx(SfxExploNorg1, 639, 255); break;     // hard right
        case 90: PlaySfxOnSlot(0, SfxRauschen, 320, 200); break;  // looping, centre
        case 150: StopSfxSlot(0); break;
        case 160: PlayMusic(0, 32, 64, 0); break;             // cross-fade to stage1: 110 Hz
        case 230: FadeOutMusic(0, 128); break;
        default: break;
        }
        std::vector<int16_t> block(kPerFrame * 2);
        SoundSystem()->renderOffline(block.data(), kPerFrame);
        all.insert(all.end(), block.begin(), block.end());
    }
    wavfix::WriteStereo16((outputDir / "sound_sequence.wav").string(), 48000, all);

    // The title track alone at full level (frames 30..69): its own levels.
    double left = Rms(all, 0, 30 * kPerFrame, 40 * kPerFrame);
    double right = Rms(all, 1, 30 * kPerFrame, 40 * kPerFrame);
    EXPECT_NEAR(left, 12000 / std::sqrt(2.0), 12000 * 0.02);
    EXPECT_NEAR(right, 6000 / std::sqrt(2.0), 6000 * 0.02);
    // The fade-in: quieter during its first frames.
    EXPECT_LT(Rms(all, 0, 2 * kPerFrame, kPerFrame), left * 0.2);
    // "menu1" hard left adds to the left side only.
    EXPECT_GT(Rms(all, 0, 71 * kPerFrame, 4 * kPerFrame), left * 1.1);
    EXPECT_NEAR(Rms(all, 1, 71 * kPerFrame, 4 * kPerFrame), right, right * 0.05);
    // The cross-fade: 32 frames down, the new track starts silent on the
    // next frame and rises by 64 a frame to full at frame 209.
    EXPECT_LT(Rms(all, 0, 192 * kPerFrame, 2 * kPerFrame), left * 0.05);
    EXPECT_NEAR(Rms(all, 0, 201 * kPerFrame, kPerFrame), left * 0.5, left * 0.1);
    EXPECT_NEAR(Rms(all, 0, 212 * kPerFrame, 16 * kPerFrame), left, left * 0.03);
    // After the fade-out: silence.
    for (size_t i = 240 * kPerFrame * 2; i < all.size(); ++i) {
        ASSERT_EQ(all[i], 0) << i;
    }
}

} // namespace
