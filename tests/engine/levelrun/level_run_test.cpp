#include <cstring>
#include "level_run_fixture.h"
#include "math/random.h"
#include "levelrun/level3_tweak.h"
#include "banks/sprite_bank.h"
#include "render/render_passes.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_tweak.h"
#include "save/options.h"
#include "sound/music.h"
#include "sound/sfx.h"

namespace {

std::vector<std::string> Between(const std::vector<std::string>& trace, const std::string& mark, int nth)
{
    std::vector<std::string> out;
    int seen = 0;
    for (const std::string& s : trace) {
        if (s == mark) {
            ++seen;
            if (seen > nth) {
                break;
            }
            continue;
        }
        if (seen == nth) {
            out.push_back(s);
        }
    }
    return out;
}

TEST(LevelRunRules, LogicStepsPerFrame)
{
    struct Case {
        bool menu;
        uint32_t live;
        uint8_t frame;
        int steps;
    } cases[] = {{false, 0, 1, 1},
                 {false, ButtonFast, 1, 5},
                 {false, ButtonSlow, 3, 1},
                 {false, ButtonFast | ButtonSlow, 8, 1},
                 {false, ButtonFast | ButtonSlow, 9, 0},
                 {false, ButtonFast | ButtonSlow, 0, 1},
                 {true, 0, 1, 0},
                 {true, ButtonFast, 8, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(LogicStepsForFrame(c.menu, c.live, c.frame), c.steps) << c.live << " " << int(c.frame);
    }
}

TEST(LevelRunRules, FunctionKeys)
{
    EXPECT_EQ(FunctionKeyIndex(0), -1);
    EXPECT_EQ(FunctionKeyIndex(ButtonF1), 0);
    EXPECT_EQ(FunctionKeyIndex(ButtonF7), 6);
    EXPECT_EQ(FunctionKeyIndex(ButtonF8), 7);
    EXPECT_EQ(FunctionKeyIndex(ButtonF10), 9);
    EXPECT_EQ(FunctionKeyIndex(ButtonD), -1); // between F7 and F8, not a function key
}

TEST(LevelRunRules, BlendValueAndSections)
{
    EXPECT_EQ(Level2BlendValue(700, 700, 1300), 0);
    EXPECT_EQ(Level2BlendValue(1000, 700, 1300), 128);
    EXPECT_EQ(Level2BlendValue(1300, 700, 1300), 255);
    EXPECT_EQ(Level2BlendValue(1000, 1000, 1000), 0);
    EXPECT_EQ(Level2BlendValue(1001, 1000, 1000), 255);
    EXPECT_EQ(Level2BlendValue(1000, 1300, 700), 0); // reversed bounds never divide
    const int32_t starts[] = {0, 2000, 5000, -1};
    EXPECT_EQ(SectionIndexFor(starts, 0), 0);
    EXPECT_EQ(SectionIndexFor(starts, 1999), 0);
    EXPECT_EQ(SectionIndexFor(starts, 2000), 1);
    EXPECT_EQ(SectionIndexFor(starts, 99999), 2);
    const int32_t late[] = {100, -1};
    EXPECT_EQ(SectionIndexFor(late, 50), -1);
}

TEST(FrameTimer, SleepsInTenMillisecondStepsAndClearsDepth)
{
    FakeClock clock;
    SetFrameClock(&clock);
    clock.stepPerRead = 0.0;
    InitFrameTimer();
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    clock.t += 0.005; // 5 ms of work: 0.005 -> 0.015 -> 0.025
    LimitFrameRate();
    EXPECT_EQ(clock.sleeps, 2);
    // The time before the sleeps was stored: the next frame measures 20 ms of sleep.
    LimitFrameRate();
    EXPECT_EQ(clock.sleeps, 2);
    clock.t += 0.0166;
    LimitFrameRate();
    EXPECT_EQ(clock.sleeps, 3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "QVD_ClearBuffers"), 3);
    SetCallTraceSink(nullptr);
    SetFrameClock(nullptr);
}

// The screens after game over are the front end's (tested there); here they
// only leave their names in the call log, and the name entry gives "AAA".
class LevelRunFlow : public LevelRunTest {
protected:
    void SetUp() override
    {
        LevelRunTest::SetUp();
        Modules.nameEntry.fn = [](char name[4]) { std::memcpy(name, "AAA", 4); };
        Modules.showRanking.fn = [] {};
    }
};

TEST_F(LevelRunFlow, FrameAndStepOrder)
{
    g_script = {0, 0};
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const LevelSession s = Run(0);
    EXPECT_EQ(s.result, LevelQuitProgram);
    const std::vector<std::string> frame = Between(trace, "Frame", 2);
    const std::vector<std::string> expected = {
        "UpdateSound", "UpdateMusic", "ParticlesUpdate", "QVD_UpdateInput", "ReadInputKeys", "LimitFrameRate",
        "QVD_ClearBuffers", "CopyStreamedFrames", "DrawBackgroundPass", "DrawForegroundPass", "DrawOverlays",
        "DebugOverlay", "QVD_NextFrame", "DevKeysAndDebugMenu", "LogicStep", "StepInput", "LevelScrollStep",
        "CollideShotsWithEnemies", "ClearStepColMap", "UpdateObjects", "UpdatePlayerShots", "UpdatePlayer",
        "UpdatePod", "UpdateBlasts", "UpdateWaterLevel", "MoveStars"};
    EXPECT_EQ(frame, expected);
}

TEST_F(LevelRunFlow, SetUpOrderSeedsTheGeneratorsBeforeTheStars)
{
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    RandomStateA = 99;
    g_script = {};
    Run(0);
    const std::vector<std::string> setup = Between(trace, "RestartSetUp", 1);
    const std::vector<std::string> expected = {
        "ResetStreamedFrameRequests", "ResetRandomGenerators", "InitStars", "ResetSoundForLevel(0)", "ClearDrawLists",
        "ResetRandomGenerators", "ResetShotPool",
        "ResetObjects", "InitPlayer", "LevelResetTo(0)", "InitWaterLevel", "ResumeLevelMusic", "LevelPreSpawn",
        "InitPod", "InitPad(upper)", "InitPad(lower)", "ResetBlasts", "ParticlesReset", "BgOffsets(0,0,0,0)",
        "SectionBanksEnter", "ResetStreamedFrameCopies", "CopyStreamedFrames", "BackgroundLightness(255)",
        "SyncInput", "Frame"};
    ASSERT_GE(setup.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(setup.begin(), setup.begin() + expected.size()), expected);
}

TEST_F(LevelRunFlow, LevelLoadOrder)
{
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    GameTweak.show_ltar = 1;
    Run(0);
    const std::vector<std::string> load = Between(trace, "PlayLevel", 1);
    const std::vector<std::string> expected = {"LevelLoad", "LevelBanksLoad", "LevelBanksLoad", "LoadBankById",
                                               "LevelTitleCard", "SyncShownScore", "RestartSetUp"};
    EXPECT_EQ(std::vector<std::string>(load.begin(), load.begin() + expected.size()), expected);
}

TEST_F(LevelRunFlow, FastForwardRunsFiveStepsAFrame)
{
    g_script = {ButtonFast, ButtonFast, ButtonFast};
    Run(0);
    EXPECT_EQ(StepCounter, 16); // three fast frames and the Escape frame
    EXPECT_EQ(LevelRunFrameCount(), 4u);
}

TEST_F(LevelRunFlow, SlowMotionRunsOneStepInEight)
{
    g_script.assign(24, ButtonFast | ButtonSlow);
    Run(0);
    EXPECT_EQ(StepCounter, 3 + 1); // frames 8, 16, 24 and the Escape frame
}

TEST_F(LevelRunFlow, NoStepsWithTheDebugMenuOpen)
{
    g_script.assign(10, 0);
    g_frameAction = [](uint32_t frame) { DebugMenu.open = frame < 6; };
    g_script[5] = ButtonEscape; // ignored: the menu is open
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    Run(0);
    EXPECT_EQ(StepCounter, 5); // frames 6..9 and the Escape frame
    EXPECT_EQ(Count(trace, "QVD_NextFrame"), 11); // drawing went on
}

TEST_F(LevelRunFlow, StartsBeforeTheCheckpoint)
{
    Run(0, 0);
    Run(0, 3);
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 3000 - 120}));
}

