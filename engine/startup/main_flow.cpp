/*
 * Takes the program from start to exit. ZarnMain enters the program folder and then runs
 * RunStaticInitialisers, StartUp, RunOuterLoop and ExitSequence in that order, each relying on
 * what the earlier ones set up. RunOuterLoop alternates between the front end and a game, and
 * turns each level's result into the next level and checkpoint. A failed write of the save file
 * does not stop play; g_saveWriteFailed keeps it until ExitSequence makes it part of the exit
 * status.
 */
#include "startup/main_flow.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Exception.h"
#include "MemoryRoutines.h"
#include "ProcessPriority.h"
#include "banks/sprite_bank.h"
#include "fatal.h"
#include "String.h"
#include "vantrel_qvd.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "startup/save_data_overwrite_tweak.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_set.h"
#include "input/input_recording.h"
#include "save/options.h"
#include "save/save_file.h"
#include "score/highscores.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "levelrun/level_run.h"
#include "level/enemy_list.h"
#include "objects/objects.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"

uint32_t AltPalette[128];
MemoryRoutines GameMemoryRoutines;
const QVD_Screen* ScreenHandle = nullptr;
QVD_Font* MenuFont = nullptr;

namespace {

// Null means the normal PlayLevel; likewise a null g_soundInit means InitSound.
PlayLevelFn g_playLevel = nullptr;
void (*g_soundInit)() = nullptr;

// A save file that could not be written is reported at once; the game
// goes on, and the program's exit status tells of it.
bool g_saveWriteFailed = false;

void SaveGame()
{
    TraceCall("WriteSaveFile");
    if (!WriteSaveFile(GameOptions)) {
        std::printf("Cannot write the save file %s\n", kSaveFileName);
        std::fflush(stdout);
        g_saveWriteFailed = true;
    }
}

// Writes what is left of the input recording; false (and a console line)
// when it cannot be written.
bool FlushRecordingAtExit()
{
    if (FlushInputRecording()) {
        return true;
    }
    std::printf("Cannot write the input recording %s\n", InputRecordingPath().c_str());
    std::fflush(stdout);
    return false;
}
bool g_firstPass = true;
bool g_particlesAdjusted = false;

void CallPlayLevel(LevelSession& s) { (g_playLevel ? g_playLevel : PlayLevel)(s); }

// "standard", "standard2", "explosions", "player", "pod", then "submenu",
// "continue", "stageclear", "highscore_font".
constexpr int32_t kPermanentBanks[9] = {0, 1, 2, 3, 4, 5, 15, 56, 6};
// Paired with the banks by position: bank 5 goes to slot 7, 15 to 8, 56 to 9 and 6 to 10. Slots 5
// and 6 are not filled here.
constexpr int kPermanentSlots[9] = {0, 1, 2, 3, 4, 7, 8, 9, 10};

void AfterSixthLevel()
{
    TraceCall("AfterSixthLevel");
    Options& o = GameOptions;
    // Only finishing the highest unlocked loop opens another, up to 3. With loopsUnlocked at 1,
    // finishing loop 0 changes nothing and finishing loop 1 makes it 2.
    if (CurrentLoop == o.loopsUnlocked && o.loopsUnlocked < 3) {
        ++o.loopsUnlocked;
    }
    Modules.runEnding();
    // Loop 0 gives "1-E". There is room for one digit, so CurrentLoop must stay below 9.
    const char stage[4] = {static_cast<char>('1' + CurrentLoop), '-', 'E', 0};
    CheckScoreAndEnterName(stage);
    Modules.showRanking();
    // Comes after the unlocking above, so that the new loop reaches the file.
    SaveGame();
}

} // namespace

void SetPlayLevelFn(PlayLevelFn fn) { g_playLevel = fn; }

void SetSoundInitFn(void (*fn)()) { g_soundInit = fn; }


// Lets the next pass of RunOuterLoop adjust the particle frames again.
void ResetOncePerRunFlags()
{
    g_particlesAdjusted = false;
    Modules.clearBlastSizesFlag();
}

// Expects 128 colours of three bytes: red, green, blue. A missing or short file is fatal; bytes
// after the first 384 are ignored.
void LoadAltPalette(const char* name)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f) {
        Fatal(6, 0);
    }
    uint8_t rgb[384] = {};
    const size_t got = std::fread(rgb, 1, sizeof rgb, f);
    std::fclose(f);
    if (got != sizeof rgb) {
        Fatal(6, 1);
    }
    for (int i = 0; i < 128; ++i) {
        // The bytes 0x10, 0x20, 0x30 become the opaque colour 0xFF102030.
        AltPalette[i] = 0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    // Entry 115 keeps its colour but gets alpha 0, the only transparent one in the palette.
    AltPalette[115] &= 0x00FFFFFFu;
}

