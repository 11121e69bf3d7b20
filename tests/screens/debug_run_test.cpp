// The debug keys through a level run: a jump recorded under fast-forward
// plays back step for step, Alt+R and the menu's Reset restart the game,
// and Page Down skips to the level's end, where a stand-in for the boss
// starts the stage clear and the stage-clear screen follows.
#include <filesystem>

#include "debug/debug_menu.h"
#include "debug/debug_tools.h"
#include "input/input_recording.h"
#include "input/input_script.h"
#include "input/key_source.h"
#include "level/level.h"
#include "level_files.h"
#include "levelrun/headless_harness.h"
#include "levelrun/level_tweak.h"
#include "spine_fixture.h"

namespace {

std::vector<std::vector<uint16_t>> g_keys;
void (*g_eachFrame)(uint32_t frame) = nullptr;

void KeyScript(uint32_t frame, ScriptedKeyStateSource& keys)
{
    if (frame < g_keys.size()) {
        for (uint16_t k : g_keys[frame]) {
            keys.SetKey(k, true);
        }
    }
    if (g_eachFrame) {
        g_eachFrame(frame);
    }
}

class DebugRunTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        spine_banks::WriteLevelBankFiles(files_.prog(), 0);
        levelLoadsBanks_ = true;
        ActiveLevel = Level{};
        files_.Write(0, 20000, spine_levels::Checkpoints(1000, 9));
        // the debug menu's font, in the program folder as the data kit puts it
        std::filesystem::copy_file(ZARN_FONT_DEJAVU, files_.prog() / "font.ttf");
        g_keys.clear();
        g_eachFrame = nullptr;
        SetInputKeyScript(KeyScript);
        ResetPlayerRecords();
        Ship.lives = 3;
    }
    void TearDown() override
    {
        SetInputKeyScript(nullptr);
        g_eachFrame = nullptr;
        InputRecordMode = InputModeOff;
        SpineTest::TearDown();
    }
    spine_levels::LevelFiles files_;
};

TEST_F(DebugRunTest, AJumpRecordedUnderFastForwardPlaysBackStepForStep)
{
    InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 27, 6, 30, 0});
    // Fast-forward (5 steps a frame); F3 in frame 20 jumps to checkpoint 2
    // of the level. The jump ends the frame's steps at once; frames 21-35
    // are the white hold after the run's frames; Escape in frame 50.
    std::vector<uint32_t> fast(50, ButtonFast | ButtonA);
    fast[20] |= ButtonF3;
    for (int i = 5; i < 12; ++i) {
        fast[size_t(i)] |= ButtonUp;
    }
    const HeadlessRun recorded = RunHeadlessLevel(fast, 0, 0);
    ASSERT_TRUE(FlushInputRecording());
    EXPECT_EQ(recorded.session.result, LevelQuitProgram);
    // 20 fast frames, the jump's one step, 14 fast frames, the Escape frame.
    ASSERT_EQ(recorded.stepHashes.size(), size_t(100 + 1 + 70 + 1));
    const std::filesystem::path folder = files_.prog() / "inputrec";
    std::filesystem::copy_file(folder / RecordFileName, folder / "inputrec1");

    StartInputPlayback(1);
    ResetPlayerRecords();
    Ship.lives = 3;
    // One step a frame, no keys: 100 steps, the jump, the 15 frames of the
    // hold, 70 steps, and Escape in the frame of the last recorded step.
    const HeadlessRun played = RunHeadlessLevel(std::vector<uint32_t>(100 + 1 + 15 + 70, 0), 0, 0);
    StopInputPlayback();
    EXPECT_EQ(played.session.result, LevelQuitProgram);
    ASSERT_EQ(played.stepHashes.size(), recorded.stepHashes.size());
    for (size_t i = 0; i < played.stepHashes.size(); ++i) {
        ASSERT_EQ(played.stepHashes[i], recorded.stepHashes[i]) << "step " << i;
    }
}

