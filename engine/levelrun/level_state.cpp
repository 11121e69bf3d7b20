/*
 * Defines the globals shared by the level run and other modules; the initialisers apply once at
 * program start, not at each run.
 */
#include "levelrun/level_state.h"

uint8_t LevelIndex = 0;
uint8_t CurrentLoop = 0;
// -1 rather than 0, because 0 is the index of the first section.
int32_t CurrentSection = -1;
uint16_t StageEndState = 0;
uint16_t FadeLevel = 0;
uint16_t PauseFade = 0;
uint8_t PauseActive = 0;
uint8_t PauseState = 0;
uint8_t EndOfRunRequest = 0;
uint16_t StepCounter = 0;
uint8_t LevelFrameCounter = 0;
uint8_t BackgroundLightness = 255;
uint32_t BackgroundGrey = 0xFFFFFFFFu;
int32_t BgOffset[5] = {};
uint8_t FogMap[121][160] = {};
uint32_t FogPalette[64] = {};
uint16_t Darkness = 0;
uint8_t DarknessZone = 0;
Drawable HudRecord;

uint8_t BossPresent = 0;
uint8_t BossDefeated = 0;
int32_t BossScrollStop = 0;
uint8_t BossMusicRunning = 0;
uint16_t BossMusicFrames = 0;
uint8_t BossTimedOut = 0;
uint8_t BossSfxSlot = 255;
