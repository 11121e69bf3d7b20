/*
 * Returns the game's globals to their start values, through the modules' own resets and by plain
 * assignment for the level run's variables. Order counts where one step builds on another: the
 * type table is filled before the modules register their handlers, and the tweak groups are
 * registered before their defaults are set. The music and effect resets change variables only, so
 * a sounding channel plays on.
 */
#include "startup/game_state.h"

#include "banks/sprite_bank.h"
#include "debug/debug_menu.h"
#include "effects/effects.h"
#include "frontend/front_end.h"
#include "input/input_recording.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/level_run.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "save/options.h"
#include "score/highscores.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"

void ResetGameState()
{
    SetCallTraceSink(nullptr);
    SetStepObserver(nullptr);
    FillObjectTypeTable();
    SetPrepareObjectTypesHook(nullptr);
    InstallGameModules();
    FreeAllBankResources();
    ResetBankSlots();
    // Every tuning variable at its built-in default, as after a load that
    // finds no files.
    static const bool registered = (RegisterEngineTweakGroups(), true);
    (void)registered;
    // The static above registers the groups once per process, while the defaults are set again on
    // every call.
    for (int f = 0; f < TweakFileCount; ++f) {
        SetTweakDefaults(TweakFileRoot(f));
    }
    SetDefaultOptions(GameOptions);
    HighscoresReset();
    ResetMusicState();
    ResetSfxState();
    InputRecordMode = InputModeOff;
    DebugMenu = DebugMenuState{};
    ResetPlayerRecords();
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    ResetObjects(Objects);
    ResetEffectsState();
    ActiveLevel = Level{};
    LevelIndex = 0;
    CurrentLoop = 0;
    CurrentSection = -1;
    StageEndState = 0;
    FadeLevel = 0;
    PauseFade = 0;
    PauseActive = 0;
    PauseState = 0;
    EndOfRunRequest = 0;
    StepCounter = 0;
    LevelFrameCounter = 0;
    Darkness = 0;
    DarknessZone = 0;
    for (int32_t& b : BgOffset) {
        b = 0;
    }
    BossPresent = 0;
    BossDefeated = 0;
    BossScrollStop = 0;
    BossMusicRunning = 0;
    BossMusicFrames = 0;
    BossTimedOut = 0;
    // Outside the reserved slots 0..4, so it stands for no slot.
    BossSfxSlot = 255;
    ResetFrontEndState();
}
