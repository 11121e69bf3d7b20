// The engine's defaults for the entries of the module table: the engine's
// own modules where they are built (the effects), and plainly named
// stand-ins for the modules that are not built yet. Each does nothing, or
// the least its caller needs (a ship that sits 100 px into the view, shots
// that hit once and vanish, scores added as they come). The call-order log
// is written at the engine's call sites, not here.
#include <cstring>

#include "cards/cards.h"
#include "hud/hud.h"
#include "pause/pause_menu.h"
#include "debug/debug_menu.h"
#include "debug/debug_splines.h"
#include "debug/debug_tools.h"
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

// The ship cannot be hit until its module is built.
bool HitPlayer_Stub() { return false; }
void AddScore_Stub(uint32_t points, bool) { AddScoreDigits(Ship.score, MakeScoreDigits(points)); }
void CollectPowerUp_Stub(int) {}
void PlayCheckpointSfx_Stub(int32_t x) { Ship.starBonus = static_cast<uint16_t>(x); }
void DestroyPod_Stub() { PodRecord.state = PodNone; }
void DestroyPad_Stub(Pad& pad) { pad.active = 0; }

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

// ---- player side and bosses, as the cards and debug tools use them -----------------

// The built-in boss scores: 100,000 for the first boss up to 600,000 for the sixth.
uint32_t BossScore_Stub(int levelIndex) { return 100000u * uint32_t(levelIndex % 6 + 1); }
void BringInPod_Stub() { PodRecord.state = PodFollowFront; }
// No level module hands over its paths yet: the spline view draws nothing.
void DebugSplinePaths_Stub(int, DebugSplineSet& set) { set.count = 0; }
void KillShip_Stub()
{
    if (Ship.dyingCounter == 0) {
        Ship.dyingCounter = 1;
    }
}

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
    .hitPlayer = {"HitPlayer", HitPlayer_Stub},
    .addScore = {"AddScore", AddScore_Stub},
    .collectPowerUp = {"CollectPowerUp", CollectPowerUp_Stub},
    .playCheckpointSfx = {"PlayCheckpointSfx", PlayCheckpointSfx_Stub},
    .destroyPod = {"DestroyPod", DestroyPod_Stub},
    .destroyPad = {"DestroyPad", DestroyPad_Stub},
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
    .levelTitleCard = {"LevelTitleCard", LevelTitleCard},
    .readyCard = {"ReadyCard", ReadyCard},
    .holdFrames = {"HoldFrames", HoldFrames},
    .continueScreen = {"ContinueScreen", ContinueScreen},
    .stageClearScreen = {"StageClearScreen", StageClearScreen},
    .gameOverSequence = {"GameOverSequence", GameOverSequence},
    .pauseMenu = {"PauseMenu", PauseMenu},
    .hudDraw = {nullptr, HudDraw},
    .hudBackdrop = {nullptr, HudBackdrop},
    .bossScore = {nullptr, BossScore_Stub},
    .bringInPod = {"BringInPod", BringInPod_Stub},
    .killShip = {"KillShip", KillShip_Stub},
    .debugSplinePaths = {nullptr, DebugSplinePaths_Stub},
    .setUpDebugMenu = {"SetUpDebugMenu", SetUpDebugMenu},
    .copyDebugMenuBack = {"CopyDebugMenuBack", CopyDebugMenuBack},
    .devKeysAndDebugMenu = {"DevKeysAndDebugMenu", DevKeysAndDebugMenu},
    .debugDrawSplines = {nullptr, DebugDrawSplines},
    .drawDebugMenu = {nullptr, DebugMenuDraw},
    .frontEnd = {"FrontEnd", FrontEnd},
    .runEnding = {"RunEnding", RunEnding},
    .nameEntry = {"NameEntry", EnterName},
    .showRanking = {"ShowRanking", ShowRanking},
};

} // namespace

const GameModules& DefaultGameModules() { return kDefaults; }
