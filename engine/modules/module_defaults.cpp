// The engine's defaults for the entries of the module table: the engine's
// own modules where they are built (the effects), and plainly named
// stand-ins for the modules that are not built yet. Each does nothing, or
// the least its caller needs (a ship that sits 100 px into the view, shots
// that hit once and vanish, scores added as they come). The call-order log
// is written at the engine's call sites, not here.
#include <cstring>

#include "debug/debug_menu.h"
#include "debug/debug_tweak.h"
#include "effects/effects.h"
#include "ending/ending.h"
#include "frontend/front_end.h"
#include "level/level.h"
#include "levelrun/player_tweak.h"
#include "modules/game_modules.h"
#include "objects/game_object.h"
#include "objects/player_records.h"
#include "sound/music.h"

namespace {

// ---- ship, shots, score --------------------------------------------------------

void SyncShownScore_Stub()
{
    Ship.shownScore = Ship.score;
    Ship.starBonus = 0;
}
void InitPlayer_Stub(int32_t scrollX)
{
    Ship.x = (scrollX + 100) * 512;
    Ship.dyingCounter = 0;
}
void UpdatePlayer_Stub() { Ship.x = (ActiveLevel.scrollX + 100) * 512; }
void ResetShotPool_Stub() {}
void UpdatePlayerShots_Stub() {}
int32_t AssignShotDepths_Stub(int32_t v) { return v; }
void AssignPlayerDepths_Stub(int32_t) {}
void AwardObjectScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Ship.score, MakeScoreDigits(score)); }
void AwardSoakScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Ship.score, MakeScoreDigits(score)); }
void AddToSoakMeter_Stub(int32_t energy)
{
    int64_t m = int64_t(Ship.soakMeter) + energy;
    if (m > PlayerTweak.soak_max) {
        m = PlayerTweak.soak_max;
    }
    Ship.soakMeter = static_cast<int32_t>(m);
}

// A shot taken from the pool and linked behind `after`; nothing else of a
// weapon's set-up.
PlayerShot* SpawnPlayerShot_Stub(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)
{
    for (int slot = 0; slot < kShotPoolSize; ++slot) {
        uint32_t& word = Shots.bitmap[slot >> 5];
        if (word & (1u << (slot & 31))) {
            continue;
        }
        word |= 1u << (slot & 31);
        PlayerShot& s = Shots.shots[slot];
        s = PlayerShot{};
        s.row = spawn.row;
        s.p1 = spawn.p1;
        s.p2 = spawn.p2;
        s.p3 = spawn.p3;
        s.passStrength = spawn.p1;
        s.x = x * 512;
        s.y = y * 512;
        s.previous = after;
        s.next = after ? after->next : Shots.head;
        if (s.next) {
            s.next->previous = &s;
        } else {
            Shots.tail = &s;
        }
        if (after) {
            after->next = &s;
        } else {
            Shots.head = &s;
        }
        ++Shots.count;
        return &s;
    }
    return nullptr;
}
void KillShot_Stub(PlayerShot& s)
{
    const int slot = ShotSlotOf(Shots, s);
    uint32_t& word = Shots.bitmap[slot >> 5];
    if (!(word & (1u << (slot & 31)))) {
        return;
    }
    word &= ~(1u << (slot & 31));
    s.row = 0;
    if (s.previous) {
        s.previous->next = s.next;
    } else {
        Shots.head = s.next;
    }
    if (s.next) {
        s.next->previous = s.previous;
    } else {
        Shots.tail = s.previous;
    }
    --Shots.count;
}
void KillBeamChain_Stub(PlayerShot& head) { KillShot_Stub(head); }
// The shot's strength is spent on the first hit.
void SpendShot_Stub(PlayerShot& shot, GameObject&, uint8_t)
{
    shot.strength = 0;
    shot.passStrength = 0;
}
void BeamHitEnemy_Stub(PlayerShot& shot, GameObject&)
{
    shot.strength = 0;
    shot.passStrength = 0;
}
void TrailUpdateEnd_Stub(PlayerShot&) {}

// ---- pod and orbs ------------------------------------------------------------------

void InitPod_Stub() {}
void UpdatePod_Stub() {}
void AddPodSlice_Stub(int) {}
void InitPad_Stub(Pad&, bool) {}
void PadStep_Stub(Pad&) {}

// ---- cards, pause, HUD -------------------------------------------------------------

// The entries of the screens and tools not built yet that need nothing.
void Nothing_Stub() {}

void Card_Stub(int) {}
// The hold after a level's frame loop: the music keeps fading meanwhile, so
// that a restart finds the track stopped and starts it again.
void HoldFrames_Stub(int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        TraceCall("UpdateMusic");
        UpdateMusic();
    }
}
int PauseMenu_Stub() { return 0; }
void HudRecord_Stub(Drawable&) {}

// ---- debug tools -------------------------------------------------------------------

