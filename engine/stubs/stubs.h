// Stand-ins for modules that other work builds. Each does nothing, or the
// least its caller needs, and logs its name through TraceCall so that tests
// can check the order of calls. Every stub is replaced by the real function
// of the module named in its section; the callers then drop the suffix.
#pragma once

#include <cstdint>

#include "objects/drawable.h"
#include "score/score_digits.h"

struct GameObject;

// ---- sprite banks (replaced by the sprite-bank module) ----------------------

// What InitObject needs of an animation.
struct ObjectAnimation {
    uint8_t firstFrame;
    uint16_t width;
    uint16_t height;
    CollisionBox box;
};

// Slot holding the bank, or -1 when no slot does.
int FindSpriteBank_Stub(int32_t bankId);
// The bank's animation of that name, or nullptr.
const ObjectAnimation* FindAnimation_Stub(int slot, const char* name);
// Test and harness helpers: put a bank into a slot, add an animation to it,
// empty all slots.
void LoadBankIntoSlot_Stub(int slot, int32_t bankId);
void AddAnimation_Stub(int slot, const char* name, const ObjectAnimation& anim);
void ClearBankSlots_Stub();
// Puts the bank of a type (at that level index) into a slot with every
// animation the type table names for that bank, each 16 x 16 px.
void LoadTypeBank_Stub(int type, int levelIndex, int slot);

void LoadGraphicsBank_Stub(int slot, const char* name, bool uploadNow);
void ResetBankPools_Stub();
void ResetBankSlots_Stub();
void LoadBankById_Stub(int32_t bankId);
void UnloadBankById_Stub(int32_t bankId);
void LevelBanksLoad_Stub(int list);
// Whether LevelBanksLoad_Stub puts level 1's "bg1b" into slot 11 (default on).
extern bool AutoLoadLevelBanks_Stub;
void LevelBanksFree_Stub(int list);
void SectionBanksEnter_Stub(int32_t oldSection, int32_t newSection);
void SectionBanksLeave_Stub(int32_t newSection);
void SectionBanksReleaseTextures_Stub();
// Section start x values of the current level, ended by -1.
const int32_t* SectionStartList_Stub();
bool BankTexturePending_Stub(int slot);
void CopySurfaceToBankTexture_Stub(int slot);
int32_t StepBankUpload_Stub(int slot, int32_t budget);
void MakeBankTextureById_Stub(int32_t bankId);
void FreeBankTexture_Stub(int32_t bankId);
void BlendBankPalette_Stub(int32_t t);
// Palette ranges of a bank texture on game over; false when the slot has no texture.
bool GiveBackPaletteRange_Stub(int slot);
bool TakePaletteRange_Stub(int slot);
int32_t BankIdInSlot_Stub(int slot);
void FreePoolTextures_Stub();

// ---- draw lists, primitives, render passes ----------------------------------

// What the draw-list and primitive stubs were asked, for tests.
struct DrawCallLog_Stub {
    int adds;
    int blendedAdds;
    int removes;
    int blendedRemoves;
    int blits;
    int cores;
    int lastSlot;
    int lastFrame;
    int32_t lastX;
    int32_t lastY;
    uint32_t lastColourA;
    uint32_t lastColourB;
};
extern DrawCallLog_Stub DrawCalls_Stub;
void AddToDrawLists_Stub(Drawable& record, bool blended);
void RemoveFromDrawLists_Stub(Drawable& record, bool blended);
void ClearDrawLists_Stub();
void BlitFrame_Stub(int slot, int frame, int32_t sx, int32_t sy, uint32_t colourA, uint32_t colourB);
void DrawFrameCore_Stub(int slot, int frame, int32_t sx, int32_t sy, uint32_t colourA, uint32_t colourB);
void DrawFramePieces_Stub(int slot, int frame, int32_t sx, int32_t sy, uint32_t colourA, uint32_t colourB);
void ResetStreamedFrameRequests_Stub();
void ResetStreamedFrameCopies_Stub();
void CopyStreamedFrames_Stub();
void DrawBackgroundPass_Stub();
void DrawForegroundPass_Stub();
void DrawOverlays_Stub();
void DebugOverlay_Stub();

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

// ---- input script (headless runs; the program reads the library's keys) ------

// Harness hook: the live button mask of each frame. Installs a scripted key
// source for the input module; LibUpdateInput moves it to the next
// frame. nullptr removes it (no keys held).
void SetInputScript_Stub(uint32_t (*script)(uint32_t frame));
// Moves the script to its next frame (called by LibUpdateInput).
void AdvanceInputScript_Stub();

// ---- tuning (replaced by the tweak variables) ----------------------------------

// `game.kamikaze_sfx_time` (time, default 8): the key is missing from the
// tuning group "game" so far; replaced by GameTweak.kamikaze_sfx_time.
struct TweakValues_Stub {
    int32_t kamikazeSfxTime = 8;
};
extern TweakValues_Stub Tweak_Stub;
int32_t TweakKamikazeSfxTime_Stub();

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
