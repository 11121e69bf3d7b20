// The records of the player side that the engine and the game-object
// modules share: the ship (`Player`), its shots (`PlayerShot` in the
// `ShotPool`), the pod (`Pod`) and the two protector orbs (`Pad`).
//
// The engine reads and resets them (the level run, the shot pass, the render
// passes, the HUD, the state hash); the player-side modules in objects/ own
// their behaviour. Each is one static record (the shots: a pool of 512), so
// nothing here allocates. Positions are level coordinates in 1/512 px.
#pragma once

#include <cstdint>

#include "objects/drawable.h"
#include "objects/object_ref.h"
#include "score/score_digits.h"

// ---- charge effect ------------------------------------------------------------

struct ChargeParticle {
    int16_t x = 0, y = 0;      // 1/256 px relative to the centre
    uint16_t distanceLeft = 0; // 1/256 px
    uint8_t particleClass = 0; // 0..2
    uint8_t halfAngle = 0;
    int16_t dirX = 0, dirY = 0;
};

// The particles that gather where the beam leaves the ship (or at the pod
// while it soaks). `group` indexes the charge tuning groups (0 beam_auflad,
// 1 pod_auflad, 2 pod_auflad2); a group, not a pointer, so that the record
// hashes and copies as plain data.
struct ChargeEffect : Drawable {
    uint8_t group = 0;
    uint32_t seed = 0;
    ChargeParticle particles[32];
    uint32_t activeMask = 0;
    uint32_t spawnAccumulator = 0; // 1024 units per particle to spawn
    int16_t centreX = 0, centreY = 0; // level px
    uint16_t lastAngle = 0;           // 512 steps per turn
};

// ---- score chains -------------------------------------------------------------

struct PopupCounter {
    ScoreDigits value{};
    uint8_t active = 0;
    uint16_t stamp = 0; // the ship's step counter at the last award
};

// ---- the ship -------------------------------------------------------------------

constexpr int kShipHistory = 60;
constexpr int kShipPushers = 8;

struct Player : Drawable {
    ChargeEffect charge;
    ScoreDigits score{};
    ScoreDigits shownScore{};  // what the stage-clear card counts up
    uint16_t stepCounter = 0;  // control steps; stamps the chains
    uint16_t bounceBudget = 0; // bounce length left in this salvo
    uint16_t xrayBudget = 0;
    uint8_t speedIndex = 0;    // speed_low / speed_mid / speed_high
    uint8_t chargeCounter = 0; // steps the fire button has been held
    uint8_t dyingCounter = 0;  // 0 alive; 1..explode_time_with_wait exploding
    uint8_t bounceLock = 0;
    uint8_t xrayLock = 0;
    uint8_t rocketLock = 0;
    uint8_t bombLock = 0;
    uint8_t chargeSoundVolume = 0; // 255 playing, 254..1 fading, 0 idle
    int8_t lives = 0;              // 0..99
    uint8_t continues = 0;
    int8_t chargeSoundSlot = -1;   // reserved sound slot 0..4, -1 none
    uint8_t shotQueued = 0;
    uint16_t starBonus = 0;        // x (px) of the last checkpoint star: the restart position
    int16_t shotLock = 0;
    int16_t tiltAccumulator = 0;
    uint16_t explosionTimer = 0;
    uint16_t explosionFlicker = 0;
    int32_t downForce = 0;         // extra downward movement per step (waterfalls)
    int32_t wallContact = 0;
    int32_t wallBlinkPhase = 0;
    int32_t wallBlinkSpeed = 0;
    int32_t dx = 0, dy = 0;
    int32_t soakMeter = 0;         // 0..soak_max
    int32_t soakPower = 0;         // 0..soak_power_max
    int32_t soakPointX = 0, soakPointY = 0; // pod centre, px
    uint8_t soaking = 0;
    uint8_t flyingIn = 0;
    uint8_t pullActive = 0;
    int16_t flyInSpeed = 0;
    uint16_t sliceScoreFraction = 0;
    uint16_t hudFade = 0;
    uint8_t chargeBlinkPhase = 0;
    uint8_t soakBlinkPhase = 0;
    uint8_t soakBlinkStrength = 0;
    uint8_t soakLevel = 0;         // 0..5
    // The soak look that enemy bullets and their trails read: the trail
    // strengths for trails of 2..5 (2+3+4+5 bytes), the two bullet colours.
    uint8_t soakTrail[14] = {};
    uint32_t soakColourA = 0;
    uint32_t soakColourB = 0;
    uint8_t soakTrailFull[14] = {};
    PopupCounter killChain;
    PopupCounter soakChain;
    uint8_t upperPadOwned = 0;
    uint8_t lowerPadOwned = 0;
    uint8_t pressedAgainstWall = 0;
    uint8_t podLevel = 0;          // 0 no pod; also the main weapon's level
    uint8_t secondaryLevel = 0;    // 0 no secondary weapon
    uint8_t mainWeapon = 0;        // 0 hyperbeam, 1 bounce, 2 X-ray
    uint8_t secondaryWeapon = 0;   // 0 rockets, 1 bombs
    uint8_t hypershotLeft = 0;
    uint8_t hypershotLevel = 0;
    uint8_t hypershotCountdown = 0;
    int32_t xHistory[kShipHistory] = {}; // newest last
    int32_t yHistory[kShipHistory] = {};
    int32_t scrollHistory[kShipHistory] = {};
    ObjectRef pushers[kShipPushers];
    uint8_t pusherCount = 0;
};

