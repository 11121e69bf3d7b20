// What the six bosses share, as helpers their core updates call in the
// order of a boss frame: the music and alarm schedule, the colour reset,
// the timeout with its blink, the waits of the attack scripts, the selector
// over a fixed attack order, the energy boundaries, the hit blink, the
// colours handed to the parts, and the death that hands over to the stage
// clear. Each boss keeps its own fields and calls what it needs; bosses 2-6
// deviate in small ways, which is why this is a set of helpers and not a
// fixed frame.
#pragma once

#include <cstdint>

#include "bosses/boss_tweak.h"
#include "kit/shared_behaviours.h"
#include "objects/objects.h"

struct GameModules;

// Frames since each boss core was created, held at 10,000.
extern int32_t BossTimer[6];

// Starts the stage clear once the boss is defeated and the ship alive;
// only the first successful call has an effect.
bool StartStageClear();
// Plays the explosion effect on a reserved sound slot at the object's
// centre (BossSfxSlot = that slot). With all five slots in use the effect
// plays as an ordinary one and BossSfxSlot is none.
int StartBossSfx(const GameObject& object, int effect);
// N blinks in the last T frames before the timeout (orange when on).
void BlinkBeforeTimeout(GameObject& object, uint32_t counter, int32_t timeoutSeconds);

// Step 1 of a boss frame: BossTimer[boss] + 1, the boss music at
// music_start_time and the two alarms.
void BossMusicAndAlarm(int boss, const BossTweakVars& tweak);
// Step 2: white and no added colour.
void BossResetColours(GameObject& core);
// Step 3 (outside the death state): true in the frame the timeout expires;
// then the hit-taking object's energy is 0, BossTimedOut is set and the pod
// and both orbs are destroyed.
bool BossTimeoutStep(GameObject& core, uint16_t& counter, const BossTweakVars& tweak, GameObject& hitTaker);
// The wait of an attack script counts before the step: false (and one less)
// while it is not 0. A step that sets the wait to w is followed w + 1
// frames later.
bool BossWaitOver(uint8_t& wait);
// Whether the energy is at or below the boundary (percent of the start energy).
bool BossBelowBoundary(int32_t energy, int32_t startEnergy, int32_t boundaryPercent);
// Step 6: while the counter runs, white with a red overlay of blink_strength.
void BossHitBlink(GameObject& core, uint8_t& counter, int32_t blinkStrength);
// Step 7: the core's colours to every part.
void CopyColoursToParts(GameObject& core);

// The selector's cursor over a boss's sequences of states.
struct BossSequence {
    const uint8_t* states;
    uint8_t length;
    int8_t next; // at the end: -1 wraps within the sequence, else the sequence to go on with
};
struct BossCursor {
    uint8_t sequence;
    uint8_t position;
};
// forced -1: one position on (wrapping or moving on at the end); else the
// start of that sequence. Returns the state to enter.
uint8_t BossSelect(BossCursor& cursor, const BossSequence* sequences, int count, int forced);

// The death: the first frame makes the core and its parts unhittable and
// plays the explosion; every frame then sets BossDefeated while the ship
// lives, starts the fanfare, runs the destruction sequence and, from
// level_quit_time on, asks for the stage clear. deathCounter counts from 0.
void BossDeathBegin(GameObject& core, int effect);
void BossDeathStep(GameObject& core, uint16_t& deathCounter, const BossTweakVars& tweak, const DeathSequence& seq);

void InstallBossFramework(GameModules& modules);
