#include <cstring>
#include <cstdio>
#include "objects/object_type_ids.h"
#include "banks/bank_ids.h"
#include <filesystem>
#include <utility>

#include "Exception.h"
#include "input/input_recording.h"
#include "input/input_script.h"
#include "debug/debug_tweak.h"
#include "tweak/tweak_set.h"
#include "save/save_file.h"
#include "score/highscores.h"
#include "enemy_list_writer.h"
#include "level/scroll.h"
#include "level_run_fixture.h"
#include "level_writer.h"
#include "startup/main_flow.h"
#include "test_support.h"

namespace {

struct PlayCall {
    int level;
    uint32_t checkpoint;
};

std::vector<PlayCall> g_calls;
std::vector<LevelSession> g_results; // what each call returns (result, and level/checkpoint for jumps)
size_t g_next = 0;

void ScriptedPlayLevel(LevelSession& s)
{
    TraceCall("PlayLevel");
    g_calls.push_back({s.level, s.checkpoint});
    LevelSession r = g_next < g_results.size() ? g_results[g_next] : LevelSession{LevelQuitProgram, 0, 0};
    ++g_next;
    s.result = r.result;
    if (r.result == LevelJump) {
        s.level = r.level;
        s.checkpoint = r.checkpoint;
    }
    AddScoreDigits(Ship.score, MakeScoreDigits(100)); // a score that qualifies for the table
}

LevelSession Result(uint32_t r, uint8_t level = 0, uint32_t checkpoint = 0) { return LevelSession{r, checkpoint, level}; }

class MainFlowTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        g_calls.clear();
        g_results.clear();
        g_next = 0;
        SetPlayLevelFn(ScriptedPlayLevel);
        // The screens are the front end's (tested there): here they only
        // leave their names in the call log, and the name entry gives "AAA".
        Modules.frontEnd.fn = [](bool) {};
        Modules.runEnding.fn = [] {};
        Modules.nameEntry.fn = [](char name[4]) { std::memcpy(name, "AAA", 4); };
        Modules.showRanking.fn = [] {};
        SetSoundInitFn([] {}); // no sound device and no effect files here
        ResetOncePerRunFlags();
        SetCallTraceSink(&trace_);
        old_ = std::filesystem::current_path();
        // The program folder, with its parent holding the tweak tree.
        prog_ = dir_.path() / "prog";
        std::filesystem::create_directories(prog_);
        std::filesystem::current_path(prog_); // the save file lands here
        // Start-up loads the permanent banks from the program folder; a
        // level run loads its own.
        FreeAllBankResources();
        ResetBankSlots();
        for (int32_t id : {BankId::standard, BankId::standard2, BankId::explosions, BankId::player, BankId::pod,
                           BankId::submenu, BankId::continue_, BankId::stageclear, BankId::highscore_font}) {
            spine_banks::WriteBankFile(prog_, id);
        }
        spine_banks::WriteLevelBankFiles(prog_, 0);
        spine_banks::WriteLevelBankFiles(prog_, 1);
        // The menu font start-up creates: a free font under the game's name.
        std::filesystem::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                   prog_ / "arial.ttf");
        // The outer loop looks up the particle and blast animations in the
        // permanent "standard" and "explosions", which start-up loaded.
        spine_banks::LoadFixtureBank(0, BankId::standard, 1);
        spine_banks::LoadFixtureBank(2, BankId::explosions, 1);
        SetTweakWorkFolder(prog_);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_);
        SetTweakWorkFolder({});
        SetSoundInitFn(nullptr);
        SetPlayLevelFn(nullptr);
        SpineTest::TearDown();
    }
    void RunFlow(std::vector<LevelSession> results)
    {
        g_results = std::move(results);
        RunOuterLoop();
    }
    // Writes the tuning variables as they are now into the tweak files of
    // loop 0, so that the flow's loads read them back.
    static void WriteTweakFilesFromMemory()
    {
        for (int f = 0; f < TweakFileCount; ++f) {
            ASSERT_TRUE(SaveTweakFile(TweakFileName(f, 0).c_str(), TweakFileRoot(f)));
        }
    }
    int Count(const std::string& n) const { return static_cast<int>(std::count(trace_.begin(), trace_.end(), n)); }
    std::vector<int> Levels() const
    {
        std::vector<int> v;
        for (const PlayCall& c : g_calls) {
            v.push_back(c.level);
        }
        return v;
    }
    std::vector<std::string> trace_;
    testing_support::TempDir dir_;
    std::filesystem::path prog_;
    std::filesystem::path old_;
};

