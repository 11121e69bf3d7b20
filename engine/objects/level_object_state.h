// Per-level cells that the object system and the object types keep in the
// engine. All of them are cleared by ResetObjects at every start and
// restart of a level, in one place.
#pragma once

#include <cstdint>

struct HitSfxThrottle {
    uint16_t slot;  // pool slot of the object that was hit
    uint8_t timer;  // steps until the entry is free again
    uint8_t id;     // effect that was played
};

struct LevelObjectState {
    HitSfxThrottle hitSfx[16];     // enemy-hit sound throttle, aged every step
    uint32_t effectRegCount[2];    // registration counters read by the level effects
    uint8_t boss3Flag;
    int32_t l4BonusBaseValue;      // shared by L4_Bonuskiste and BaseCannon
    int32_t l4BaseValue;           // of L4_Base
    uint8_t lasorAlternator;
    uint8_t roehreAlternator;
    uint8_t exploSfxCycle;         // explosion-sound cyclers
    uint8_t organicExploSfxCycle;
    uint8_t hitSfxAlternator[2];   // hit-sound alternators
    uint8_t kamikazeCount;         // kamikaze sound repeat
    uint8_t kamikazeTimer;
    int32_t kamikazeX;
    uint8_t tophangerFlag;
    uint8_t flyerFromBehind;       // the ship has passed the flyers' von_hinten_x in this level run
    uint8_t rotatecannonFrame = 255; // frame offset of the live Rotatecannon, 255 none (read by the bank preparation)
};

extern LevelObjectState LevelObjects;

// Clears every cell (the boss-sound slot and the boss-fight cells are in
// the level-run state and are reset with them by ResetObjects).
void ResetLevelObjectState();
