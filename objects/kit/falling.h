// Falling and stacking (the crates of levels 3 and 4, the free Schmucku):
// the fall speed grows by gravity; a step that would carry the faller's
// landing box through the top of a supporting object listed in LookupListA
// is cut to end on it; a landing, or a wall met while falling, bounces the
// speed back by the bounce factor.
#pragma once

#include <cstdint>

#include "collision/collision.h"
#include "objects/objects.h"

struct FallRule {
    int32_t gravity;     // added to the fall speed each step (1/512 px per step)
    int32_t maxSpeed;    // the fall speed's limit; 0 or less: none
    int32_t bounceMult;  // after a landing the speed is -(speed x bounceMult / 512)
    int32_t minOverlap;  // the landing boxes must overlap horizontally by more than this (px)
    bool againstMap;     // the move is stopped by the level map (else it moves freely)
    bool stopRiseAtWall; // a wall met while rising stops it (crates); else it bounces as a fall does (Schmucku)
    // Which listed objects it lands on.
    bool (*isSupport)(const GameObject& faller, const GameObject& other);
    // The box that lands and is landed on, relative to the object (px).
    Rect16 (*landingBox)(const GameObject& object);
};

struct FallResult {
    bool landed = false;  // it came to rest on a supporting object this step
    bool blocked = false; // the level map stopped its vertical move
    GameObject* support = nullptr;
};

// One step: fall speed + gravity (up to the limit), the landing test against
// every support in LookupListA (the nearest top wins), the move by (dx, step)
// and the bounce: blocked while not falling: speed 0 (with stopRiseAtWall);
// blocked otherwise, or landed: speed = -(speed x bounceMult / 512), 0 once
// that no longer shrinks it. The fall speed is 1/512 px per step.
FallResult FallAndStackCore(GameObject& object, int32_t& fallSpeed, int32_t dx, const FallRule& rule);
template <typename Speed>
FallResult FallAndStack(GameObject& object, Speed& fallSpeed, int32_t dx, const FallRule& rule)
{
    int32_t s = fallSpeed;
    const FallResult r = FallAndStackCore(object, s, dx, rule);
    fallSpeed = static_cast<Speed>(s);
    return r;
}

// The object's collision box (the crates' landing box).
Rect16 CollisionBoxOf(const GameObject& object);