TEST_F(MainFlowTest, WithoutTitleStraightIntoTheStartLevel)
{
    LevelTweak.start_level = 2;
    LevelTweak.start_checkpoint = 3;
    WriteTweakFilesFromMemory();
    LevelTweak.start_level = 0; // the flow loads the files first
    RunFlow({Result(LevelQuitProgram)});
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].level, 2);
    EXPECT_EQ(g_calls[0].checkpoint, 3u);
    EXPECT_EQ(Count("FrontEnd"), 0);
    EXPECT_EQ(Count("WriteSaveFile"), 0);
}

TEST_F(MainFlowTest, TitlePassWritesTheSaveFile)
{
    GameTweak.show_title = 1;
    RunFlow({Result(LevelQuitProgram)});
    const std::vector<std::string> expected = {"FrontEnd", "WriteSaveFile", "LoadTweakSet", "NewGameSetUp",
                                               "AdjustParticleFrames", "InitBlastSizes", "PlayLevel"};
    EXPECT_EQ(trace_, expected);
}

TEST_F(MainFlowTest, SixLevelsLeadToTheEnding)
{
    RunFlow({Result(LevelCleared), Result(LevelCleared), Result(LevelCleared), Result(LevelCleared),
             Result(LevelCleared), Result(LevelCleared), Result(LevelQuitProgram)});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    const auto it = std::find(trace_.begin(), trace_.end(), "AfterSixthLevel");
    ASSERT_NE(it, trace_.end());
    const std::vector<std::string> after(it + 1, it + 6);
    EXPECT_EQ(after, (std::vector<std::string>{"RunEnding", "NameEntry", "HighscoreInsert", "ShowRanking", "WriteSaveFile"}));
    EXPECT_EQ(GameOptions.loopsUnlocked, 1); // loop 0 was the highest unlocked
    EXPECT_EQ(Count("AdjustParticleFrames"), 1);  // once per run
    EXPECT_EQ(Count("InitBlastSizes"), 2);        // every title pass
}

TEST_F(MainFlowTest, LoopUnlockOnlyFromTheHighestAndAtMostThree)
{
    struct Case {
        uint8_t loop, unlocked, after;
    } cases[] = {{0, 0, 1}, {0, 2, 2}, {2, 2, 3}, {3, 3, 3}};
    for (const Case& c : cases) {
        g_calls.clear();
        g_next = 0;
        CurrentLoop = c.loop;
        GameOptions.loopsUnlocked = c.unlocked;
        RunFlow({Result(LevelJump, 5), Result(LevelCleared), Result(LevelQuitProgram)});
        EXPECT_EQ(GameOptions.loopsUnlocked, c.after) << int(c.loop) << " " << int(c.unlocked);
    }
}

TEST_F(MainFlowTest, AfterTheSixthLevelTheTableTakesEqualScoresWithTheLoopAndE)
{
    // Six runs of 100 points each: the ship ends with 600.
    struct Case {
        uint32_t fifth;
        bool entered;
    } cases[] = {{600, true}, {601, false}, {599, true}};
    for (const Case& c : cases) {
        g_calls.clear();
        g_next = 0;
        trace_.clear();
        HighscoresReset();
        for (int i = 0; i < kHighscoreEntries; ++i) {
            HighscoreInsert("OLD", "1-1", MakeScoreDigits(c.fifth + 1000u * uint32_t(4 - i)));
        }
        CurrentLoop = 1;
        RunFlow({Result(LevelCleared), Result(LevelCleared), Result(LevelCleared), Result(LevelCleared),
                 Result(LevelCleared), Result(LevelCleared), Result(LevelQuitProgram)});
        EXPECT_EQ(Count("NameEntry"), c.entered ? 1 : 0) << c.fifth;
        EXPECT_EQ(Count("ShowRanking"), 1) << c.fifth;
        // An equal score goes in above the old entry, which drops out.
        EXPECT_STREQ(Highscores.name[4], c.entered ? "AAA" : "OLD") << c.fifth;
        EXPECT_STREQ(Highscores.stage[4], c.entered ? "2-E" : "1-1") << c.fifth;
        EXPECT_EQ(GetScoreDigitsValue(Highscores.score[4]), c.entered ? 600 : int(c.fifth)) << c.fifth;
    }
}

TEST_F(MainFlowTest, GameOverSavesAndBackToTitleDoesNot)
{
    RunFlow({Result(LevelGameOver), Result(LevelBackToTitle), Result(LevelQuitProgram)});
    EXPECT_EQ(Count("WriteSaveFile"), 1);
    EXPECT_EQ(Count("LoadTweakSet"), 3); // one per title pass
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0}));
}

