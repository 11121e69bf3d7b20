// The whole program on the generated data set, headless, driven like a
// player at the keyboard: the first level starts with its title card and
// shows the HUD; Enter pauses and Enter again continues; Tab opens the
// debug menu and closes it; Page Down skips to the level's end, where a
// stand-in for the boss (not built yet) is beaten; the stage-clear screen
// follows, then the second level's title card, and Escape ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "sound/sfx.h"
#include "banks/sprite_bank.h"
#include "core/clock.h"
#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "tuning_edit.h"
#include "debug/debug_menu.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/input_script.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/player_tweak.h"
#include "objects/player_records.h"
#include "library_fixture.h"
#include "startup/main_flow.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace {

namespace fs = std::filesystem;

// What the player does, decided frame by frame from what the game shows.
struct Player {
    int phase = 0;
    uint32_t at = 0; // frame the phase began
    bool pausedSeen = false;
    bool menuOpened = false;
    bool menuClosed = false;
    bool bossBeaten = false;
    uint8_t levelAtEscape = 255;
} g_player;

uint32_t Play(uint32_t frame)
{
    Player& p = g_player;
    const bool odd = frame % 2 == 1;
    switch (p.phase) {
    case 0: // play a little once the level runs
        if (StepCounter >= 40) {
            p.phase = 1;
            p.at = frame;
        }
        return 0;
    case 1: // pause, and continue in the dialog
        if (PauseState == 2) {
            p.pausedSeen = true;
        }
        if (p.pausedSeen && PauseActive == 0) {
            p.phase = 2;
            p.at = frame;
            return 0;
        }
        return odd ? ButtonEnter : 0;
    case 2: // the debug menu: open, then close
        if (!p.menuOpened) {
            if (DebugMenu.open) {
                p.menuOpened = true;
                return 0;
            }
            return odd ? ButtonTab : 0;
        }
        if (DebugMenu.open) {
            return odd ? ButtonTab : 0;
        }
        p.menuClosed = true;
        p.phase = 3;
        return 0;
    case 3: // skip to the end; the stand-in boss is beaten there
        if (ActiveLevel.scrollX >= ActiveLevel.scrollEnd - 120) {
            if (!p.bossBeaten && StageEndState == 0) {
                BossDefeated = 1;
                StageEndState = 1;
                p.bossBeaten = true;
            }
        }
        if (LevelIndex == 1 && StepCounter > 20) {
            p.phase = 4;
        }
        return !p.bossBeaten && odd ? ButtonPageDown : 0;
    default:
        p.levelAtEscape = LevelIndex;
        return (frame / 4) % 2 ? ButtonEscape : 0;
    }
}

// The program's call log, read by the script to answer the name entry and
// the ranking that come with the game over: Enter from the name entry on,
// until the next level run starts.
const std::vector<std::string>* g_trace = nullptr;
size_t g_traceScanned = 0;
bool g_nameEntrySeen = false;
bool g_nextRunSeen = false;

bool AnsweringGameOverScreens()
{
    for (; g_trace && g_traceScanned < g_trace->size(); ++g_traceScanned) {
        const std::string& call = (*g_trace)[g_traceScanned];
        if (call == "NameEntry") {
            g_nameEntrySeen = true;
        } else if (call == "PlayLevel" && g_nameEntrySeen) {
            g_nextRunSeen = true;
        }
    }
    return g_nameEntrySeen && !g_nextRunSeen;
}

struct ProgramRun {
    int status = -1;
    std::string escaped;
    std::string console;
    std::vector<std::string> trace;
};

// Runs the program on a copy of the data set with the title screens off
// and the cards and the HUD on, the keys coming from `script`.
ProgramRun RunProgram(uint32_t (*script)(uint32_t))
{
    ProgramRun run;
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    datakit_test::EditSharedTuning(program, [&] {
        GameTweak.show_title = 0;
        GameTweak.show_ltar = 1;
        GameTweak.show_hud = 1;
    });

    testing_support::FakeClock libraryClock;
    datakit_test::SteadyFrameClock frameClock;
    qvd::core::SetClock(&libraryClock);
    qvd::core::EnableFrameCapture(true);
    SetFrameClock(&frameClock);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FatalHandler previousFatal = SetFatalHandler(FatalThrowHandler);
    SetInputScript(script);
    SetCallTraceSink(&run.trace);
    g_trace = &run.trace;
    g_traceScanned = 0;
    g_nameEntrySeen = false;
    g_nextRunSeen = false;
    const fs::path previousDir = fs::current_path();
    testing::internal::CaptureStdout();
    try {
        run.status = ZarnMain(program.string());
    } catch (const FatalError& e) {
        run.escaped = "fatal error " + std::to_string(e.code) + "/" + std::to_string(e.sub);
    } catch (const std::exception& e) {
        run.escaped = e.what();
    }
    run.console = testing::internal::GetCapturedStdout();
    SetCallTraceSink(nullptr);
    g_trace = nullptr;
    SetInputScript(nullptr);
    fs::current_path(previousDir);
    SetFatalHandler(previousFatal);
    SetFrameClock(nullptr);
    qvd::core::EnableFrameCapture(false);
    qvd::core::SetClock(nullptr);
    if (!run.escaped.empty()) {
        QVD_Quit();
    }
    // The program leaves its sound system to the end of the process; the
    // next run in this process starts it anew.
    ShutdownSound();
    return run;
}

