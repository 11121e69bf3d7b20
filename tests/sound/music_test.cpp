// The music state machine through channel 64 of the sound system.
#include <gtest/gtest.h>

#include "Exception.h"
#include "game_sound_fixture.h"

namespace {

using MusicTest = GameSound;

// These tests drive the music state machine one frame at a time and compare its state with what
// channel 64 plays. PlayMusic and FadeOutMusic only set up a change; each UpdateMusic call then
// carries it one frame further, so the number of updates between two checks is part of what is
// tested. Levels run from 0 to 1024, and Level turns one into the channel volume expected when the
// option and track volumes are at full. The resume tests set the level globals first, because
// ResumeLevelMusic derives the track and its start time from them.
float Level(int level) { return static_cast<float>(level / 1024.0); }

TEST_F(MusicTest, TrackNamesAndFiles)
{
    // Ids 0 to 16 are valid. The values on either side, -1 and 17, must throw, and a refused
    // PlayMusic must leave the state silent.
    EXPECT_STREQ(GetMusicTrackName(0), "stage1");
    EXPECT_STREQ(GetMusicTrackName(11), "boss6");
    EXPECT_STREQ(GetMusicTrackName(16), "credits");
    EXPECT_STREQ(GetMusicTrackFile(5), "music/zarn_boss.wav");
    EXPECT_STREQ(GetMusicTrackFile(13), "music/zarn_highscore.wav");
    EXPECT_THROW(GetMusicTrackName(17), Exception);
    EXPECT_THROW(GetMusicTrackName(-1), Exception);
    EXPECT_THROW(PlayMusic(17, 32, 32, 0), Exception);
    EXPECT_THROW(PlayMusic(-1, 32, 32, 0), Exception);
    EXPECT_EQ(GetMusicState().state, MusicSilent);
}

TEST_F(MusicTest, FadeInFromSilenceReachesFullAfterTwentyTwoFrames)
{
    PlayMusic(12, 1024, 48, 0);
    // From silence the stream starts inside PlayMusic itself, at volume 0, before any UpdateMusic
    // call.
    snd::ChannelInfo info = Info(64);
    EXPECT_TRUE(info.playing);
    EXPECT_TRUE(info.isStream);
    EXPECT_EQ(info.volume, 0.0f);
    EXPECT_EQ(GetMusicState().state, MusicPlaying);
    EXPECT_EQ(GetMusicState().currentTrack, 12);
    // 21 steps of 48 give 1008. The 22nd would give 1056 and is held at 1024.
    for (int frame = 1; frame <= 21; ++frame) {
        UpdateMusic();
        EXPECT_EQ(GetMusicState().level, 48 * frame);
        EXPECT_FLOAT_EQ(Info(64).volume, Level(48 * frame));
    }
    UpdateMusic();
    EXPECT_EQ(GetMusicState().level, 1024);
    EXPECT_FLOAT_EQ(Info(64).volume, 1.0f);
}

TEST_F(MusicTest, CrossFadeFadesOutThenStartsTheNewTrackSilent)
{
    PlayMusic(0, 1024, 1024, 0);
    // A fade-in step of 1024 reaches full level in this single update, which gives the fade below
    // a known start.
    UpdateMusic();
    const snd::Sound* first = Info(64).sound;
    PlayMusic(2, 32, 64, 0);
    EXPECT_EQ(GetMusicState().state, MusicCrossFading);
    // 32 steps of 32 bring 1024 down to exactly 0 on the last pass, and the old track is still the
    // current one there. The switch takes an update of its own.
    for (int frame = 1; frame <= 32; ++frame) {
        UpdateMusic();
        EXPECT_EQ(GetMusicState().level, 1024 - 32 * frame);
        EXPECT_EQ(Info(64).sound, first) << frame;
        EXPECT_EQ(GetMusicState().currentTrack, 0);
    }
    UpdateMusic(); // the new track starts, at volume 0
    EXPECT_EQ(GetMusicState().currentTrack, 2);
    EXPECT_EQ(GetMusicState().state, MusicPlaying);
    EXPECT_NE(Info(64).sound, first);
    EXPECT_EQ(Info(64).volume, 0.0f);
    UpdateMusic();
    EXPECT_FLOAT_EQ(Info(64).volume, Level(64));
    // The old stream went with the channel's reuse.
    EXPECT_EQ(SoundSystem()->soundCount(), SfxCount + 1);
}

TEST_F(MusicTest, DelayedFadeOutHoldsThenFadesThenStops)
{
    PlayMusic(4, 1024, 1024, 0);
    UpdateMusic();
    // The whole course takes 22 updates: 5 of delay, 16 steps of 64 from 1024 to 0, and one more
    // that stops the channel.
    FadeOutMusic(5, 64);
    for (int frame = 0; frame < 5; ++frame) {
        UpdateMusic();
        EXPECT_EQ(GetMusicState().level, 1024) << frame;
    }
    for (int frame = 1; frame <= 16; ++frame) {
        UpdateMusic();
        EXPECT_EQ(GetMusicState().level, 1024 - 64 * frame);
        EXPECT_TRUE(Info(64).playing);
    }
    // Level 0 alone does not end the music. This further update stops the channel and releases the
    // stream, so the sound count falls back to the effects alone.
    UpdateMusic();
    EXPECT_EQ(GetMusicState().state, MusicSilent);
    EXPECT_EQ(GetMusicState().currentTrack, -1);
    EXPECT_FALSE(Info(64).playing);
    EXPECT_EQ(SoundSystem()->soundCount(), SfxCount);
}

TEST_F(MusicTest, FadeOutDuringACrossFadeDropsTheQueuedTrack)
{
    PlayMusic(0, 1024, 1024, 0);
    UpdateMusic();
    PlayMusic(2, 256, 64, 0);
    // One step of 256 leaves the level at 768, so the fade-out request arrives in the middle of
    // the cross-fade.
    UpdateMusic();
    FadeOutMusic(10, 128); // the smaller delay (0) and larger step (256) win
    float loudest = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        UpdateMusic();
        // Only frames with track 2 as the current track count. A silent start of it would pass, an
        // audible frame would not.
        if (GetMusicState().currentTrack == 2) {
            loudest = std::max(loudest, Info(64).volume);
        }
    }
    EXPECT_EQ(loudest, 0.0f);
    EXPECT_EQ(GetMusicState().state, MusicSilent);
    EXPECT_FALSE(Info(64).playing);
}