TEST_F(LevelRunFlow, DeathRestartsAtTheShipCheckpointAndBeatsQuit)
{
    g_script.assign(40, 0);
    g_script[3] = ButtonEscape;
    g_frameAction = [](uint32_t frame) {
        if (frame == 3) {
            Ship.dyingCounter = 140;
            Ship.starBonus = 2000;
            Ship.secondaryLevel = 2;
            Ship.podLevel = 2;
            Ship.upperPadOwned = 1;
        }
    };
    const LevelSession s = Run(0, 0);
    EXPECT_EQ(s.result, LevelQuitProgram); // from the Escape after the restart
    EXPECT_EQ(Ship.lives, 1);
    EXPECT_EQ(Ship.secondaryLevel, 1);
    EXPECT_EQ(Ship.podLevel, 1);
    EXPECT_EQ(Ship.upperPadOwned, 0);
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 2000 - 120}));
}

TEST_F(LevelRunFlow, ContinueAndGameOver)
{
    Ship.lives = 0;
    Ship.continues = 1;
    PlayerTweak.start_lives = 0; // the continue gives no lives: the next death ends the game
    Ship.score = MakeScoreDigits(10);
    g_frameAction = [](uint32_t frame) {
        if (frame == 1 || frame == 30) {
            Ship.dyingCounter = 140;
        }
    };
    g_script.assign(200, 0);
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const LevelSession s = Run(0);
    EXPECT_EQ(s.result, LevelGameOver);
    EXPECT_EQ(Ship.continues, 0);
    EXPECT_EQ(Count(trace, "ContinueScreen"), 1);
    const std::vector<std::string> tail(trace.end() - 9, trace.end());
    const std::vector<std::string> expected = {"StopAllSfxChannels", "GiveBackPaletteRange", "GiveBackPaletteRange",
                                               "NameEntry",          "HighscoreInsert",      "GameOverSequence",
                                               "ShowRanking",        "TakePaletteRange",     "TakePaletteRange"};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(Count(trace, "StageClearScreen"), 0);
}

