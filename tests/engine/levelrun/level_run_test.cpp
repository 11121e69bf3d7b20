#include "level_run_fixture.h"
#include "math/random.h"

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

class LevelRunFlow : public LevelRunTest {};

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
        "ResetStreamedFrameRequests", "ResetRandomGenerators", "InitStars", "ResetSoundForLevel", "ClearDrawLists",
        "ResetRandomGenerators", "ResetShotPool",
        "ResetObjects", "InitPlayer", "LevelResetTo", "InitWaterLevel", "ResumeLevelMusic", "LevelPreSpawn",
        "InitPod", "InitPad(upper)", "InitPad(lower)", "ResetBlasts", "ParticlesReset", "SectionBanksEnter",
        "ResetStreamedFrameCopies", "CopyStreamedFrames", "SyncInput", "Frame"};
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
    EXPECT_EQ(Count(trace, "StopSfxChannelsExcept"), 1); // only at the very end
    EXPECT_EQ(Count(trace, "StopAllSfxChannels"), 3);
}

TEST_F(LevelRunFlow, PageDownClampsToTheBossStop)
{
    std::vector<int32_t>& starts = g_starts;
    BossScrollStop = 5100;
    g_script.assign(10, 0);
    g_script[2] = ButtonPageDown;
    Run(0, 5);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], 5100 - 120);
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
    EXPECT_EQ(Count(trace, "FadeOutMusic"), 0); // not faded once the boss is beaten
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

TEST_F(LevelRunFlow, MissingBg1bIsAFatalStop)
{
    // Level 1 loads "bg1b" with its level list: without the file the load
    // stops (fatal error 0, sub-code 3) before anything is drawn.
    std::filesystem::remove(files_.prog() / "bg1b.spb");
    EXPECT_FATAL(Run(0), 0, 3);
}

TEST_F(LevelRunFlow, MissingFogFileIsAFatalStop)
{
    EXPECT_FATAL(Run(1), 31, 1);
}

TEST_F(LevelRunFlow, SoundOptionAboveThreeIsFatal21)
{
    GameOptions.sfxVolume = 4;
    EXPECT_FATAL(Run(0), 21, 0);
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
