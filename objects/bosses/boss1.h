// Boss 1: a hidden core that runs the fight, a ball in its middle that holds
// the energy and takes every hit, two pincer halves above and below it with
// their picture slaves and extensions, two side pieces, and its weapons: the
// ball's laser beam, homing shots with trailing segments, salvos of big knob
// shots from the pincers and, once the pincers are gone, homing lasers.
#pragma once

#include <cstdint>

#include "objects/object_type_ids.h"
#include "objects/objects.h"

struct GameModules;

// Installs Boss 1's rows, callbacks, tuning groups and its boss score.
void InstallBoss1(GameModules& modules);

// ---- the core (boss1_core.cpp) --------------------------------------------------------

// The core's part slots.
constexpr int kBoss1Ball = 0;
constexpr int kBoss1SideUpper = 1;
constexpr int kBoss1PincerUpper = 2;
constexpr int kBoss1PincerLower = 3;
constexpr int kBoss1SideLower = 4;
constexpr int kBoss1Parts = 5;

// The core's state (work area A).
struct Boss1Work {
    uint8_t state;        // 1..9
    uint8_t wait;         // frames before the next step
    uint8_t step;         // step index within the state
    uint8_t sequence;     // the selector's cursor: sequence 0..5
    uint16_t stepCounter; // frames or shots since the state began
    uint8_t position;     // and the position in the sequence
    uint8_t timeoutFlag;
    int16_t speed; // horizontal, 1/512 px per frame
    int16_t accel;
    uint16_t timeout; // frames of the fight
    uint8_t knobBrightening;
    uint8_t hitBlink;
    int16_t homeX;        // px: the x at creation
    int16_t aim;          // the homing lasers' aim (0..511) of the running salvo
    uint16_t deathFrames; // frames of the death sequence
    uint8_t spare[6];
};
static_assert(sizeof(Boss1Work) == 28);

void Boss1_Init(GameObject& core);
void Boss1_Update(GameObject& core);
// The selector: forced -1 moves one position on, else the start of that
// sequence; enters the state it maps to. Returns that state.
uint8_t Boss1_SelectAttack(GameObject& core, int forced);
// A homing shot from the upper (true) or the lower muzzle, when the pool has room.
GameObject* Boss1_SpawnHomingshots(GameObject& core, bool upper);
// The ball's energy, 0 when the ball is gone.
int32_t Boss1_Energy(GameObject& core);

// ---- the parts (boss1_parts.cpp) -------------------------------------------------------

// Every part begins its work area B with the colours the core gives it.
struct Boss1PartColours {
    uint32_t colourA;
    uint32_t colourB;
};

struct Boss1BallWork {
    Boss1PartColours colours;
    uint8_t fire;  // told to fire the laser beam
    uint8_t flash; // red hit flash
    uint16_t deathCounter;
};

struct Boss1PincerWork {
    Boss1PartColours colours;
    uint8_t lower;
    uint8_t exploding;
    uint16_t explodeCounter;
};

void Boss1_Kugel_Init(GameObject& ball);
void Boss1_Kugel_Update(GameObject& ball);
bool Boss1_Kugel_Hit(GameObject& ball, Drawable& hitter, int32_t damage);
void Boss1_Pincer_Init(GameObject& pincer);
void Boss1_Pincer_Update(GameObject& pincer);
void Boss1_Pincer_DrawA(Drawable& record);
void Boss1_Pincer_DrawB(Drawable& record);
// Starts the pincer half's explosion.
void Boss1_Pincer_Explode(GameObject& pincer);
void Boss1_Slave_Init(GameObject& slave);
void Boss1_Slave_Update(GameObject& slave);
void Boss1_Ext_Init(GameObject& ext);
void Boss1_Ext_Update(GameObject& ext);
void Boss1_Ext_DrawA(Drawable& record);
void Boss1_Ext_DrawB(Drawable& record);
void Boss1_Side_Init(GameObject& side);
void Boss1_Side_Update(GameObject& side);

// Stops the pod's recall (a recalled pod follows the ship again): the pod's
// StopPodRecall, behind a pointer so that tests can record the calls.
extern void (*Boss1StopPodRecall)();

// ---- the homing shots (boss1_homing.cpp) -----------------------------------------------

struct Boss1HomingshotWork {
    int16_t direction;   // 192, 256 or 320
    int16_t phase;       // drops by 4 per frame, gains homing_period when negative
    int16_t accumulator; // of the aim's difference to the direction
    uint16_t life;       // frames left
    uint8_t toAdd;       // segments still to add
    uint8_t nonHoming;   // steering rounds still to wait
    uint8_t phase2;      // steering events counted down from homing_period2
    uint8_t spare;
};

constexpr int kBoss1HomingshotLife = 360;
constexpr int kBoss1HomingshotSegments = 3;

void Boss1_Homingshot_Init(GameObject& shot);
void Boss1_Homingshot_Big_Update(GameObject& head);
void Boss1_Homingshot_Small_Update(GameObject& segment);
bool Boss1_Homingshot_Soak(GameObject& head);
// The movement per frame (1/512 px) of a direction.
void Boss1_HomingshotVelocity(int32_t direction, int32_t& vx, int32_t& vy);