TEST_F(MusicTest, FadeOutWhileFadingOutKeepsTheShorterDelayAndFasterStep)
{
    PlayMusic(0, 1024, 1024, 0);
    UpdateMusic();
    // No update runs between these calls, so the delay does not count down. Delay and step are
    // merged separately: 50/16 with 2/8 gives 2/16, and 10/512 then changes only the step.
    FadeOutMusic(50, 16);
    FadeOutMusic(2, 8);
    EXPECT_EQ(GetMusicState().delay, 2);
    EXPECT_EQ(GetMusicState().fadeOutStep, 16);
    FadeOutMusic(10, 512);
    EXPECT_EQ(GetMusicState().delay, 2);
    EXPECT_EQ(GetMusicState().fadeOutStep, 512);
    FadeOutMusic(0, 0);
    EXPECT_EQ(GetMusicState().delay, 0);
}

TEST_F(MusicTest, MusicOptionZeroKeepsEveryTrackSilent)
{
    GameOptions.musicVolume = 0;
    PlayMusic(12, 1024, 256, 0);
    for (int frame = 0; frame < 10; ++frame) {
        UpdateMusic();
        EXPECT_EQ(Info(64).volume, 0.0f);
    }
    // The level rises as usual, in four steps of 256, although the option mutes the output.
    EXPECT_EQ(GetMusicState().level, 1024);
    GameOptions.musicVolume = 2;
    MusTweak.volume[12] = 128;
    // The volume is worked out anew in each update, so the changed option and track volume take
    // effect here: 128/255 times 2/3 is about 0.335.
    UpdateMusic();
    EXPECT_FLOAT_EQ(Info(64).volume, static_cast<float>(128 / 255.0 * (2 / 3.0)));
}

TEST_F(MusicTest, MissingTrackIsSilentWhileTheStateMachineRuns)
{
    PlayMusic(0, 1024, 1024, 0);
    UpdateMusic();
    PlayMusic(8, 1024, 64, 0); // "music/zarn_stage5.wav" does not exist
    // The first update takes the old track to level 0, the second switches to track 8, whose file
    // cannot be opened.
    UpdateMusic();
    UpdateMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 8);
    EXPECT_EQ(GetMusicState().state, MusicPlaying);
    // The faded track does not come back under the missing one's volume.
    for (int frame = 0; frame < 20; ++frame) {
        UpdateMusic();
        EXPECT_FALSE(Info(64).playing);
    }
    // 16 of the 20 updates are enough to climb to 1024 in steps of 64, with no stream behind the
    // level.
    EXPECT_EQ(GetMusicState().level, 1024);
    EXPECT_EQ(SoundSystem()->soundCount(), SfxCount);
}

TEST_F(MusicTest, ChangingTracksManyTimesNeverLeaksStreams)
{
    for (int i = 0; i < 100; ++i) {
        PlayMusic(i % 2 ? 12 : 13, 1024, 1024, 0);
        // With steps of 1024 one update fades down and the next switches, so two updates are
        // enough for a change of track.
        UpdateMusic();
        UpdateMusic();
        RenderFrame(100);
        ASSERT_LE(SoundSystem()->soundCount(), SfxCount + 1) << i;
    }
    EXPECT_EQ(SoundSystem()->soundCount(), SfxCount + 1);
}

