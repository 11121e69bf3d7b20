// Stand-ins for the level-file, scrolling and spawning modules, and for the
// player side (ship, pod, orbs, shots, score).
#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "stubs/stubs.h"

namespace {
int32_t g_scrollFine = 0;
void (*g_preSpawnHook)() = nullptr;
} // namespace

void LevelLoad_Stub(int) { TraceCall("LevelLoad"); }
int32_t CheckpointX_Stub(uint32_t checkpoint) { return static_cast<int32_t>(checkpoint) * 1000; }
void LevelResetTo_Stub(int32_t scrollX)
{
    TraceCall("LevelResetTo");
    g_scrollFine = scrollX << 9;
}
void LevelPreSpawn_Stub()
{
    TraceCall("LevelPreSpawn");
    if (g_preSpawnHook) {
        g_preSpawnHook();
    }
}
int32_t LevelScrollStep_Stub(int32_t speed)
{
    TraceCall("LevelScrollStep");
    const int32_t end = LevelScrollEnd_Stub() << 9;
    int32_t next = g_scrollFine + speed;
    if (next > end) {
        next = end;
    }
    const int32_t delta = next - g_scrollFine;
    g_scrollFine = next;
    return delta;
}
int32_t ScrollX_Stub() { return g_scrollFine >> 9; }
int32_t ScrollFineX_Stub() { return g_scrollFine; }
int32_t CameraFineY_Stub() { return 0; }
int32_t LevelScrollEnd_Stub() { return 20000 - 640; }
void LoadEnemyLists_Stub() { TraceCall("LoadEnemyLists"); }
void SetLevelPreSpawnHook_Stub(void (*hook)()) { g_preSpawnHook = hook; }

PlayerRecord_Stub Player_Stub{};

void SyncShownScore_Stub()
{
    TraceCall("SyncShownScore");
    Player_Stub.shownScore = Player_Stub.score;
    Player_Stub.checkpointX = 0;
}
void InitPlayer_Stub(int32_t scrollX)
{
    TraceCall("InitPlayer");
    Player_Stub.x = scrollX + 100;
    Player_Stub.dyingCounter = 0;
}
void UpdatePlayer_Stub()
{
    TraceCall("UpdatePlayer");
    Player_Stub.x = ScrollX_Stub() + 100;
}
void InitPod_Stub() { TraceCall("InitPod"); }
void UpdatePod_Stub() { TraceCall("UpdatePod"); }
void InitPad_Stub(int which) { TraceCall(which == 0 ? "InitPad(upper)" : "InitPad(lower)"); }
void PadStep_Stub(int which) { TraceCall(which == 0 ? "PadStep(upper)" : "PadStep(lower)"); }
void ResetShotPool_Stub() { TraceCall("ResetShotPool"); }
void UpdatePlayerShots_Stub() { TraceCall("UpdatePlayerShots"); }
int32_t AssignShotDepths_Stub(int32_t v) { return v; }
void AssignPlayerDepths_Stub(int32_t) {}
void AwardObjectScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Player_Stub.score, MakeScoreDigits(score)); }
void AwardSoakScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Player_Stub.score, MakeScoreDigits(score)); }
void AddToSoakMeter_Stub(int32_t energy)
{
    int64_t m = int64_t(Player_Stub.soakMeter) + energy;
    if (m > PlayerTweak.soak_max) {
        m = PlayerTweak.soak_max;
    }
    Player_Stub.soakMeter = static_cast<int32_t>(m);
}

void FreeEmitterBlocks_Stub(ParticleEmitter*) {}
void ParticlesReset_Stub() { TraceCall("ParticlesReset"); }
void ParticlesUpdateAll_Stub() { TraceCall("ParticlesUpdate"); }
void AdjustParticleFrames_Stub() { TraceCall("AdjustParticleFrames"); }
void InitBlastSizes_Stub() { TraceCall("InitBlastSizes"); }
void ClearBlastSizesFlag_Stub() { TraceCall("ClearBlastSizesFlag"); }
void ResetBlasts_Stub() { TraceCall("ResetBlasts"); }
void UpdateBlasts_Stub() { TraceCall("UpdateBlasts"); }
void InitStars_Stub() { TraceCall("InitStars"); }
void MoveStars_Stub() { TraceCall("MoveStars"); }
void ResetWaterLine_Stub() { TraceCall("ResetWaterLine"); }
void InitWaterLevel_Stub(bool) { TraceCall("InitWaterLevel"); }
void UpdateWaterLevel_Stub() { TraceCall("UpdateWaterLevel"); }
void PlayEnemyHitSfx_Stub(Drawable&, GameObject&, int32_t, int) { TraceCall("PlayEnemyHitSfx"); }
