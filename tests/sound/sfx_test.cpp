// The game's sound effects through the channels of the sound system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Exception.h"
#include "game_sound_fixture.h"

namespace {

using SfxTest = GameSound;

// These tests cover the sound effects from loading to stopping. PlaySfx starts one-shots that
// rotate over channels 5 to 63, with a per-frame limit and a damping shared by a group of effects;
// slot sounds keep channels 0 to 4 to themselves and can be changed while they play. UpdateSound
// marks a new frame: it clears the start counts, lets the damping recover and sets the listener's
// position. Vol repeats the one-shot arithmetic, where 256 means undamped or full volume, so 255,
// 256 and 256 give 1.0. The start-up tests at the end call the initialisation themselves, after
// changing the folder or the audio driver.
float Vol(int evol, int damping, int volume) { return static_cast<float>(((evol * damping * volume) >> 16) / 255.0); }

TEST_F(SfxTest, LoadsAllEffectsFromTheFolderAboveThePrograms)
{
    for (int i = 0; i < SfxCount; ++i) {
        ASSERT_NE(SfxSound(i), nullptr) << kSfxTable[i].name;
    }
    // Five slot channels, 59 rotating ones and the music channel make 65.
    EXPECT_EQ(SoundSystem()->channelCount(), 65);
    EXPECT_EQ(SoundSystem()->soundCount(), SfxCount);
    EXPECT_EQ(GetSfxState().nextChannel, 5);
    // Effect -1 marks a slot that holds no sound.
    EXPECT_EQ(GetSfxState().slots[0].effect, -1);
    EXPECT_EQ(GetSfxState().damping[11], 256);
}

TEST_F(SfxTest, OneShotsRotateOverChannelsFiveToSixtyThree)
{
    // 59 starts fill channels 5 to 63 exactly once.
    for (int n = 0; n < 59; ++n) {
        int id = n % 2 ? SfxMenu1 : SfxMenu2;
        PlaySfx(id, 320, 255);
        snd::ChannelInfo info = Info(5 + n);
        ASSERT_TRUE(info.playing) << n;
        EXPECT_EQ(info.sound, SfxSound(id));
        EXPECT_EQ(info.loopCount, 0);
        // A new frame after each start keeps the per-frame limit from dropping any of them.
        UpdateSound(0);
    }
    // The rotation returns to 5 after channel 63 and so never takes the music's channel 64.
    EXPECT_EQ(GetSfxState().nextChannel, 5);
    PlaySfx(SfxPowerUp, 320, 255); // the 60th start reuses channel 5
    EXPECT_EQ(Info(5).sound, SfxSound(SfxPowerUp));
    EXPECT_EQ(GetSfxState().nextChannel, 6);
    for (int c = 0; c < 5; ++c) {
        EXPECT_FALSE(Info(c).playing) << c;
    }
    EXPECT_FALSE(Info(64).playing);
}

TEST_F(SfxTest, PerFrameLimitDropsExtraStarts)
{
    PlaySfx(SfxEhit1, 100, 255);
    PlaySfx(SfxEhit1, 100, 255); // dropped
    // A dropped start does not use up a channel: one start moved the rotation from 5 to 6, and the
    // five explosions below move it to 11.
    EXPECT_EQ(GetSfxState().nextChannel, 6);
    EXPECT_FALSE(Info(6).playing);
    for (int i = 0; i < 6; ++i) {
        PlaySfx(SfxExploNorg1, 100, 255); // five play, the sixth is dropped
    }
    EXPECT_EQ(GetSfxState().nextChannel, 11);
    // The dropped sixth start is not counted either.
    EXPECT_EQ(GetSfxState().playCount[SfxExploNorg1], 5);
    UpdateSound(0);
    PlaySfx(SfxEhit1, 100, 255); // a new frame
    EXPECT_EQ(Info(11).sound, SfxSound(SfxEhit1));
}

TEST_F(SfxTest, SharedGroupDampsAndRecoversByHalfPerFrame)
{
    PlaySfx(SfxEhit1, 320, 255);
    // A start uses the damping from before its own reduction, so the first one plays undamped and
    // only then brings the group down to 256 * 2 / 3 = 170.
    EXPECT_FLOAT_EQ(Info(5).volume, Vol(255, 256, 255));
    EXPECT_EQ(GetSfxState().damping[11], 170);
    PlaySfx(SfxEhit2, 320, 255); // same group: two thirds
    EXPECT_FLOAT_EQ(Info(6).volume, Vol(255, 170, 255));
    EXPECT_EQ(GetSfxState().damping[11], 113);
    // Each frame adds half of the current value, rounded down: 113 + 56 = 169, then 169 + 84 =
    // 253. The next step would pass 256 and is capped there.
    UpdateSound(0);
    EXPECT_EQ(GetSfxState().damping[11], 169);
    UpdateSound(0);
    EXPECT_EQ(GetSfxState().damping[11], 253);
    UpdateSound(0);
    EXPECT_EQ(GetSfxState().damping[11], 256);

    // 256 -> 170 -> 255 -> 256, as one start and two frames.
    PlaySfx(SfxEhit3, 320, 255);
    EXPECT_EQ(GetSfxState().damping[11], 170);
    UpdateSound(0);
    EXPECT_EQ(GetSfxState().damping[11], 255);
    UpdateSound(0);
    EXPECT_EQ(GetSfxState().damping[11], 256);
    // Other groups are untouched.
    EXPECT_EQ(GetSfxState().damping[20], 256);
}

TEST_F(SfxTest, DampingNeverFallsBelowSixteen)
{
    for (int frame = 0; frame < 30; ++frame) {
        // Two thirds each time goes 256, 170, 113, 75, 50, 33, 22. The next value would be 14 and
        // is held at 16. A damping of 0 could not recover, since half of it is 0.
        for (int i = 0; i < 5; ++i) {
            PlaySfx(SfxExploOrg1 + i % 3, 0, 255);
        }
        // UpdateSound would also clear the counts, but it would raise the damping again between
        // the rounds.
        ResetSfxState(); // clears the counts, keeps the damping
    }
    EXPECT_EQ(GetSfxState().damping[23], 16);
}

// One world position with the pan expected from each kind of start. One-shots spread -1 to 1 over
// 639 units and slot sounds over 640, so at offset 639 a one-shot is fully right while a slot
// sound is at 0.996875. Positions outside the range are held at the ends.
struct PanCase {
    int32_t x;
    float oneShot;
    float slot;
};

TEST_F(SfxTest, PanFollowsTheWorldPositionAroundTheListener)
{
    const PanCase cases[] = {
        {1000, -1.0f, -1.0f},
        {900, -1.0f, -1.0f},
        {1000 + 320, static_cast<float>(320 * 2.0 / 639 - 1), 0.0f},
        {1000 + 639, 1.0f, static_cast<float>(639 * 2.0 / 640 - 1)},
        {1000 + 640, 1.0f, 1.0f},
        {5000, 1.0f, 1.0f},
    };
    UpdateSound(1000);
    for (const PanCase& c : cases) {
        SCOPED_TRACE(c.x);
        // Read before the start, because PlaySfx moves nextChannel on.
        int ch = GetSfxState().nextChannel;
        PlaySfx(SfxMenu1, c.x, 255);
        EXPECT_FLOAT_EQ(Info(ch).pan, c.oneShot);
        PlaySfxOnSlot(2, SfxMenu2, c.x, 255);
        EXPECT_FLOAT_EQ(Info(2).pan, c.slot);
        // Clears the start counts for the next case. The listener's position has to be passed
        // again, as the same call sets it.
        UpdateSound(1000);
    }
}

TEST_F(SfxTest, EffectVolumesFollowTheSoundOption)
{
    // The option is scaled to 0, 85, 170 or 256 before it is multiplied, so option 1 gives 255 *
    // 85 >> 8 = 84 and option 3 keeps 255.
    const int expected[4] = {0, 84, 169, 255};
    SfxTweak.volume[SfxAlarm] = 128;
    for (uint8_t option = 0; option <= 3; ++option) {
        GameOptions.sfxVolume = option;
        UpdateSfxVolumes();
        EXPECT_EQ(GetSfxState().effectVolume[SfxMenu1], expected[option]);
        EXPECT_EQ(GetSfxState().effectVolume[SfxAlarm], (128 * (option * 256 / 3)) >> 8);
    }
    // Options run from 0 to 3. The next value up is a fatal error and is not clamped.
    GameOptions.sfxVolume = 4;
    try {
        UpdateSfxVolumes();
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.code, 21);
        EXPECT_EQ(e.sub, 0);
    }
}