TEST_F(LevelRunFlow, CheckpointJumpStaysInTheLevelAndLevelJumpLeaves)
{
    g_script.assign(10, 0);
    g_script[2] = ButtonF3; // checkpoint 2 of this level
    Run(0);
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 2000 - 120}));

    g_script.assign(10, 0);
    g_script[2] = ButtonF2 | ButtonSlow; // level 2
    LevelSession s = Run(0, 4);
    EXPECT_EQ(s.result, LevelJump);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.checkpoint, 0u);

    g_script.assign(10, 0);
    g_script[2] = ButtonF9 | ButtonSlow; // level index 8: main plays the sixth level
    s = Run(0);
    EXPECT_EQ(s.result, LevelJump);
    EXPECT_EQ(s.level, 8);
}

TEST_F(LevelRunFlow, PageKeysRestartAtTheShipWithoutTheAfterLoop)
{
    std::vector<int32_t>& starts = g_starts;
    g_script.assign(20, 0);
    g_script[2] = ButtonPageDown;
    g_script[5] = ButtonPageUp;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    Run(0, 5); // starts at 4880; the ship stands 100 px into the screen
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], 5000 - 120);
    // Page Down: restart x = ship x + 320, the scroll starts 120 px before it.
    EXPECT_GT(starts[1], starts[0] + 300 - 120);
    EXPECT_EQ(Count(trace, "StopSfxChannelsExcept(-1)"), 1); // only at the very end
    EXPECT_EQ(Count(trace, "StopAllSfxChannels"), 3);
}

TEST_F(LevelRunFlow, PageDownClampsToTheBossStop)
{
    std::vector<int32_t>& starts = g_starts;
    g_frameAction = [](uint32_t frame) {
        if (frame == 1) {
            BossScrollStop = 5100; // as a boss core's init sets it
        }
    };
    g_script.assign(10, 0);
    g_script[2] = ButtonPageDown;
    Run(0, 5);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], 5100 - 120);
}

TEST_F(LevelRunFlow, AStopLeftByAnEarlierRunDoesNotClampPageDown)
{
    // What the last boss (of another level, or of an earlier run) set is
    // cleared at the start: Page Down goes the full 320 px past the ship.
    BossScrollStop = 5100;
    std::vector<int32_t>& starts = g_starts;
    g_script.assign(10, 0);
    g_script[2] = ButtonPageDown;
    Run(0, 5);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_GT(starts[1], starts[0] + 300 - 120);
    EXPECT_EQ(BossScrollStop, 0);
}