// The type table must be filled before the modules register handlers in it, and the tweak groups
// must be known before StartUp loads values into them.
void RunStaticInitialisers()
{
    InitFrameTimer();
    FillObjectTypeTable();
    TraceCall("FillObjectTypeTable");
    // The game-object modules put their entries into the module table and
    // register their types' handlers.
    InstallGameModules();
    RegisterEngineTweakGroups();
}

// Several steps depend on earlier ones. The library and video mode come before the font and the
// banks, ResetBankSlots comes before the permanent banks because it empties the slots, and the
// tweaks are loaded before the save file because reading it takes num_loops from them.
void StartUp()
{
    g_saveWriteFailed = false;
    TraceCall("InitMemoryRoutines");
    InitMemoryRoutines(GameMemoryRoutines);
    TraceCall("SetProcessPriority");
    SetProcessPriority(2);
    TraceCall("QVD_Init");
    QVD_Init();
    TraceCall("QVD_SetVideoMode");
    ScreenHandle = QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
    TraceCall("InitSound");
    (g_soundInit ? g_soundInit : InitSound)();
    TraceCall("SetMusicSilent");
    ResetMusicState();
    TraceCall("LoadEnemyLists");
    LoadEnemyLists();
    TraceCall("LoadAltPalette");
    LoadAltPalette("level2_alt_pal");
    // The sfx and mus tweak tables carry the effect and track names as
    // their entry names (sound module), so there is nothing to name here.
    ReloadTweaks(0);
    Modules.setUpDebugMenu();
    Modules.resetWaterLine();
    TraceCall("ResetBankSlots");
    ResetBankSlots(); // slots and pools empty
    TraceCall("QVD_CreateFont");
    MenuFont = QVD_CreateFont(String("arial.ttf"), 22, 0, static_cast<QVD_FONT_LOAD_MODE>(8));
    for (int i = 0; i < 9; ++i) {
        TraceCall("LoadGraphicsBank");
        LoadGraphicsBank(kPermanentSlots[i], kPermanentBanks[i], i < 5 ? 0 : 1);
    }
    ResetOncePerRunFlags();
    TraceCall("InitInputRecording");
    {
        // The working folder is the program folder already (made so first
        // thing in ZarnMain); the recording goes there.
        std::error_code ec;
        InitInputRecordingAt(std::filesystem::current_path(ec).string(), CurrentUtcTime());
    }
    // The score table reset, the option defaults, the save file, then
    // save_data_overwrite.num_loops.
    TraceCall("ReadSaveFile");
    ReadSaveFileAt(kSaveFileName, GameOptions, Highscores, SaveDataOverwriteTweak.num_loops);
    CurrentLoop = 0;
    g_firstPass = true;
}

// Takes its values from the tweaks, so they must be loaded first. RunOuterLoop calls it for a new
// game and a restart but not after a cleared level, so score, weapons and lives carry over to the
// next one.
void NewGameSetUp(int& nextLevel, uint32_t& nextCheckpoint)
{
    TraceCall("NewGameSetUp");
    nextLevel = LevelTweak.start_level;
    nextCheckpoint = static_cast<uint32_t>(LevelTweak.start_checkpoint);
    Player& p = Ship;
    p.speedIndex = 1;
    SetScoreDigitsValue(p.score, 0);
    SetScoreDigitsValue(p.shownScore, 0);
    p.upperPadOwned = p.lowerPadOwned = 0;
    p.mainWeapon = 0;
    p.podLevel = 0;
    p.secondaryWeapon = 0;
    p.secondaryLevel = 0;
    p.lives = static_cast<int8_t>(PlayerTweak.start_lives);
    p.continues = static_cast<uint8_t>(PlayerTweak.start_continues);
}

void CheckScoreAndEnterName(const char* stage)
{
    if (HighscoreQualifies(Ship.score)) {
        // Zero-filled, so a name of up to three letters is always terminated.
        char name[4] = {};
        Modules.nameEntry(name);
        TraceCall("HighscoreInsert");
        HighscoreInsert(name, stage, Ship.score);
    }
}

