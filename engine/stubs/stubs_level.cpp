// Stand-ins for the player side (ship, pod, orbs, shots, score) and the
// effects (blasts, particles, stars, water).
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "stubs/stubs.h"

PlayerRecord_Stub Player_Stub{};

// Besides copying the score to the shown one, this sets the checkpoint position back to 0.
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
    // The ship is pinned 100 px right of the scroll position: at scrollX 640 it stands at 740. An
    // x set from outside lasts only until the next update.
    Player_Stub.x = ActiveLevel.scrollX + 100;
}
void InitPod_Stub() { TraceCall("InitPod"); }
void UpdatePod_Stub() { TraceCall("UpdatePod"); }
void InitPad_Stub(int which) { TraceCall(which == 0 ? "InitPad(upper)" : "InitPad(lower)"); }
void PadStep_Stub(int which) { TraceCall(which == 0 ? "PadStep(upper)" : "PadStep(lower)"); }
void ResetShotPool_Stub() { TraceCall("ResetShotPool"); }
void UpdatePlayerShots_Stub() { TraceCall("UpdatePlayerShots"); }
// Uses up no depth values, so the caller continues from the same v.
int32_t AssignShotDepths_Stub(int32_t v) { return v; }
void AssignPlayerDepths_Stub(int32_t) {}
// Only the real score grows; shownScore stays behind until SyncShownScore_Stub copies it.
void AwardObjectScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Player_Stub.score, MakeScoreDigits(score)); }
void AwardSoakScore_Stub(GameObject&, uint32_t score) { AddScoreDigits(Player_Stub.score, MakeScoreDigits(score)); }
void AddToSoakMeter_Stub(int32_t energy)
{
    // The sum is taken in 64 bits so that a large energy cannot overflow before the cap is
    // applied. With soak_max at 1000, a meter of 990 plus 20 is stored as 1000. Only the upper end
    // is limited, so negative energy lowers the meter.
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