TEST_F(MainFlowTest, JumpAboveFivePlaysTheSixthAndClearingItEnds)
{
    RunFlow({Result(LevelJump, 8, 2), Result(LevelCleared), Result(LevelQuitProgram)});
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[1].level, 5);
    EXPECT_EQ(g_calls[1].checkpoint, 2u);
    EXPECT_EQ(Count("AfterSixthLevel"), 1);
    EXPECT_EQ(g_calls[2].level, 0); // a new game after the title pass
}

TEST_F(MainFlowTest, RestartStartsANewGameWithFreshTuning)
{
    PlayerTweak.start_lives = 7;
    WriteTweakFilesFromMemory();
    RunFlow({Result(LevelCleared), Result(LevelRestart), Result(LevelQuitProgram)});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Count("LoadEnemyLists"), 1);
    EXPECT_EQ(Count("NewGameSetUp"), 2);
    EXPECT_EQ(Count("LoadTweakSet"), 2);
    EXPECT_EQ(Ship.lives, 7);
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 100); // zeroed by the restart, then one more run
}

TEST_F(MainFlowTest, UnknownResultRunsTheSameLevelAgain)
{
    RunFlow({Result(LevelJump, 3, 4), Result(9), Result(LevelQuitProgram)});
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[2].level, 3);
    EXPECT_EQ(g_calls[2].checkpoint, 4u);
}

TEST_F(MainFlowTest, ExitSequenceOrder)
{
    ExitSequence();
    EXPECT_EQ(trace_, (std::vector<std::string>{"FreePoolTextures", "CopyDebugMenuBack", "SaveTweakSets", "QVD_Quit"}));
}

class StartUpTest : public MainFlowTest {
protected:
    void WritePalette(size_t bytes)
    {
        std::vector<uint8_t> p(bytes);
        for (size_t i = 0; i < bytes; ++i) {
            p[i] = static_cast<uint8_t>(i * 7);
        }
        testing_support::WriteFile(prog_ / "level2_alt_pal", p);
    }
};

TEST_F(StartUpTest, StepsInOrder)
{
    WritePalette(384);
    StartUp();
    const std::vector<std::string> expected = {
        "InitMemoryRoutines", "SetProcessPriority", "QVD_Init", "QVD_SetVideoMode", "InitSound", "SetMusicSilent",
        "LoadEnemyLists", "LoadAltPalette", "LoadTweakSet", "SetUpDebugMenu",
        "ResetWaterLine", "ResetBankSlots", "QVD_CreateFont", "LoadGraphicsBank",
        "LoadGraphicsBank", "LoadGraphicsBank", "LoadGraphicsBank", "LoadGraphicsBank", "LoadGraphicsBank",
        "LoadGraphicsBank", "LoadGraphicsBank", "LoadGraphicsBank", "ClearBlastSizesFlag", "InitInputRecording",
        "ReadSaveFile"};
    EXPECT_EQ(trace_, expected);
    EXPECT_EQ(CurrentLoop, 0);
    EXPECT_EQ(GameOptions.sfxVolume, 3);
    EXPECT_EQ(GameOptions.musicVolume, 3);
    EXPECT_NE(ScreenHandle, nullptr);
    EXPECT_NE(MenuFont, nullptr);
}

void InstallTestObjects(GameModules&) { RegisterTypeHandlers(ObjType::Star, nullptr, DoNothing, nullptr, nullptr); }

TEST_F(StartUpTest, StaticInitialisersComeFirst)
{
    SetGameObjectsInstaller(InstallTestObjects);
    RunStaticInitialisers();
    SetGameObjectsInstaller(nullptr);
    EXPECT_EQ(trace_, (std::vector<std::string>{"InitFrameTimer", "FillObjectTypeTable"}));
    EXPECT_STREQ(ObjectTypeTable[ObjType::MineBullet_B6].name, "MineBullet_B6");
    EXPECT_EQ(ObjectTypeTable[ObjType::Star].update, &DoNothing); // registered after the fill
}

TEST_F(StartUpTest, AltPaletteValuesAndEntry115)
{
    WritePalette(384);
    LoadAltPalette("level2_alt_pal");
    EXPECT_EQ(AltPalette[0], 0xFF000000u | (0u << 16) | (7u << 8) | 14u);
    EXPECT_EQ(AltPalette[1], 0xFF000000u | (21u << 16) | (28u << 8) | 35u);
    EXPECT_EQ(AltPalette[115] >> 24, 0u);
    EXPECT_EQ(AltPalette[115] & 0xFFFFFF, (uint32_t(uint8_t(345 * 7)) << 16) | (uint32_t(uint8_t(346 * 7)) << 8) | uint8_t(347 * 7));
    EXPECT_EQ(AltPalette[116] >> 24, 0xFFu);
}