TEST_F(SfxTest, OptionZeroStillStartsEffectsSilently)
{
    GameOptions.sfxVolume = 0;
    UpdateSfxVolumes();
    PlaySfx(SfxReady, 320, 255);
    snd::ChannelInfo info = Info(5);
    // The effect takes its channel and runs as usual. Only its volume is 0.
    EXPECT_TRUE(info.playing);
    EXPECT_FALSE(info.paused);
    EXPECT_EQ(info.volume, 0.0f);
    std::vector<int16_t> out = RenderFrame();
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

TEST_F(SfxTest, VolumesAboveTheRangeAreClamped)
{
    // The volume is limited to 256 before the multiplication; 255 * 256 * 100000 would not fit in
    // 32 bits.
    PlaySfx(SfxMenu1, 320, 100000);
    EXPECT_FLOAT_EQ(Info(5).volume, Vol(255, 256, 256));
    PlaySfxOnSlot(0, SfxMenu2, 320, 4000);
    EXPECT_FLOAT_EQ(Info(0).volume, static_cast<float>(((255 * 256) >> 8) / 255.0));
    UpdateSfxSlot(0, 320, -50);
    EXPECT_EQ(Info(0).volume, 0.0f);
}

TEST_F(SfxTest, VolumeOf256PlaysAtFullLevel)
{
    // Explosions pass 256: at full damping the product shifts back to the
    // effect's own volume, one step above what 255 gives.
    PlaySfx(SfxExploNorg1, 320, 256);
    EXPECT_EQ(Info(5).volume, 1.0f);
    PlaySfx(SfxExploOrg1, 320, 255); // another group: undamped
    // 255 * 256 * 255 >> 16 is 254, so a volume of 255 always loses one step to the shift.
    EXPECT_FLOAT_EQ(Info(6).volume, 254.0f / 255.0f);
    PlaySfxOnSlot(1, SfxCharge, 320, 256);
    EXPECT_EQ(Info(1).volume, 1.0f);
    UpdateSfxSlot(1, 320, 255);
    EXPECT_FLOAT_EQ(Info(1).volume, 254.0f / 255.0f);
}

TEST_F(SfxTest, SlotsAreAllocatedUntilAllFiveAreUsed)
{
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(AllocSfxSlot(), i);
    }
    EXPECT_EQ(AllocSfxSlot(), -1);
    // The lowest free slot is handed out, so freeing slot 3 makes it the next one even though the
    // others stay taken.
    StopSfxSlot(3);
    EXPECT_EQ(AllocSfxSlot(), 3);
    // The reset frees every slot, as well as clearing the start counts.
    ResetSfxState();
    EXPECT_EQ(AllocSfxSlot(), 0);
}