TEST_F(LevelRunFlow, PauseQuitGoesBackToTitleAndEscapeInPauseDoesNothing)
{
    Modules.pauseMenu.fn = [] { return 1; };
    g_script.assign(30, 0);
    g_script[1] = ButtonEnter;
    g_script[3] = ButtonEscape; // pause active: no quit
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const LevelSession s = Run(0);
    EXPECT_EQ(s.result, LevelBackToTitle);
    EXPECT_EQ(Count(trace, "PauseMenu"), 1);
    EXPECT_EQ(Count(trace, "MakeBankTextureById"), 1);
    EXPECT_EQ(Count(trace, "FreeBankTexture"), 1);
}

TEST_F(LevelRunFlow, EnterAfterTheBossIsDefeatedDoesNotPause)
{
    g_frameAction = [](uint32_t frame) {
        if (frame == 1) {
            BossDefeated = 1;
        }
    };
    g_script.assign(5, 0);
    g_script[2] = ButtonEnter;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    Run(0);
    EXPECT_EQ(PauseActive, 0);
    EXPECT_EQ(Count(trace, "PauseMenu"), 0);
    EXPECT_EQ(Count(trace, "FadeOutMusic(0,1024)"), 0); // not faded once the boss is beaten
}

TEST_F(LevelRunFlow, StageEndFadesOutAndClears)
{
    g_frameAction = [](uint32_t frame) {
        if (frame == 1) {
            StageEndState = 1;
        }
    };
    g_script.assign(400, 0);
    LevelTweak.finish_time = 20;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const LevelSession s = Run(0);
    EXPECT_EQ(s.result, LevelCleared);
    EXPECT_EQ(Count(trace, "StageClearScreen"), 1);
    EXPECT_EQ(FadeLevel, 255);
    // Fade-in from 255 to 0 takes 32 steps at speed 8; then 19 more to finish
    // time 20 and 16 steps of speed 16 back to 255.
    EXPECT_LT(StepCounter, 60);
}

TEST_F(LevelRunFlow, SelectLoopInTheDebugMenuRestarts)
{
    Modules.devKeysAndDebugMenu.fn = [] {
        if (LevelRunFrameCount() == 3) {
            DebugMenu.selectLoop = 2;
        }
    };
    g_script.assign(10, 0);
    const LevelSession s = Run(0);
    EXPECT_EQ(s.result, LevelRestart);
    EXPECT_EQ(CurrentLoop, 2);
    CurrentLoop = 0;
}

TEST_F(LevelRunFlow, MissingBg1bFileStopsTheLevelLoad)
{
    // Level 1 loads "bg1b" with its level list: without the file the load
    // stops (fatal error 0, sub-code 3) before anything is drawn.
    std::filesystem::remove(files_.prog() / "bg1b.spb");
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    EXPECT_FATAL(Run(0), 0, 3);
    SetCallTraceSink(nullptr);
    EXPECT_EQ(Count(trace, "RestartSetUp"), 0);
}

// The set-up of level 1 requires "bg1b" among the loaded banks: when it is
// not there by then the restart stops with fatal error 18 and the bank's
// number. The banks are freed newest first, so "bg1b" cannot be unloaded
// alone: its slot stops naming it in the logic step that ends the run with
// a lost life, and names it again for the clean-up.
TEST_F(LevelRunFlow, Bg1bGoneAtTheSetUpIsFatal18)
{
    g_script.assign(10, 0);
    static SpriteBank* bg1b = nullptr;
    bg1b = nullptr;
    SetStepObserver([] {
        if (StepCounter == 2) {
            bg1b = &FindSpriteBank(BankId::bg1b);
            bg1b->bankId = 9999;
            Ship.dyingCounter = 140;
            FadeLevel = 255; // the run ends at this frame's end test, before anything draws again
        }
    });
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    EXPECT_FATAL(Run(0), 18, BankId::bg1b);
    SetCallTraceSink(nullptr);
    SetStepObserver(nullptr);
    ASSERT_NE(bg1b, nullptr);
    bg1b->bankId = BankId::bg1b;
    EXPECT_EQ(Count(trace, "RestartSetUp"), 2);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "ResetRandomGenerators"); // the step just before the bank check
}