// Returns only when a level reports LevelQuitProgram; going back to the title starts another pass
// instead.
void RunOuterLoop()
{
    for (;;) {
        // Front end
        if (GameTweak.show_title) {
            Modules.frontEnd(g_firstPass);
            SaveGame();
        }
        // Loaded after the front end and before NewGameSetUp, which reads the start level, lives
        // and continues from the set for CurrentLoop.
        ReloadTweaks(CurrentLoop);
        g_firstPass = false;
        int nextLevel = 0;
        uint32_t nextCheckpoint = 0;
        NewGameSetUp(nextLevel, nextCheckpoint);
        // Done for the first game only, until ResetOncePerRunFlags clears the flag.
        if (!g_particlesAdjusted) {
            Modules.adjustParticleFrames();
            g_particlesAdjusted = true;
        }
        Modules.initBlastSizes();
        // Level loop
        bool toTitle = false;
        while (!toTitle) {
            LevelSession session;
            session.checkpoint = nextCheckpoint;
            // Only the session's level is held to 0..5. A start_level of 9 plays level 5, and
            // clearing it leads straight to the ending because nextLevel is then 10.
            session.level = static_cast<uint8_t>(nextLevel > 5 ? 5 : (nextLevel < 0 ? 0 : nextLevel));
            CallPlayLevel(session);
            switch (session.result) {
            case LevelCleared:
                ++nextLevel;
                nextCheckpoint = 0;
                if (nextLevel >= 6) {
                    AfterSixthLevel();
                    toTitle = true;
                }
                break;
            case LevelRestart:
                // A restart is a new game without the front end: tweaks and enemy lists are loaded
                // afresh, then the player is set up from them.
                ReloadTweaks(CurrentLoop);
                TraceCall("LoadEnemyLists");
                LoadEnemyLists();
                NewGameSetUp(nextLevel, nextCheckpoint);
                break;
            case LevelGameOver:
                SaveGame();
                toTitle = true;
                break;
            case LevelQuitProgram:
                return;
            case LevelJump:
                // The session also carries results: for a jump the level run leaves the target
                // level and checkpoint in it.
                nextLevel = session.level;
                nextCheckpoint = session.checkpoint;
                break;
            case LevelBackToTitle:
                toTitle = true;
                break;
            default:
                break; // the same level and checkpoint again
            }
        }
    }
}

void ReloadTweaks(int loop)
{
    TraceCall("LoadTweakSet");
    LoadTweakSet(loop);
}

// Bank resources are freed while the library still runs. The results are kept in separate
// variables rather than one chained condition, so that a failed write of the tweaks does not keep
// the recording from being written.
bool ExitSequence()
{
    TraceCall("FreePoolTextures");
    FreeAllBankResources();
    Modules.copyDebugMenuBack();
    TraceCall("SaveTweakSets");
    const bool saved = SaveTweakSets(); // every write is tried; failures are reported
    const bool recorded = FlushRecordingAtExit();
    TraceCall("QVD_Quit");
    QVD_Quit();
    const bool saveFileWritten = !g_saveWriteFailed;
    g_saveWriteFailed = false;
    return saved && recorded && saveFileWritten;
}

int ZarnMain(const std::string& programFolder)
{
    std::error_code ec;
    // Must come first, because the palette and the effects are opened by relative paths.
    std::filesystem::current_path(programFolder, ec);
    if (ec) {
        std::fprintf(stderr, "Cannot enter the program folder %s\n", programFolder.c_str());
        return 1;
    }
    try {
        RunStaticInitialisers();
        StartUp();
        RunOuterLoop();
        // The status is 0 only when the tweak sets, the recording and every save file write
        // succeeded.
        return ExitSequence() ? 0 : 1;
    } catch (const Exception& e) {
        char line[768];
        FormatException(e, line, sizeof line);
        std::fprintf(stderr, "\nUncaught exception\n------------------\n%s\n", line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nUncaught exception\n------------------\n%s\n", e.what());
    } catch (const FatalError& e) {
        throw; // a test's fatal-error handler: let the test see it
    } catch (...) {
        std::fprintf(stderr, "\nUncaught exception\n------------------\n(unknown)\n");
    }
    // Reached after a reported exception. The tweak sets are not saved on this path, and the
    // status is 1 whether or not the recording could be written.
    std::fflush(stderr);
    FlushRecordingAtExit(); // keep the recording of the run that failed
    TraceCall("QVD_Quit");
    QVD_Quit();
    g_saveWriteFailed = false;
    return 1;
}