TEST_F(SfxTest, SlotSoundPlaysOnItsOwnChannelAndFollowsUpdates)
{
    int slot = AllocSfxSlot();
    ASSERT_EQ(slot, 0);
    UpdateSound(0);
    EXPECT_EQ(PlaySfxOnSlot(slot, SfxCharge, 0, 128), slot);
    EXPECT_EQ(GetSfxState().nextChannel, 5); // the rotation does not move
    snd::ChannelInfo info = Info(0);
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(info.sound, SfxSound(SfxCharge));
    EXPECT_EQ(info.pan, -1.0f);
    // Slots use a plain product without damping: 255 * 128 >> 8 = 127.
    EXPECT_FLOAT_EQ(info.volume, static_cast<float>(((255 * 128) >> 8) / 255.0));
    EXPECT_EQ(GetSfxState().slots[0].effect, SfxCharge);
    // No per-frame limit and no damping on slots.
    PlaySfxOnSlot(1, SfxCharge, 0, 255);
    EXPECT_TRUE(Info(1).playing);
    EXPECT_EQ(GetSfxState().damping[SfxCharge], 256);

    // Moves and revolumes the running sound without restarting it. 640 is the full width from the
    // listener at 0, hence the pan of exactly 1.
    UpdateSfxSlot(0, 640, 255);
    info = Info(0);
    EXPECT_EQ(info.pan, 1.0f);
    EXPECT_FLOAT_EQ(info.volume, static_cast<float>(((255 * 255) >> 8) / 255.0));

    StopSfxSlot(0);
    EXPECT_FALSE(Info(0).playing);
    EXPECT_EQ(GetSfxState().slots[0].used, 0);
    // The channel pointer is cleared along with the slot, and that is what lets a late update such
    // as the one below do nothing.
    EXPECT_EQ(GetSfxState().slots[0].channel, nullptr);
    UpdateSfxSlot(0, 0, 255); // nothing to update: harmless
    EXPECT_FALSE(Info(0).playing);
}