TEST_F(MusicTest, ZeroFadeOutStepCountsAsAtOnce)
{
    PlayMusic(0, 1024, 1024, 0);
    UpdateMusic();
    FadeOutMusic(0, 0);
    // Step 0 must not leave the level where it is, or the fade would never end. It drops from 1024
    // to 0 in one update.
    UpdateMusic();
    EXPECT_EQ(GetMusicState().level, 0);
    UpdateMusic();
    EXPECT_EQ(GetMusicState().state, MusicSilent);
    // A cross-fade with step 0 does not hang either.
    PlayMusic(0, 1024, 1024, 0);
    UpdateMusic();
    PlayMusic(2, 0, 1024, 0);
    UpdateMusic();
    UpdateMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 2);
}

TEST_F(MusicTest, ResumeAtTheLevelStartIsEightyFramesIn)
{
    // Level 1, scroll x 0, default times: 0 - 80 + 50 + 50 + 50 + 10 = 80
    // frames = 1,333 ms.
    ResumeLevelMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 0);
    EXPECT_EQ(GetMusicState().startMs, 1333);
    EXPECT_EQ(GetMusicState().fadeInStep, 64);
    // The position counts sample frames of an 8,000 Hz track: 1,333 ms gives 10,664.
    EXPECT_EQ(Info(64).position, 1333u * 8000 / 1000);
}

TEST_F(MusicTest, ResumeFollowsTheScrollAndWrapsIntoTheTrack)
{
    LevelIndex = 2;
    // This is 165 a second times 3, so 495. Turned back into time, 495 * 512 / 1408 is 180 frames,
    // and with the 80 of the title card 260 frames or 4,333 ms.
    ActiveLevel.scrollX = 1408 * 60 / 512 * 3; // 3 seconds of scrolling
    ResumeLevelMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 4);
    int64_t frames = static_cast<int64_t>(ActiveLevel.scrollX) * 512 / 1408 + 80;
    EXPECT_EQ(GetMusicState().startMs, frames * 1000 / 60);
    // Far into a long level the start is taken around the 5 s track.
    ResetMusicState();
    ShutdownSound();
    SoundOutputConfig config;
    config.offline = true;
    InitSoundWithOutput(config);
    ActiveLevel.scrollX = 100000;
    ResumeLevelMusic();
    // The start time itself is not wrapped: 36,443 frames are 607,383 ms. Times 8,000 that exceeds
    // 32 bits, hence the 64-bit type. The wrapped position is 19,064.
    uint64_t ms = static_cast<uint64_t>(GetMusicState().startMs);
    EXPECT_EQ(Info(64).position, ms * 8000 / 1000 % 40000);
}

TEST_F(MusicTest, ResumeBeforeTheTitleCardsMusicTimeStartsAtZero)
{
    // The sum becomes 0 - 1000 + 160 = -840 frames, and a negative start is held at 0.
    LeveltitleTweak.music_time[0] = 1000; // later than the title card's end
    ResumeLevelMusic();
    EXPECT_EQ(GetMusicState().startMs, 0);
    EXPECT_EQ(Info(64).position, 0u);
}

TEST_F(MusicTest, ResumeWithAZeroScrollSpeedDoesNotTrap)
{
    LevelTweak.scroll_speed[0] = 0;
    ActiveLevel.scrollX = 10;
    // The divisor 0 is replaced by 1, giving 5,120 + 80 frames, or 86,666 ms.
    ResumeLevelMusic(); // 10 * 512 / 1
    EXPECT_EQ(GetMusicState().startMs, (10 * 512 + 80) * 1000 / 60);
}

TEST_F(MusicTest, ResumeDuringABossFightPlaysTheBossTrack)
{
    LevelIndex = 3;
    BossMusicRunning = 1;
    BossMusicFrames = 600;
    GameTweak.boss_music_fade_speed = {20, 40, 60};
    // With the level's track already playing, the resume has to queue the boss track behind a
    // fade-out instead of starting it at once.
    PlayMusic(6, 1024, 1024, 0);
    UpdateMusic();
    ResumeLevelMusic();
    EXPECT_EQ(GetMusicState().queuedTrack, 7);
    EXPECT_EQ(GetMusicState().fadeOutStep, 20);
    EXPECT_EQ(GetMusicState().fadeInStep, 40);
    // 600 frames at 60 a second are 10,000 ms.
    EXPECT_EQ(GetMusicState().startMs, 10000);
}

TEST_F(MusicTest, SilentStateTouchesNothing)
{
    UpdateMusic();
    // A fade-out request in silence must not start a fade, as there is no track to end.
    FadeOutMusic(0, 1024);
    UpdateMusic();
    EXPECT_EQ(GetMusicState().state, MusicSilent);
    EXPECT_FALSE(Info(64).playing);
}

} // namespace