// ---- the player's shots ---------------------------------------------------------

struct PlayerShot;
using ShotUpdateFn = void (*)(PlayerShot&);

constexpr int kShotPoolSize = 512;
constexpr uint16_t kNoShot = 0xFFFF;

struct PlayerShot : Drawable {
    PlayerShot* next = nullptr;     // shot list
    PlayerShot* previous = nullptr;
    int16_t dx = 0, dy = 0;         // 1/512 px per step
    uint16_t strength = 0;          // damage of rows that hit with it
    uint16_t passStrength = 0;      // damage of rows that pass through
    uint8_t row = 0;                // weapon row; 0 marks a free record
    uint8_t state = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    uint16_t p3 = 0;
    uint8_t work[6] = {};
    ShotUpdateFn savedUpdate = nullptr;
    uint32_t stamp = 0;
    uint16_t link = kNoShot;        // pool index of the shot it follows in a chain
    ShotUpdateFn update = nullptr;
    // A beam or hyperbeam head: the pool indices of its three segments
    // (kNoShot where the pool had no room), so that the chain is found by
    // its own records, never by list position.
    uint16_t segments[3] = {kNoShot, kNoShot, kNoShot};
    uint16_t path = kNoShot;        // trail buffer of a trail weapon, kNoShot none
    uint8_t pathBorrowed = 0;
};

// What a caller fills to fire a shot.
constexpr uint8_t kShotCentreX = 0x01;
constexpr uint8_t kShotCentreY = 0x02;
struct ShotSpawn {
    uint8_t flags = 0;
    uint8_t row = 0;
    uint8_t p1 = 0;
    uint8_t p2 = 0;
    uint16_t p3 = 0;
};

struct ShotPool {
    PlayerShot shots[kShotPoolSize];
    PlayerShot* head = nullptr;
    PlayerShot* tail = nullptr;
    uint32_t bitmap[16] = {};
    uint32_t count = 0;
    uint8_t updating = 0;
    uint8_t passCounter = 0;
};

inline int ShotSlotOf(const ShotPool& pool, const PlayerShot& s) { return static_cast<int>(&s - pool.shots); }

// ---- the pod and the orbs -------------------------------------------------------

enum PodState : uint8_t {
    PodNone = 0,
    PodFiredAway = 1,
    PodFollowFront = 2,
    PodFollowBack = 3,
    PodReturnRight = 4,
    PodReturnLeft = 5,
    PodAttachedFront = 6,
    PodAttachedBack = 7,
};

struct Pod : Drawable {
    int16_t dx = 0, dy = 0;
    uint16_t contactStrength = 0;   // pod.slice_strength
    uint16_t firedAwayStrength = 0; // pod.fired_away_strength
    uint8_t row = 27;               // the pod's hitter row
    ChargeEffect charge1;
    ChargeEffect charge2;
    uint8_t state = PodNone;
    uint8_t sideSwitchCounter = 0;
    uint8_t absorbBlink = 0;
    uint8_t animationFrame = 0;
    uint16_t animationAccumulator = 0;
    int16_t sliceMeter = 0;         // 0..slice_max
    int16_t followTargetX = 0;
    int16_t previousFollowTargetX = 0;
    uint16_t followLock = 0;
    uint8_t slide = 0;
    uint8_t slideChosen = 0;
    uint8_t outOfPlay = 0;
    uint8_t sliced = 0;
    uint16_t sliceBlinkPhase = 0;
};

struct Pad : Drawable {
    uint8_t upper = 0;
    uint8_t active = 0;
    uint8_t absorbBlink = 0;
    int16_t speed = 0;
};

// The records themselves.
extern Player Ship;
extern ShotPool Shots;
extern Pod PodRecord;
extern Pad Pads[2]; // 0 the upper orb, 1 the lower

// Back to the state of a fresh program (tests, a new game).
void ResetPlayerRecords();
