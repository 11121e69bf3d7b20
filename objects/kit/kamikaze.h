// The kamikaze dive of a shot enemy (Taumel, Schmucka, Schmetta): it speeds
// up along its heading, leaves a trail of small blasts, blinks red and white,
// hurts the ship on contact and, at full speed, destroys the pod; a wall ends
// it in a mid-size blast. KamikazeBlink (enemy_pattern.h) is the Taumel's
// blink; KamikazeColours is the colour rule every dive shares.
#pragma once

#include <cstdint>

#include "objects/objects.h"

struct KamikazeDive {
    int32_t accel;        // added to the speed each step
    int32_t maxSpeed;     // full speed
    bool moveByOldSpeed;  // the step uses the speed from before this step's acceleration
    bool againstMap;      // walls stop it (else it flies through everything)
    bool fullStepOnCrash; // at a wall it still takes its whole step before the blast
    int32_t lineDistance; // the trail of small blasts, that far behind its centre (px)
    int32_t lineSpread;   // and that far to each side of its line (px)
};

enum class DiveStep : uint8_t {
    Flying,
    Crashed,   // stopped by a wall: a size-1 blast centred on it, removed
    OffScreen, // left the screen: removed
};

// Speed toward maxSpeed by accel, the move along the angle (512 steps per
// turn; the velocity rule of VelocityFromAngle), a crash at a wall, then
// the small blasts along its line (BlastAlongLine). Speed is in 1/512 px per
// step.
DiveStep KamikazeMoveCore(GameObject& object, int32_t& speed, int32_t angle, const KamikazeDive& dive);
template <typename Speed>
DiveStep KamikazeMove(GameObject& object, Speed& speed, int32_t angle, const KamikazeDive& dive)
{
    int32_t s = speed;
    const DiveStep r = KamikazeMoveCore(object, s, angle, dive);
    speed = static_cast<Speed>(s);
    return r;
}

// Off the screen it is removed (OffScreen); otherwise HitPlayer on contact
// and, at full speed, the pod and the orbs it touches explode
// (ExplodePodOnContact).
DiveStep KamikazeContact(GameObject& object, bool fullSpeed);

// The blink of a diving kamikaze from a wave value w (-512..512): with
// b = ((w + 512) >> 2) & 255, colour A white losing green and blue by b,
// colour B red b.
void KamikazeColours(GameObject& object, int32_t wave);

// Starts the kamikaze sound: it plays at x now and then every
// game.kamikaze_sfx_time steps, `repeats` times in all (the object pass
// plays it; a new start replaces a running one).
void StartKamikazeSound(int32_t x, uint8_t repeats);
