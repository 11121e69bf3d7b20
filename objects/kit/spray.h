// Spray bursts (Plumps, Blumes, Gripas): a countdown in 1/8 steps fires one
// falling bullet each time it runs below zero, in a random direction within a
// spread around a base direction, until the burst's shots are out; the
// caller then pauses the spray its own way (a mode, a lock or a charge pause).
#pragma once

#include <cstdint>

#include "objects/objects.h"

struct SprayBurst {
    int32_t period;    // the countdown's reload, 1/8 steps (8 = one shot a step)
    int32_t spread;    // the random range of directions (512 steps per turn)
    int32_t baseAngle; // the spread is centred on it (128 straight up)
    int32_t force;     // p2 of the bullet: its throwing force
    int32_t shotsPerBurst;
    int type;      // the bullet's type (the falling bullet)
    uint8_t flags; // its spawn flags (centre x and y, or 0)
};

struct SprayShot {
    bool fired = false;      // the countdown ran out this step (even when the pool was full)
    bool burstEnded = false; // that was the burst's last shot: shots left is full again
    GameObject* bullet = nullptr;
};

// One step of the spray: countdown - 8; below 0 it gains the period and a
// bullet is appended at (x, y) px, p1 = (base + r - spread / 2) >> 1 (256
// steps) with r the next RandomStateA value mod the spread, p2 = the force.
// Shots left - 1; at 0 it is reloaded and the burst has ended. The counters
// advance whether or not the pool had room; the caller sets what the bullet
// needs beyond its record (its minimum flight distance).
SprayShot SprayStep(uint8_t& countdown, uint8_t& shotsLeft, const SprayBurst& spray, int32_t x, int32_t y);
