// The one seam between the engine and the game modules: the player side
// (ship, shots, pod, orbs, score), the effects (blasts, particles, stars,
// water), the screens (cards, pause menu, HUD, debug tools, front end,
// ending) and the shared enemy behaviours.
//
// The engine calls every one of them through `Modules`, a table of entries.
// Each entry holds the function and the name that the call-order log records
// at the call (so tests of the order keep working whoever fills the entry).
// The table starts with the engine's defaults (engine/modules/
// module_defaults.cpp); a module that is built replaces its entries, either
// in that default table (modules of the engine) or from the game-object
// installer that objects/ runs at start-up (InstallGameObjects). The engine
// never links objects/.
#pragma once

#include <cstdint>

#include "levelrun/call_trace.h"
#include "objects/drawable.h"

struct GameObject;
struct PlayerShot;
struct Pad;
struct ShotSpawn;

template <typename Sig>
struct ModuleEntry;

template <typename R, typename... Args>
struct ModuleEntry<R(Args...)> {
    using Fn = R (*)(Args...);
    const char* traceName; // recorded at each call; nullptr: not logged
    Fn fn;

    R operator()(Args... args) const
    {
        if (traceName) {
            TraceCall(traceName);
        }
        return fn(args...);
    }
};

struct GameModules {
    // ---- ship, shots, score -------------------------------------------------------
    ModuleEntry<void()> syncShownScore;
    ModuleEntry<void(int32_t scrollX)> initPlayer;
    ModuleEntry<void()> updatePlayer;
    ModuleEntry<void()> resetShotPool;
    ModuleEntry<void()> updatePlayerShots;
    // Depths of the shots, then of the ship, pod and orbs, continuing from v.
    ModuleEntry<int32_t(int32_t v)> assignShotDepths;
    ModuleEntry<void(int32_t v)> assignPlayerDepths;
    ModuleEntry<void(GameObject& object, uint32_t score)> awardObjectScore;
    ModuleEntry<void(GameObject& object, uint32_t score)> awardSoakScore;
    ModuleEntry<void(int32_t energy)> addToSoakMeter;
    // Points straight to the score (the stage-clear tally's boss score).
    ModuleEntry<void(uint32_t points, bool sound)> addScore;
    // The one way anything hurts the ship (the debug tools' "Kafutsch"
    // too); true when the hit counted.
    ModuleEntry<bool()> hitPlayer;
    // The shot pass's side of the player's shots.
    ModuleEntry<PlayerShot*(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)> spawnPlayerShot;
    ModuleEntry<void(PlayerShot& shot)> killShot;
    ModuleEntry<void(PlayerShot& head)> killBeamChain;
    ModuleEntry<void(PlayerShot& shot, GameObject& object, uint8_t depthLayer)> schussHitEnemy;
    ModuleEntry<void(PlayerShot& shot, GameObject& object, uint8_t depthLayer)> hypershotHitEnemy;
    ModuleEntry<void(PlayerShot& shot, GameObject& object)> beamHitEnemy;
    // The end states of the trail weapons that the pass installs as a shot's update.
    ModuleEntry<void(PlayerShot& shot)> bounceUpdateEnd;
    ModuleEntry<void(PlayerShot& shot)> xrayUpdateEnd;

    // ---- pod and orbs -----------------------------------------------------------------
    ModuleEntry<void()> initPod;
    ModuleEntry<void()> updatePod;
    ModuleEntry<void(int amount)> addPodSlice; // a negative amount: pod.slice_add
    ModuleEntry<void(Pad& pad, bool upper)> initPad;
    ModuleEntry<void(Pad& pad)> padStep;

    // ---- effects ---------------------------------------------------------------------
    ModuleEntry<void()> initBlastSizes;
    ModuleEntry<void()> clearBlastSizesFlag;
    ModuleEntry<void()> resetBlasts;
    ModuleEntry<void()> updateBlasts;
    ModuleEntry<void()> drawBlastCores;
    ModuleEntry<void()> drawBlasts;
    ModuleEntry<void()> particlesReset;
    ModuleEntry<void()> particlesUpdateAll;
    ModuleEntry<void()> adjustParticleFrames;
    ModuleEntry<void(ParticleEmitter* emitter)> freeEmitterBlocks;
    ModuleEntry<void()> initStars;
    ModuleEntry<void()> moveStars;
    ModuleEntry<void()> drawStars;
    ModuleEntry<void()> resetWaterLine;
    ModuleEntry<void(bool water)> initWaterLevel;
    ModuleEntry<void()> updateWaterLevel;
    ModuleEntry<void()> drawWater;
    ModuleEntry<int32_t()> waterLevel;
    ModuleEntry<void(Drawable& hitter, GameObject& object, int32_t x, int group)> playEnemyHitSfx;

    // ---- cards, pause, HUD ---------------------------------------------------------------
    ModuleEntry<void(int levelIndex)> levelTitleCard;
    ModuleEntry<void(int levelIndex)> readyCard;
    ModuleEntry<void(int32_t frames)> holdFrames;
    ModuleEntry<void()> continueScreen;
    ModuleEntry<void()> stageClearScreen;
    ModuleEntry<void()> gameOverSequence;
    ModuleEntry<int()> pauseMenu; // 1: the dialog chose to quit
    ModuleEntry<void(Drawable& record)> hudDraw;
    ModuleEntry<void(Drawable& record)> hudBackdrop;

    // ---- debug tools -------------------------------------------------------------------
    ModuleEntry<void()> setUpDebugMenu;
    ModuleEntry<void()> copyDebugMenuBack;
    ModuleEntry<void()> devKeysAndDebugMenu;
    ModuleEntry<void()> debugDrawSplines;
    ModuleEntry<void()> drawDebugMenu;

    // ---- front end and ending -----------------------------------------------------------
    ModuleEntry<void(bool firstPass)> frontEnd;
    ModuleEntry<void()> runEnding;
    ModuleEntry<void(char name[4])> nameEntry;
    ModuleEntry<void()> showRanking;
};

// The table the engine calls through.
extern GameModules Modules;

// The engine's defaults: what each entry does before its module is built.
const GameModules& DefaultGameModules();

// Back to the defaults, then the installer of the game objects (if one was
// set) puts in the modules of objects/.
void InstallGameModules();

// The installer that objects/ provides: replaces the entries of its modules
// and registers the object types' handlers. The program sets it at the top
// of main; tests may set their own. nullptr: the defaults only.
using GameObjectsInstaller = void (*)(GameModules& modules);
void SetGameObjectsInstaller(GameObjectsInstaller installer);