TEST_F(SfxTest, LoopingSlotSoundLoopsAndOneShotOfItDoesNot)
{
    // "charge" carries a sample loop: on a slot it goes on until stopped,
    // while a one-shot start of it (loop count 0) ends with its data.
    PlaySfxOnSlot(4, SfxCharge, 320, 255);
    PlaySfx(SfxCharge, 320, 255);
    for (int frame = 0; frame < 60; ++frame) { // one second; the sample lasts 0.2 s
        RenderFrame();
    }
    EXPECT_TRUE(Info(4).playing);
    EXPECT_FALSE(Info(5).playing);
    // The channel's playing flag alone would not prove that the loop is heard, so the rendered
    // samples are counted too.
    std::vector<int16_t> out = RenderFrame();
    int nonzero = 0;
    for (int16_t v : out) nonzero += v != 0;
    EXPECT_GT(nonzero, 1000);
    StopSfxSlot(4);
    out = RenderFrame();
    // The first 64 stereo frames are skipped, because a stopped channel glides to silence.
    for (size_t i = 2 * 64; i < out.size(); ++i) ASSERT_EQ(out[i], 0); // after the cut's glide
}

TEST_F(SfxTest, StopAllChannelsExceptKeepsOneChannelAndTheMusic)
{
    PlayMusic(12, 1024, 1024, 0);
    UpdateMusic();
    for (int s = 0; s < 5; ++s) {
        // The result can be ignored: in a fresh state the slots come out as 0 to 4, in step with
        // s.
        AllocSfxSlot();
        PlaySfxOnSlot(s, SfxRauschen, 0, 255);
    }
    // Ten one-shots occupy channels 5 to 14, so the stop has to reach both the slots and the
    // rotating channels.
    for (int i = 0; i < 10; ++i) {
        PlaySfx(SfxExploNorg1 + i % 3, 0, 255);
        UpdateSound(0);
    }
    StopAllChannelsExcept(2);
    for (int c = 0; c < 64; ++c) {
        EXPECT_EQ(Info(c).playing, c == 2) << c;
    }
    EXPECT_TRUE(Info(64).playing);
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(GetSfxState().slots[s].used, s == 2 ? 1 : 0) << s;
    }
    // No channel has the number -1, so nothing is spared but the music.
    StopAllChannelsExcept(-1);
    EXPECT_FALSE(Info(2).playing);
    EXPECT_TRUE(Info(64).playing);
}

TEST_F(SfxTest, BadIdsAndSlotsAreInternalGuards)
{
    // Valid effect ids end at 36 and valid slots at 4.
    EXPECT_THROW(PlaySfx(37, 0, 255), FatalError);
    EXPECT_THROW(PlaySfx(-1, 0, 255), FatalError);
    EXPECT_THROW(PlaySfxOnSlot(5, SfxMenu1, 0, 255), FatalError);
    EXPECT_THROW(UpdateSfxSlot(-1, 0, 255), FatalError);
}