TEST(ScreensOnTheDataKit, TitleHudPauseMenuSkipAndStageClear)
{
    g_player = Player{};
    const ProgramRun run = RunProgram(Play);
    const std::vector<std::string>& trace = run.trace;
    const std::string& escaped = run.escaped;
    const int status = run.status;
    const std::string& console = run.console;
    auto count = [&](const std::string& s) { return std::count(trace.begin(), trace.end(), s); };
    auto first = [&](const std::string& s) { return std::find(trace.begin(), trace.end(), s) - trace.begin(); };
    EXPECT_EQ(escaped, "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.find("Fatal Error"), std::string::npos);
    // Both levels started with their title cards, the first before its first frame.
    EXPECT_EQ(count("LevelTitleCard"), 2);
    EXPECT_LT(first("LevelTitleCard"), first("Frame"));
    EXPECT_EQ(count("PlayMusic(0,1024,48,0)"), 1); // the first stage's music from the title card
    // The HUD was drawn from the level's first frames on.
    EXPECT_GT(count("SetZ(130016)"), 100);
    // The pause dialog ran and chose to continue.
    EXPECT_TRUE(g_player.pausedSeen);
    EXPECT_EQ(count("PauseMenu"), 1);
    EXPECT_EQ(count("ChoiceDialog(1)"), 0);
    EXPECT_GE(count("ResumeLevelMusic"), 1);
    // The debug menu opened, drew itself with its font and closed.
    EXPECT_TRUE(g_player.menuOpened);
    EXPECT_TRUE(g_player.menuClosed);
    EXPECT_EQ(count("QVD_CreateFont"), 2); // the menu font at start-up and the debug font
    // Page Down reached the end; the stage clear came; the second level began.
    EXPECT_TRUE(g_player.bossBeaten);
    EXPECT_EQ(count("StageClearScreen"), 1);
    EXPECT_EQ(g_player.levelAtEscape, 1);
    // Every texture was given back.
    EXPECT_EQ(TexturePoolCount(), 0);
}

// Lives and continues run out: the continue screen (answered with S), the
// ready card at the restart, then the game-over pictures and a new game.
struct Loser {
    int phase = 0;
    bool continued = false;
} g_loser;


uint32_t Lose(uint32_t frame)
{
    Loser& l = g_loser;
    switch (l.phase) {
    case 0:
        if (StepCounter >= 10 && Ship.dyingCounter == 0) {
            Ship.lives = 0;
            Ship.continues = 1;
            Ship.dyingCounter = static_cast<uint8_t>(PlayerTweak.explode_time_with_wait);
            l.phase = 1;
        }
        return 0;
    case 1: // the continue screen takes S
        if (Ship.continues == 0) {
            l.continued = true;
            l.phase = 2;
        }
        return frame % 2 ? ButtonS : 0;
    case 2:
        if (StepCounter >= 10 && Ship.dyingCounter == 0) {
            Ship.lives = 0;
            Ship.dyingCounter = static_cast<uint8_t>(PlayerTweak.explode_time_with_wait);
            l.phase = 3;
        }
        return 0;
    case 3: // game over; Enter takes the name and leaves the ranking; the next game starts at once (no title)
        if (Ship.continues > 0 && StepCounter >= 10) {
            l.phase = 4;
        }
        return AnsweringGameOverScreens() && frame % 2 ? ButtonEnter : 0;
    default:
        return (frame / 4) % 2 ? ButtonEscape : 0;
    }
}

TEST(ScreensOnTheDataKit, ContinueReadyAndGameOver)
{
    g_loser = Loser{};
    const ProgramRun run = RunProgram(Lose);
    auto count = [&](const std::string& s) { return std::count(run.trace.begin(), run.trace.end(), s); };
    EXPECT_EQ(run.escaped, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console.find("Fatal Error"), std::string::npos) << run.console;
    EXPECT_TRUE(g_loser.continued);
    EXPECT_EQ(count("ContinueScreen"), 1);
    EXPECT_EQ(count("PlaySfx(0)"), 2); // the continue screen's answer and the name entry's Enter
    EXPECT_EQ(count("ReadyCard"), 1);
    EXPECT_EQ(count("PlaySfx(36)"), 1);
    EXPECT_EQ(count("GameOverSequence"), 1);
    EXPECT_EQ(count("PlayMusic(14,1024,1024,0)"), 1);
    EXPECT_GE(count("UnloadBankById"), 12);
    EXPECT_EQ(g_loser.phase, 4);
    EXPECT_EQ(TexturePoolCount(), 0);
}

} // namespace