TEST_F(DebugRunTest, ARecordedRunPlayedFromTheMenuEndsInTheSameState)
{
    // A run as the program records every run: gameplay keys, a jump to
    // checkpoint 2, Escape after frame 120.
    InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 27, 6, 40, 0});
    std::vector<uint32_t> play(120, 0);
    for (int i = 10; i < 40; ++i) {
        play[size_t(i)] = ButtonUp | ButtonA;
    }
    play[60] = ButtonF3;
    const HeadlessRun recorded = RunHeadlessLevel(play, 0, 0);
    ASSERT_TRUE(FlushInputRecording());
    const std::filesystem::path folder = files_.prog() / "inputrec";
    std::filesystem::copy_file(folder / RecordFileName, folder / "inputrec1");

    // A later run of the program (still recording its own file): Tab,
    // "Input Records", "Play inputrec1".
    InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 27, 6, 45, 0});
    ResetPlayerRecords();
    Ship.lives = 3;
    const std::vector<uint32_t> menu = {0, ButtonTab, 0, ButtonDown, 0, ButtonEnter, 0, ButtonEnter};
    const HeadlessRun chosen = RunHeadlessLevel(menu, 0, 0);
    EXPECT_EQ(chosen.session.result, LevelRestart);
    EXPECT_EQ(InputRecordMode, InputModePlayback);
    EXPECT_EQ(RecordFileName, "inputrec1");
    // The restart is a new game; the playback drives it with no keys held.
    ResetPlayerRecords();
    Ship.lives = 3;
    const HeadlessRun played = RunHeadlessLevel(std::vector<uint32_t>(120, 0), 0, 0);
    EXPECT_EQ(played.session.result, LevelQuitProgram);
    ASSERT_EQ(played.stepHashes.size(), recorded.stepHashes.size());
    EXPECT_EQ(played.stepHashes, recorded.stepHashes);
    EXPECT_EQ(played.stepHashes.back(), recorded.stepHashes.back());
}

TEST_F(DebugRunTest, AltRRestartsTheGameAndClosesTheMenu)
{
    g_keys.assign(12, {});
    g_keys[8] = {DevKey::LeftAlt};
    g_keys[9] = {DevKey::LeftAlt, DevKey::R};
    g_eachFrame = [](uint32_t frame) {
        if (frame == 5) {
            DebugMenu.open = true;
        }
    };
    const HeadlessRun r = RunHeadlessLevel(std::vector<uint32_t>(40, 0), 0, 0);
    EXPECT_EQ(r.session.result, LevelRestart);
    EXPECT_FALSE(DebugMenu.open);
    EXPECT_EQ(r.frames, 10u);
    // Frames 0-4 step; the open menu stops the steps of frames 5-8; frame 9
    // closes it and restarts without a step.
    EXPECT_EQ(r.stepHashes.size(), 5u);
}

TEST_F(DebugRunTest, TheMenusResetCommandRestarts)
{
    // Tab opens the menu on "Player"; three rows down is "Reset"; Enter
    // runs command 0.
    const std::vector<uint32_t> masks = {0, ButtonTab, 0, ButtonDown, 0, ButtonDown, 0, ButtonDown, 0, ButtonEnter};
    const HeadlessRun r = RunHeadlessLevel(masks, 0, 0);
    EXPECT_EQ(r.session.result, LevelRestart);
    EXPECT_FALSE(DebugMenu.open);
    // Only the frame before Tab stepped: the Enter frame restarts without a step.
    EXPECT_EQ(r.stepHashes.size(), 1u);
}

TEST_F(DebugRunTest, PageDownSkipsToTheEndAndTheStageClearFollows)
{
    // Page Down every other frame; once the scroll stands at the level's
    // end, a stand-in for the boss is beaten and starts the stage clear.
    std::vector<uint32_t> masks(400, 0);
    for (size_t i = 1; i < 160; i += 2) {
        masks[i] = ButtonPageDown;
    }
    g_eachFrame = [](uint32_t) {
        if (ActiveLevel.scrollX >= ActiveLevel.scrollEnd - 120 && StageEndState == 0) {
            BossDefeated = 1;
            StageEndState = 1;
        }
    };
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const HeadlessRun r = RunHeadlessLevel(masks, 0, 0);
    SetCallTraceSink(nullptr);
    EXPECT_EQ(r.session.result, LevelCleared);
    EXPECT_LT(r.frames, 400u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "StageClearScreen"), 1);
    // The screen ran its frames: fade-in, tally, wait, fade-out.
    const auto text = std::count_if(trace.begin(), trace.end(),
                                    [](const std::string& s) { return s.rfind("DrawSpriteText(1,243,259,", 0) == 0; });
    EXPECT_GE(text, 50 + 60 + 50);
}

} // namespace