TEST_F(LevelRunFlow, MissingFogFileIsAFatalStop)
{
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    EXPECT_FATAL(Run(1), 31, 1);
    SetCallTraceSink(nullptr);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "LoadBankById"); // the load's last step before the fog file
}

TEST_F(LevelRunFlow, SoundOptionAboveThreeIsFatal21)
{
    GameOptions.sfxVolume = 4;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    EXPECT_FATAL(Run(0), 21, 0);
    SetCallTraceSink(nullptr);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "ResetSoundForLevel(0)"); // the set-up's sound step
}

TEST_F(LevelRunFlow, ParallaxAtStartAndPerStep)
{
    LevelTweak.bg_speed2[0] = 256;
    LevelTweak.bg_speed3_self[0] = 5;
    static int32_t afterSetUp[5];
    g_frameAction = [](uint32_t frame) {
        if (frame == 0) {
            std::copy(BgOffset, BgOffset + 5, afterSetUp);
        }
    };
    g_script = {};
    Run(0, 1); // scroll 880 px = 450,560 in 1/512 px
    const int32_t F = 880 * 512;
    EXPECT_EQ(afterSetUp[1], (512 * (F >> 2)) >> 7);
    EXPECT_EQ(afterSetUp[2], (256 * (F >> 2)) >> 7);
    EXPECT_EQ(afterSetUp[3], ((512 * (F >> 2)) >> 7) + 5 * (F / 1408)); // self speed x frames to get there
    // One step scrolls 1408: offset 1 grows by (512 * 1408) >> 9 = 1408.
    EXPECT_EQ(BgOffset[1], afterSetUp[1] + 1408);
    EXPECT_EQ(BgOffset[3], afterSetUp[3] + 1408 + 5);
}

} // namespace

#include "test_support.h"

namespace {

TEST(FogFile, MapRowsPaletteAndShortFiles)
{
    testing_support::TempDir dir;
    std::vector<uint8_t> bytes(19200 + 256);
    for (int r = 0; r < 120; ++r) {
        for (int c = 0; c < 160; ++c) {
            bytes[r * 160 + c] = static_cast<uint8_t>(r + c);
        }
    }
    const uint8_t colour0[4] = {0x44, 0x33, 0x22, 0x11};
    std::copy(colour0, colour0 + 4, bytes.begin() + 19200);
    bytes[19200 + 63 * 4 + 3] = 0xAB;
    testing_support::WriteFile(dir / "l2nebel", bytes);
    ASSERT_TRUE(LoadFogFile((dir / "l2nebel").c_str()));
    EXPECT_EQ(FogMap[0][5], 5);
    EXPECT_EQ(FogMap[119][10], 129);
    EXPECT_EQ(FogMap[120][10], 129); // the last row is there twice
    EXPECT_EQ(FogPalette[0], 0x11223344u);
    EXPECT_EQ(FogPalette[63] >> 24, 0xABu);
    bytes.pop_back();
    testing_support::WriteFile(dir / "short", bytes);
    EXPECT_FALSE(LoadFogFile((dir / "short").c_str()));
    EXPECT_FALSE(LoadFogFile((dir / "missing").c_str()));
}

} // namespace

namespace {

// The stage text of a game over names the loop and the level, both from 1.
TEST_F(LevelRunFlow, GameOverEntersTheLoopAndLevelAsTheStage)
{
    testing_support::WriteFile(files_.prog() / "l2nebel", std::vector<uint8_t>(19200 + 256));
    Ship.lives = 0;
    Ship.continues = 0;
    Ship.score = MakeScoreDigits(10);
    CurrentLoop = 2;
    g_frameAction = [](uint32_t frame) {
        if (frame == 1) {
            Ship.dyingCounter = 140;
        }
    };
    g_script.assign(200, 0);
    const LevelSession s = Run(1);
    EXPECT_EQ(s.result, LevelGameOver);
    EXPECT_STREQ(Highscores.stage[0], "3-2");
    EXPECT_STREQ(Highscores.name[0], "AAA");
    EXPECT_EQ(GetScoreDigitsValue(Highscores.score[0]), 10);
}

} // namespace

