// Game-wide and level-run state that other modules read.
#pragma once

#include <cstdint>

#include "objects/drawable.h"

// What a level run reports back to the main flow.
enum LevelResult : uint32_t {
    LevelCleared = 0,
    LevelRestart = 1,
    LevelGameOver = 2,
    LevelQuitProgram = 3,
    LevelJump = 4,
    LevelBackToTitle = 5,
};

// The record passed to each level run. Main fills checkpoint and level;
// the run writes the result and, for a level jump, checkpoint and level.
struct LevelSession {
    uint32_t result = LevelCleared;
    uint32_t checkpoint = 0;
    uint8_t level = 0;
};

extern uint8_t LevelIndex;   // current level minus one, 0..5
extern uint8_t CurrentLoop;  // loop in force, 0..2
extern int32_t CurrentSection; // -1 = none
extern uint16_t StageEndState;
extern uint16_t FadeLevel;   // 255 fully faded
extern uint16_t PauseFade;
extern uint8_t PauseActive;
extern uint8_t PauseState;   // 1 fading to white, 2 dialog, 3 returning
extern uint8_t EndOfRunRequest;
extern uint16_t StepCounter; // logic steps since the last (re)start
extern uint8_t LevelFrameCounter; // frames of the level run so far (wraps); read by the splashes
extern uint8_t BackgroundLightness;
extern uint32_t BackgroundGrey;
extern int32_t BgOffset[5];  // parallax offsets 1..4 (index 0 unused), 1/512 px
extern uint8_t FogMap[121][160];
extern uint32_t FogPalette[64];
extern uint16_t Darkness;    // level 3
extern uint8_t DarknessZone;
extern Drawable HudRecord;

// Boss framework flags.
extern uint8_t BossPresent;
extern uint8_t BossDefeated;
extern int32_t BossScrollStop; // 0 = not set
extern uint8_t BossMusicRunning;
extern uint16_t BossMusicFrames;
extern uint8_t BossTimedOut;
extern uint8_t BossSfxSlot;    // 255 = none
