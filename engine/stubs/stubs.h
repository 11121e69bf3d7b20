// Stand-ins for modules that other work builds. Each does nothing, or the
// least its caller needs, and logs its name through TraceCall so that tests
// can check the order of calls. Every stub is replaced by the real function
// of the module named in its section; the callers then drop the suffix.
#pragma once

#include <cstdint>

#include "objects/drawable.h"
#include "score/score_digits.h"

struct GameObject;

// ---- player side (ship, pod, orbs, shots, score) -----------------------------

struct PlayerRecord_Stub {
    uint8_t speedSetting;
    ScoreDigits score;
    ScoreDigits shownScore;
    uint8_t orbUpper;
    uint8_t orbLower;
    uint8_t mainWeapon;
    uint8_t podPower;
    uint8_t subKind;
    uint8_t subLevel;
    int32_t lives;
    int32_t continues;
    int32_t checkpointX;   // px
    int32_t dyingCounter;
    int32_t x;             // ship x, px
    int32_t soakMeter;
};
extern PlayerRecord_Stub Player_Stub;

void SyncShownScore_Stub();
void InitPlayer_Stub(int32_t scrollX);
void UpdatePlayer_Stub();
void InitPod_Stub();
void UpdatePod_Stub();
void InitPad_Stub(int which);
void PadStep_Stub(int which);
void ResetShotPool_Stub();
void UpdatePlayerShots_Stub();
// Depth values of the shots and the player side, continuing from v.
int32_t AssignShotDepths_Stub(int32_t v);
void AssignPlayerDepths_Stub(int32_t v);
void AwardObjectScore_Stub(GameObject& object, uint32_t score);
void AwardSoakScore_Stub(GameObject& object, uint32_t score);
void AddToSoakMeter_Stub(int32_t energy);

// ---- effects: blasts, particles, stars, water; enemy hit sounds --------------

void FreeEmitterBlocks_Stub(ParticleEmitter* emitter);
void ParticlesReset_Stub();
void ParticlesUpdateAll_Stub();
// Adds the first frame of "particles" in slot 0 to the six particle kinds.
void AdjustParticleFrames_Stub();
void InitBlastSizes_Stub();
void ClearBlastSizesFlag_Stub();
void ResetBlasts_Stub();
void UpdateBlasts_Stub();
void InitStars_Stub();
void MoveStars_Stub();
void ResetWaterLine_Stub();
void InitWaterLevel_Stub(bool water);
void UpdateWaterLevel_Stub();
void PlayEnemyHitSfx_Stub(Drawable& hitter, GameObject& object, int32_t x, int group);

// ---- debug menu, cards, front end, pause -----------------------------------

// The debug menu's state: closed at its root after set-up; "Stop enemies"
// is loaded from debug.stop_enemies and copied back at exit.
struct DebugMenu_Stub {
    bool open;
    bool stopEnemies;
    int selectLoop;
};
extern DebugMenu_Stub DebugMenuState_Stub;
bool DebugStopEnemies_Stub();
void SetUpDebugMenu_Stub();
void CopyDebugMenuBack_Stub();
void DevKeysAndDebugMenu_Stub();
// Harness hook: run by DevKeysAndDebugMenu_Stub (stands for the menu's commands).
void SetDebugMenuHook_Stub(void (*hook)());
void LevelTitleCard_Stub(int levelIndex);
void ReadyCard_Stub(int levelIndex);
void HoldFrames_Stub(int32_t frames);
void ContinueScreen_Stub();
void StageClearScreen_Stub();
void GameOverSequence_Stub();
int PauseMenu_Stub(); // 1 = the dialog chose to quit
extern int PauseMenuResult_Stub; // what PauseMenu_Stub returns
void HudDraw_Stub(Drawable& record);
void HudBackdrop_Stub(Drawable& record);
void FrontEnd_Stub(bool firstPass);
void RunEnding_Stub();
void NameEntry_Stub(char name[4]);
void ShowRanking_Stub();