TEST_F(StartUpTest, MissingOrShortPaletteIsFatal6)
{
    EXPECT_FATAL(LoadAltPalette("level2_alt_pal"), 6, 0);
    WritePalette(383);
    EXPECT_FATAL(LoadAltPalette("level2_alt_pal"), 6, 1);
}

TEST_F(StartUpTest, NumLoopsOverridesTheSavedUnlockUnlessFour)
{
    WritePalette(384);
    struct Case {
        uint8_t numLoops, expected;
    } cases[] = {{4, 0}, {0, 0}, {2, 2}, {3, 3}};
    for (const Case& c : cases) {
        SaveDataOverwriteTweak.num_loops = c.numLoops;
        WriteTweakFilesFromMemory();
        StartUp();
        EXPECT_EQ(GameOptions.loopsUnlocked, c.expected) << int(c.numLoops);
    }
}

TEST_F(StartUpTest, DebugSwitchesComeFromTheTweakFileAndGoBackAtExit)
{
    WritePalette(384);
    DebugTweak.stop_enemies = 1;
    WriteTweakFilesFromMemory();
    DebugTweak.stop_enemies = 0;
    StartUp();
    EXPECT_TRUE(DebugStopEnemies());
    DebugMenu.stopEnemies = false; // switched off in the menu
    EXPECT_TRUE(ExitSequence());
    EXPECT_EQ(DebugTweak.stop_enemies, 0);
    LoadTweakSet(0); // the rewritten file holds the menu's value
    EXPECT_EQ(DebugTweak.stop_enemies, 0);
}

TEST_F(StartUpTest, SaveFileWrittenOnGameOverIsReadAtTheNextStart)
{
    WritePalette(384);
    GameOptions.loopsUnlocked = 2;
    GameOptions.musicVolume = 1;
    RunFlow({Result(LevelGameOver), Result(LevelQuitProgram)});
    ASSERT_TRUE(std::filesystem::exists(prog_ / "zarn_savefile"));
    EXPECT_EQ(std::filesystem::file_size(prog_ / "zarn_savefile"), 256u);
    SetDefaultOptions(GameOptions);
    HighscoresReset();
    StartUp();
    EXPECT_EQ(GameOptions.loopsUnlocked, 2);
    EXPECT_EQ(GameOptions.musicVolume, 1);
}

TEST_F(StartUpTest, QuitAndBackToTitleWriteNoSaveFile)
{
    RunFlow({Result(LevelBackToTitle), Result(LevelQuitProgram)});
    EXPECT_FALSE(std::filesystem::exists(prog_ / "zarn_savefile"));
}

TEST_F(StartUpTest, WholeProgramQuitsWithZero)
{
    WritePalette(384);
    g_results = {Result(LevelQuitProgram)};
    const int rc = ZarnMain(prog_.string());
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(prog_));
    // The tweak files were written back beside the program folder.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "tweak" / "tweak.txt"));
    ASSERT_GE(trace_.size(), 2u);
    EXPECT_EQ(trace_[0], "InitFrameTimer");
    EXPECT_EQ(trace_.back(), "QVD_Quit");
}

TEST_F(StartUpTest, UncaughtExceptionIsReportedAndTheLibraryShutDown)
{
    WritePalette(384);
    SetPlayLevelFn([](LevelSession&) { throw FileIOException("cannot open level1.lvl"); });
    const int rc = ZarnMain(prog_.string());
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(trace_.back(), "QVD_Quit");
    EXPECT_EQ(Count("SaveTweakSets"), 0);
}

} // namespace