// Keeps the fixture from starting the sound, so that each test can first prepare the folder or the
// environment. GoogleTest constructs the fixture before it calls SetUp, which makes the
// constructor early enough to set the flag.
class SfxStartUp : public GameSound {
protected:
    SfxStartUp() { startSound = false; }
};

// Starts the sound offline and returns the console text of its fatal stop.
std::string StartUpFatal(int expectedSub)
{
    SoundOutputConfig config;
    config.offline = true;
    testing::internal::CaptureStdout();
    try {
        InitSoundWithOutput(config);
    } catch (const FatalError& e) {
        // The capture is ended on both paths, since GoogleTest allows only one stdout capture at a
        // time.
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(e.code, 3);
        EXPECT_EQ(e.sub, expectedSub);
        // A failed start must not leave a sound system behind.
        EXPECT_EQ(SoundSystem(), nullptr);
        return out;
    }
    testing::internal::GetCapturedStdout();
    ADD_FAILURE() << "no fatal error";
    return "";
}

TEST_F(SfxStartUp, MissingEffectIsFatalErrorThreeWithTheSystemsMessage)
{
    std::filesystem::remove(root.path() / "_sfx" / "boss_beam.wav");
    std::string out = StartUpFatal(2);
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // text begins.
    EXPECT_EQ(out.rfind("FMOD error! (1) File not found.\n", 0), 0u) << out;
    EXPECT_NE(out.find("Fatal Error"), std::string::npos) << out;
}

TEST_F(SfxStartUp, UnreadableEffectIsFatalErrorThree)
{
    // The explicit length keeps the zero bytes in the string. The file exists but its form type is
    // not WAVE, so the error is number 2 and not the 1 of a missing file.
    testing_support::WriteFile(root.path() / "_sfx" / "menu2.wav", std::string("RIFF\x04\0\0\0WAVx", 12));
    std::string out = StartUpFatal(2);
    EXPECT_EQ(out.rfind("FMOD error! (2) ", 0), 0u) << out;
}

TEST_F(SfxStartUp, DeviceOutputOnTheDummyDriverStarts)
{
    // The tests run with SDL_AUDIODRIVER=dummy: the device path opens and
    // the effects load; nothing is heard.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InitSound();
    ASSERT_NE(SoundSystem(), nullptr);
    EXPECT_GT(SoundSystem()->outputRate(), 0);
    // Rendering by hand is refused when a device drives the mixer.
    EXPECT_EQ(SoundSystem()->renderOffline(nullptr, 0), snd::ErrNotOffline);
    UpdateSfxVolumes();
    PlaySfxOnSlot(0, SfxRauschen, 0, 255); // loops: still playing whatever the callback did
    EXPECT_TRUE(Info(0).playing);
    PlayMusic(12, 1024, 1024, 0);
    UpdateMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 12);
    EXPECT_TRUE(Info(64).playing);
    EXPECT_TRUE(Info(64).isStream);
}

// A machine without a sound device (here: a driver that does not exist)
// starts silently: one console line, no fatal stop, and the game's sound
// calls work as with a device.
TEST_F(SfxStartUp, NoSoundDeviceRunsSilentlyWithOneConsoleLine)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv runs, because the pointer from getenv may not survive a change to the
    // environment.
    const std::string previous = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
    testing::internal::CaptureStdout();
    InitSound(); // a fatal stop would throw here
    const std::string out = testing::internal::GetCapturedStdout();
    // Restored before the first ASSERT, which could leave the test early and pass the bad driver
    // name on to later tests. A variable that was unset is removed again, not set to an empty
    // string.
    if (old) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_NE(SoundSystem(), nullptr);
    EXPECT_EQ(out.rfind("No sound device could be opened (", 0), 0u) << out;
    EXPECT_NE(out.find("): running without sound.\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_GT(SoundSystem()->outputRate(), 0);
    UpdateSfxVolumes();
    PlaySfxOnSlot(0, SfxRauschen, 0, 255);
    EXPECT_TRUE(Info(0).playing);
    PlayMusic(12, 1024, 1024, 0);
    UpdateMusic();
    EXPECT_EQ(GetMusicState().currentTrack, 12);
    EXPECT_TRUE(Info(64).isStream);
}

} // namespace
