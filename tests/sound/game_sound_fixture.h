// The game's sound start-up in a temporary program tree on the offline
// output: "../_sfx/*.wav" beside the program folder, "music/*.wav" inside it.
#pragma once

#include "startup/game_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cards/leveltitle_tweak.h"
#include "fatal.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "save/options.h"
#include "sound/music.h"
#include "sound/mus_tweak.h"
#include "sound/sfx.h"
#include "sound/sfx_tweak.h"
#include "sound/sound.h"
#include "level/level.h"
#include "test_support.h"
#include "wav_writer.h"

// Effect i: a burst of (200 + 20 i) Hz, 0.2 s at 22,050 Hz; "charge" and
// "rauschen" carry a sample loop over their middle.
inline std::vector<uint8_t> EffectWav(int id)
{
    std::vector<int16_t> v = wavfix::Sine(22050, 200.0 + 20.0 * id, 8000, 4410);
    bool loop = id == SfxCharge || id == SfxRauschen;
    // The loop runs from 1000 to 3204 inclusive, 2205 samples or 0.1 s. That holds 20 + 2 * id
    // whole periods of the tone, so the loop joins without a jump.
    return wavfix::Pcm16(22050, 1, v, loop, 1000, 3204);
}

// A track: a stereo tone, 5 s at 8,000 Hz (left and right differ).
inline std::vector<uint8_t> TrackWav(double freq)
{
    std::vector<int16_t> mono = wavfix::Sine(8000, freq, 12000, 40000);
    std::vector<int16_t> st;
    for (int16_t x : mono) {
        st.push_back(x);
        // The right side has half the level of the left, so swapped or merged sides show up in the
        // output.
        st.push_back(static_cast<int16_t>(x / 2));
    }
    return wavfix::Pcm16(8000, 2, st);
}

// Builds a temporary program tree, makes its "prog" folder the working directory, sets known tweak
// values and starts the sound on the offline output. Tests then play through the game's own calls
// and pull audio with RenderFrame(), so time passes as they render. The working directory and the
// fatal handler belong to the whole process, so TearDown() puts both back.
class GameSound : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHandler = SetFatalHandler(FatalThrowHandler);
        ResetGameState();
        previousDir = std::filesystem::current_path();
        outputDir = std::filesystem::read_symlink("/proc/self/exe").parent_path(); // beside the test program
        std::filesystem::create_directories(root.path() / "_sfx");
        std::filesystem::create_directories(root.path() / "prog" / "music");
        if (writeEffects) {
            for (int i = 0; i < SfxCount; ++i) {
                testing_support::WriteFile(root.path() / "_sfx" / (std::string(kSfxTable[i].name) + ".wav"),
                                           EffectWav(i));
            }
        }
        // Track t is a tone of 110 + 30 * t Hz, for example 170 Hz for track 2, so a test can tell
        // from the pitch which track plays.
        for (int t = 0; t < kMusicTrackCount; ++t) {
            if (t == 8) {
                continue; // "music/zarn_stage5.wav" stays missing
            }
            testing_support::WriteFile(root.path() / "prog" / GetMusicTrackFile(t), TrackWav(110.0 + 30.0 * t));
        }
        // From here on relative names such as "../_sfx" resolve inside the temporary tree.
        std::filesystem::current_path(root.path() / "prog");

        // Set after ResetGameState() so that the reset cannot overwrite these values.
        SfxTweak.volume.fill(255);
        MusTweak.volume.fill(255);
        SetDefaultOptions(GameOptions);
        GameTweak.boss_music_fade_speed = {32, 32, 32};
        GameTweak.checkpoint_music_fade_in_speed = 64;
        LevelTweak.scroll_speed.fill(1408);
        LeveltitleTweak.fade_in_time = 50;
        LeveltitleTweak.stay_time = 50;
        LeveltitleTweak.fade_out_time = 50;
        LeveltitleTweak.after_delay = 10;
        LeveltitleTweak.music_time.fill(80);
        LeveltitleTweak.music_fade_in_speed.fill(48);
        LevelIndex = 0;
        BossMusicRunning = 0;
        BossMusicFrames = 0;
        ActiveLevel.scrollX = 0;
        ResetMusicState();
        // Sound starts last, when the files, the working directory and the volumes are in place.
        if (startSound) {
            SoundOutputConfig config;
            config.offline = true;
            InitSoundWithOutput(config);
            UpdateSfxVolumes();
        }
    }

    void TearDown() override
    {
        // The sound is shut down while the temporary tree is still there and still the working
        // directory.
        ShutdownSound();
        ResetMusicState();
        std::filesystem::current_path(previousDir);
        SetFatalHandler(previousHandler);
    }

    // Gives null when the index is refused, since the result code is not looked at.
    snd::Channel* Channel(int index)
    {
        snd::Channel* ch = nullptr;
        SoundSystem()->getChannel(index, &ch);
        return ch;
    }

    // Dereferences the channel, so the index must be a valid one.
    snd::ChannelInfo Info(int index)
    {
        snd::ChannelInfo info;
        Channel(index)->getInfo(&info);
        return info;
    }

    // One game frame of audio at 48 kHz.
    std::vector<int16_t> RenderFrame(uint32_t frames = 800)
    {
        // Two interleaved samples a frame, left then right; 800 frames are 48000 / 60.
        std::vector<int16_t> out(frames * 2);
        SoundSystem()->renderOffline(out.data(), frames);
        return out;
    }

    // Both switches are read in SetUp(), so a derived fixture must change them before that runs.
    bool writeEffects = true;
    bool startSound = true;
    testing_support::TempDir root;
    std::filesystem::path previousDir;
    std::filesystem::path outputDir;
    FatalHandler previousHandler = nullptr;
};