namespace {

// The trace with each run of frames folded into "Frames(n)": what is left
// is the load, every set-up, every after-loop and the end of the run.
std::vector<std::string> WithoutFrames(const std::vector<std::string>& trace)
{
    std::vector<std::string> out;
    int frames = 0;
    bool inFrames = false;
    for (const std::string& s : trace) {
        const bool leaves = s.rfind("StopSfxChannelsExcept(", 0) == 0 || s == "RestartSetUp";
        if (inFrames && !leaves) {
            frames += s == "Frame";
            continue;
        }
        if (inFrames) {
            out.push_back("Frames(" + std::to_string(frames) + ")");
            inFrames = false;
        }
        if (s == "Frame") {
            inFrames = true;
            frames = 1;
            continue;
        }
        out.push_back(s);
    }
    return out;
}

// A lost life on level 1: the load, the set-up from checkpoint 3, the
// frames until the fade-out ends, the after-loop with its pause of
// game.after_delay frames of music, the set-up again at the ship's
// checkpoint, and the end of the run on Escape. The values: the scroll
// start (120 px before the checkpoint), the parallax offsets, the
// background lightness, the channel kept and the music's fade.
TEST_F(LevelRunFlow, SetUpRestartAndAfterLoopWithTheirValues)
{
    GameTweak.after_delay = 15;
    GameTweak.show_ltar = 1; // the title card at the load, the ready card after the lost life
    DebugMenu.showLtar = 1;  // the menu's switch, copied into game.show_ltar every frame
    LevelTweak.bg_speed2[0] = 256;
    LevelTweak.bg_speed4_self[0] = 3;
    g_script.assign(60, 0);
    g_script[40] = ButtonEscape;
    g_frameAction = [](uint32_t frame) {
        if (frame == 4) {
            Ship.dyingCounter = 140;
            Ship.starBonus = 2000;
        }
    };
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    Run(0, 3);
    SetCallTraceSink(nullptr);
    // offsets at x 2880 px: 512 * (F >> 2) >> 7 = F, the second at half
    // speed, the fourth with 3 per frame of the time to get there
    const int32_t F1 = 2880 * 512, F2 = 1880 * 512;
    auto offsets = [](int32_t f) {
        return "BgOffsets(" + std::to_string(f) + "," + std::to_string(f / 2) + "," + std::to_string(f) + "," +
               std::to_string(f + 3 * (f / 1408)) + ")";
    };
    auto setUp = [&](int32_t x, int32_t f, bool ready) {
        std::vector<std::string> v{"RestartSetUp", "ResetStreamedFrameRequests", "ResetRandomGenerators",
                                   "InitStars", "ResetSoundForLevel(" + std::to_string(x) + ")",
                                   "ClearDrawLists", "ResetRandomGenerators", "ResetShotPool", "ResetObjects",
                                   "InitPlayer", "LevelResetTo(" + std::to_string(x) + ")", "InitWaterLevel",
                                   "ResumeLevelMusic", "LevelPreSpawn", "InitPod", "InitPad(upper)",
                                   "InitPad(lower)", "ResetBlasts", "ParticlesReset", offsets(f),
                                   "SectionBanksEnter", "ResetStreamedFrameCopies", "CopyStreamedFrames",
                                   "BackgroundLightness(255)", "SyncInput"};
        if (ready) {
            v.insert(v.begin() + 1, "ReadyCard");
        }
        return v;
    };
    std::vector<std::string> afterLoop = {"StopSfxChannelsExcept(-1)", "FadeOutMusic(0,1024)", "HoldFrames"};
    afterLoop.insert(afterLoop.end(), 15, "UpdateMusic");
    afterLoop.push_back("SectionBanksReleaseTextures");
    std::vector<std::string> expected = {"PlayLevel",    "LevelLoad",      "LevelBanksLoad", "LevelBanksLoad",
                                         "LoadBankById", "LevelTitleCard", "SyncShownScore"};
    auto append = [&](const std::vector<std::string>& v) { expected.insert(expected.end(), v.begin(), v.end()); };
    append(setUp(2880, F1, false));
    // fade-in at 8 a step for frames 0 .. 3 (down to 223), the death in
    // frame 4, out at 16 a step: 255 at the end of frame 5
    expected.push_back("Frames(6)");
    append(afterLoop);
    append(setUp(1880, F2, true));
    expected.push_back("Frames(35)"); // frames 6 .. 39 and the Escape frame 40
    append(afterLoop);
    append({"UnloadBankById", "LevelBanksFree", "LevelBanksFree", "StopAllSfxChannels"});
    EXPECT_EQ(WithoutFrames(trace), expected);
}

// What the set-up leaves for the first frame, at the start and after a
// lost life: read when the first frame reads its input.
TEST_F(LevelRunFlow, SetUpValuesAtTheStartAndAfterALostLife)
{
    struct Seen {
        int32_t scrollXFine, cameraYFine, playerX, listenerX, section;
        uint16_t fade, pauseFade, steps;
        uint8_t lightness, pauseActive, bossPresent;
        uint32_t grey;
        int music, musicState;
    };
    static std::vector<Seen> seen;
    seen.clear();
    GameOptions.visibility = 1;
    GameTweak.dark_background_lightness[0] = 161;
    g_script.assign(60, 0);
    g_script[40] = ButtonEscape;
    g_frameAction = [](uint32_t frame) {
        if (StepCounter == 0) {
            seen.push_back({ActiveLevel.scrollXFine, ActiveLevel.cameraYFine, Ship.x >> 9, GetSfxState().listenerX,
                            CurrentSection, FadeLevel, PauseFade, StepCounter, BackgroundLightness, PauseActive,
                            BossPresent, BackgroundGrey, GetMusicState().currentTrack, GetMusicState().state});
        }
        if (frame == 4) {
            Ship.dyingCounter = 140;
            Ship.starBonus = 2000;
            BossPresent = 1;
            StageEndState = 0;
        }
    };
    Run(0, 3);
    ASSERT_EQ(seen.size(), 2u);
    const int32_t starts[2] = {2880, 1880};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Seen& s = seen[size_t(i)];
        EXPECT_EQ(s.scrollXFine, starts[i] * 512);
        EXPECT_EQ(s.cameraYFine, 0);
        EXPECT_EQ(s.playerX, starts[i] + 100);
        EXPECT_EQ(s.listenerX, starts[i]);
        EXPECT_EQ(s.section, 0);
        EXPECT_EQ(s.fade, 255);
        EXPECT_EQ(s.pauseFade, 0);
        EXPECT_EQ(s.pauseActive, 0);
        EXPECT_EQ(s.bossPresent, 0);
        EXPECT_EQ(s.lightness, 161);
        EXPECT_EQ(s.grey, 0xFFA1A1A1u);
        // the level's stage track, playing (after the lost life too: the
        // pause let the fade end, and the set-up started the track again)
        EXPECT_EQ(s.music, 0);
        EXPECT_EQ(s.musicState, MusicPlaying);
    }
    GameOptions.visibility = 0;
}

} // namespace