void SetUpDebugMenu_Stub()
{
    DebugMenu = DebugMenuState{};
    DebugMenu.stopEnemies = DebugTweak.stop_enemies != 0;
}
void CopyDebugMenuBack_Stub() { DebugTweak.stop_enemies = DebugMenu.stopEnemies ? 1 : 0; }

constexpr GameModules kDefaults = {
    .syncShownScore = {"SyncShownScore", SyncShownScore_Stub},
    .initPlayer = {"InitPlayer", InitPlayer_Stub},
    .updatePlayer = {"UpdatePlayer", UpdatePlayer_Stub},
    .resetShotPool = {"ResetShotPool", ResetShotPool_Stub},
    .updatePlayerShots = {"UpdatePlayerShots", UpdatePlayerShots_Stub},
    .assignShotDepths = {nullptr, AssignShotDepths_Stub},
    .assignPlayerDepths = {nullptr, AssignPlayerDepths_Stub},
    .awardObjectScore = {nullptr, AwardObjectScore_Stub},
    .awardSoakScore = {nullptr, AwardSoakScore_Stub},
    .addToSoakMeter = {nullptr, AddToSoakMeter_Stub},
    .spawnPlayerShot = {nullptr, SpawnPlayerShot_Stub},
    .killShot = {"KillShot", KillShot_Stub},
    .killBeamChain = {"KillBeamChain", KillBeamChain_Stub},
    .schussHitEnemy = {"Schuss_HitEnemy", SpendShot_Stub},
    .hypershotHitEnemy = {"Hypershot_HitEnemy", SpendShot_Stub},
    .beamHitEnemy = {"Beam_HitEnemy", BeamHitEnemy_Stub},
    .bounceUpdateEnd = {nullptr, TrailUpdateEnd_Stub},
    .xrayUpdateEnd = {nullptr, TrailUpdateEnd_Stub},
    .initPod = {"InitPod", InitPod_Stub},
    .updatePod = {"UpdatePod", UpdatePod_Stub},
    .addPodSlice = {nullptr, AddPodSlice_Stub},
    .initPad = {nullptr, InitPad_Stub},
    .padStep = {nullptr, PadStep_Stub},
    .initBlastSizes = {"InitBlastSizes", InitBlastSizes},
    .clearBlastSizesFlag = {"ClearBlastSizesFlag", ClearBlastSizesFlag},
    .resetBlasts = {"ResetBlasts", ResetBlasts},
    .updateBlasts = {"UpdateBlasts", UpdateBlasts},
    .drawBlastCores = {nullptr, DrawBlastCores},
    .drawBlasts = {nullptr, DrawBlasts},
    .particlesReset = {"ParticlesReset", ParticlesReset},
    .particlesUpdateAll = {"ParticlesUpdate", ParticlesUpdateAll},
    .adjustParticleFrames = {"AdjustParticleFrames", AdjustParticleFrames},
    .freeEmitterBlocks = {nullptr, FreeEmitterBlocks},
    .initStars = {"InitStars", InitStars},
    .moveStars = {"MoveStars", MoveStars},
    .drawStars = {nullptr, DrawStars},
    .resetWaterLine = {"ResetWaterLine", ResetWaterLine},
    .initWaterLevel = {"InitWaterLevel", InitWaterLevel},
    .updateWaterLevel = {"UpdateWaterLevel", UpdateWaterLevel},
    .drawWater = {nullptr, DrawWater},
    .waterLevel = {nullptr, WaterLevel},
    .playEnemyHitSfx = {"PlayEnemyHitSfx", PlayEnemyHitSfx},
    .levelTitleCard = {"LevelTitleCard", Card_Stub},
    .readyCard = {"ReadyCard", Card_Stub},
    .holdFrames = {"HoldFrames", HoldFrames_Stub},
    .continueScreen = {"ContinueScreen", Nothing_Stub},
    .stageClearScreen = {"StageClearScreen", Nothing_Stub},
    .gameOverSequence = {"GameOverSequence", Nothing_Stub},
    .pauseMenu = {"PauseMenu", PauseMenu_Stub},
    .hudDraw = {nullptr, HudRecord_Stub},
    .hudBackdrop = {nullptr, HudRecord_Stub},
    .setUpDebugMenu = {"SetUpDebugMenu", SetUpDebugMenu_Stub},
    .copyDebugMenuBack = {"CopyDebugMenuBack", CopyDebugMenuBack_Stub},
    .devKeysAndDebugMenu = {"DevKeysAndDebugMenu", Nothing_Stub},
    .debugDrawSplines = {nullptr, Nothing_Stub},
    .drawDebugMenu = {nullptr, Nothing_Stub},
    .frontEnd = {"FrontEnd", FrontEnd},
    .runEnding = {"RunEnding", RunEnding},
    .nameEntry = {"NameEntry", EnterName},
    .showRanking = {"ShowRanking", ShowRanking},
};

} // namespace

DebugMenuState DebugMenu;

const GameModules& DefaultGameModules() { return kDefaults; }