namespace {

uint32_t TenFramesThenEscape(uint32_t frame) { return frame < 10 ? 0u : static_cast<uint32_t>(ButtonEscape); }

TEST_F(StartUpTest, ProgramEntersALevelStepsItAndQuitsOnEscape)
{
    WritePalette(384);
    // Level 1: its file in the program folder, its enemy-list text beside
    // the folder (converted by the start-up).
    ASSERT_TRUE(zarn_writers::WriteLevelFile((prog_ / "level1.lvl").string(), zarn_writers::LevelFileSpec(4000)));
    zarn_writers::EnemyListSpec list;
    list.sections.resize(1);
    zarn_writers::PlacementBlock checkpoints;
    checkpoints.type = "Star";
    checkpoints.placements.resize(2);
    checkpoints.placements[0].x = 1500;
    checkpoints.placements[0].y = 200;
    checkpoints.placements[1].x = 900;
    checkpoints.placements[1].y = 210;
    list.sections[0].blocks.push_back(checkpoints);
    ASSERT_TRUE(zarn_writers::WriteEnemyListText((dir_ / "level1.txt").string(), list));
    SetPlayLevelFn(nullptr); // the real level run
    FakeClock clock;
    SetFrameClock(&clock);
    SetInputScript(TenFramesThenEscape);
    const int rc = ZarnMain(prog_.string());
    SetInputScript(nullptr);
    SetFrameClock(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(StepCounter, 11);
    EXPECT_EQ(Count("PlayLevel"), 1);
    // The run played the converted list: sorted by x, and the scroll moved.
    EXPECT_TRUE(std::filesystem::exists(prog_ / "level1.enl"));
    EXPECT_EQ(ActiveLevel.placements[0].type, 3);
    EXPECT_EQ(ActiveLevel.placements[0].triggerX, 900);
    EXPECT_EQ(ActiveLevel.placements[1].triggerX, 1500);
    EXPECT_EQ(ActiveLevel.placements[2].type, 0);
    EXPECT_EQ(CheckpointX(2), 1500);
    EXPECT_EQ(ActiveLevel.length, 4000);
    EXPECT_EQ(ActiveLevel.scrollXFine, 11 * 1408);
    EXPECT_EQ(Count("WriteSaveFile"), 0); // quitting writes no save file
    EXPECT_TRUE(std::filesystem::exists(dir_ / "tweak" / "tweak.txt"));
    // The recording: one record at the level start and one per logic step.
    const std::filesystem::path rec = prog_ / "inputrec";
    ASSERT_TRUE(std::filesystem::is_directory(rec));
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(rec)) {
        files.push_back(e.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(files[0]), 12u * 4u);
    InputRecordMode = InputModeOff;
}

} // namespace

namespace {

// A write at exit that fails is reported on the console and gives a
// non-zero status; the other writes and the library's shutdown still
// happen. The tests run as root, so a folder without write permission
// would not stop a write: a file where the folder should be, or a folder
// where the file should be, does.
TEST_F(StartUpTest, RecordingThatCannotBeWrittenAtExitIsReported)
{
    InitInputRecordingAt(prog_.string(), {2026, 3, 7, 9, 5, 1});
    uint32_t record = 0;
    for (uint32_t m : {1u, 2u, 3u}) {
        ExchangeInputRecord(m, &record);
    }
    const std::filesystem::path blocker = InputRecordingPath(); // a folder where the file goes
    EXPECT_EQ(blocker, prog_ / "inputrec" / "inputrec(2026.3.7 9.5.1)");
    std::filesystem::create_directory(blocker);
    testing::internal::CaptureStdout();
    const bool ok = ExitSequence();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("Cannot write the input recording " + blocker.string() + "\n"), std::string::npos) << out;
    EXPECT_EQ(trace_, (std::vector<std::string>{"FreePoolTextures", "CopyDebugMenuBack", "SaveTweakSets", "QVD_Quit"}));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "tweak" / "tweak.txt")); // the tweak files were still written
    // The records are still pending: with the folder back they are written.
    std::filesystem::remove(blocker);
    EXPECT_TRUE(ExitSequence());
    EXPECT_EQ(std::filesystem::file_size(InputRecordingPath()), 12u);
    InputRecordMode = InputModeOff;
}

TEST_F(StartUpTest, SaveFileThatCannotBeReplacedIsReportedAndFailsTheExit)
{
    WritePalette(384);
    std::filesystem::create_directory(prog_ / "zarn_savefile"); // cannot be renamed over
    g_results = {Result(LevelGameOver), Result(LevelQuitProgram)};
    testing::internal::CaptureStdout();
    const int rc = ZarnMain(prog_.string());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Cannot write the save file zarn_savefile\n"), std::string::npos) << out;
    EXPECT_EQ(Count("WriteSaveFile"), 1);
    EXPECT_EQ(Count("SaveTweakSets"), 1); // the exit went on
    EXPECT_EQ(trace_.back(), "QVD_Quit");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "tweak" / "tweak.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(prog_ / "zarn_savefile"));
    // The next run starts afresh: its own exit is clean.
    std::filesystem::remove(prog_ / "zarn_savefile");
    trace_.clear();
    g_next = 0;
    g_results = {Result(LevelQuitProgram)};
    EXPECT_EQ(ZarnMain(prog_.string()), 0);
    InputRecordMode = InputModeOff;
}

} // namespace