namespace {

// Level 3's set-up finds the darkness zone that holds the start: the first
// of the five whose left and right ends (both inside) hold the scroll x.
TEST_F(LevelRunFlow, Level3SetUpFindsTheDarknessZoneOfTheStart)
{
    spine_banks::WriteLevelBankFiles(files_.prog(), 2);
    files_.Write(2, 20000, spine_levels::Checkpoints(1000, 9));
    struct Case {
        int32_t lx, rx; // the third zone; the start is at 1880 px
        const char* want;
    };
    const Case cases[] = {
        {1500, 1880, "DarknessZone(2,4096)"}, // the right end is inside
        {1880, 2500, "DarknessZone(2,4096)"}, // the left end is inside
        {1500, 1879, "DarknessZone(0,0)"}, // outside every zone: zone 0 and no darkness
        {1881, 2500, "DarknessZone(0,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        Level3Tweak.dunkelheit3_lx = c.lx;
        Level3Tweak.dunkelheit3_rx = c.rx;
        std::vector<std::string> trace;
        SetCallTraceSink(&trace);
        g_script = {};
        Run(2, 2);
        SetCallTraceSink(nullptr);
        EXPECT_EQ(Count(trace, c.want), 1) << testing::PrintToString(trace);
        EXPECT_EQ(Count(trace, "ResetSoundForLevel(1880)"), 1);
    }
    // a later zone that also holds the start does not count
    Level3Tweak.dunkelheit3_lx = 1000;
    Level3Tweak.dunkelheit3_rx = 3000;
    Level3Tweak.dunkelheit5_lx = 1000;
    Level3Tweak.dunkelheit5_rx = 3000;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    Run(2, 2);
    SetCallTraceSink(nullptr);
    EXPECT_EQ(Count(trace, "DarknessZone(2,4096)"), 1);
}

} // namespace
