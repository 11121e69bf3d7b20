// GameObject: the record of every enemy, enemy bullet, boss part, crate,
// power-up carrier and effect of a level, and the pool that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "objects/drawable.h"

struct GameObject;

using InitFn = void (*)(GameObject&);
using UpdateFn = void (*)(GameObject&);
// hit (object, hitter, damage) -> true when the hit counts. The hitter is a
// player shot, the pod or a stand-in record; all begin with Drawable.
using HitFn = bool (*)(GameObject&, Drawable& hitter, int32_t damage);
// soak (object) -> true when the object was absorbed.
using SoakFn = bool (*)(GameObject&);

constexpr int kObjectPoolSize = 512;
constexpr uint16_t kNoPart = 0xFFFF;
constexpr uint16_t kNotListed = 0xFFFF;
constexpr uint32_t kNoStamp = 0xFFFFFFFFu;
// The work areas start on this boundary, so that typed views of them
// (objects/work_area.h) may hold 16- and 32-bit fields.
constexpr std::size_t kWorkAreaAlign = 4;

struct GameObject : Drawable {
    GameObject* next = nullptr;      // update list
    GameObject* previous = nullptr;
    UpdateFn update = nullptr;       // the object's update for one logic step
    uint8_t type = 0;                // 0 marks a free record
    uint8_t hittable = 0;
    uint8_t energyBytes[3] = {};     // 24-bit signed, most significant first
    uint8_t p1 = 0, p2 = 0, p3 = 0;  // spawn parameters 1..3
    alignas(kWorkAreaAlign) uint8_t workA[32] = {};          // byte 0: p4 for some types; 6 flash timer; 7 death counter; 28..29 zoom
    GameObject* owner = nullptr;
    alignas(kWorkAreaAlign) uint8_t workB[20] = {};
    uint16_t parts[8] = {kNoPart, kNoPart, kNoPart, kNoPart, kNoPart, kNoPart, kNoPart, kNoPart};
    alignas(kWorkAreaAlign) uint8_t workC[8] = {};           // byte 0: type of the shooter of a bullet
    UpdateFn delayedUpdate = nullptr;
    uint32_t spawnStamp = kNoStamp;
    uint16_t obstacleIndex = kNotListed;
    uint8_t lookupIndexA = 0;
    uint8_t lookupIndexB = 0;
    // Whether the record went into the blended draw list, kept so that
    // removal always takes it out of the list it was put in.
    uint8_t inBlendList = 0;

    int32_t Energy() const
    {
        const uint32_t v = (uint32_t(energyBytes[0]) << 16) | (uint32_t(energyBytes[1]) << 8) | energyBytes[2];
        return static_cast<int32_t>(v << 8) >> 8; // sign-extend 24 bits
    }
    void SetEnergy(int32_t e)
    {
        const uint32_t v = static_cast<uint32_t>(e);
        energyBytes[0] = static_cast<uint8_t>(v >> 16);
        energyBytes[1] = static_cast<uint8_t>(v >> 8);
        energyBytes[2] = static_cast<uint8_t>(v);
    }

    uint8_t& FlashTimer() { return workA[6]; }
    uint8_t& DeathCounter() { return workA[7]; }
    uint16_t Zoom() const { return static_cast<uint16_t>(workA[28] | (workA[29] << 8)); }
    void SetZoom(uint16_t z)
    {
        workA[28] = static_cast<uint8_t>(z);
        workA[29] = static_cast<uint8_t>(z >> 8);
    }
    uint8_t& ShooterType() { return workC[0]; }
};

// Spawn flags.
constexpr uint8_t kSpawnCentreX = 0x01;
constexpr uint8_t kSpawnCentreY = 0x02;
constexpr uint8_t kSpawnOwnerGiven = 0x04;

struct SpawnRecord {
    uint8_t type = 0;
    uint8_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    uint8_t flags = 0;
    GameObject* owner = nullptr;
};

struct ObjectPool {
    GameObject records[kObjectPoolSize];
    GameObject* head = nullptr;
    GameObject* tail = nullptr;
    uint32_t bitmap[16] = {};
    uint32_t count = 0;
    uint8_t updating = 0;
    uint8_t passCounter = 255;
    // Raised when a slot is freed; checked references compare it.
    uint16_t generation[kObjectPoolSize] = {};
};

// The one pool of the game, and the per-slot side tables.
extern ObjectPool Objects;
extern uint32_t KillScores[kObjectPoolSize];
// Per-slot buffer for a trail or a list of attached objects. Larger than the
// 128 bytes of a 32-bit build, so that 32 references fit with 8-byte pointers.
constexpr int kSlotBufferBytes = 320;
alignas(8) extern uint8_t SlotBuffer[kObjectPoolSize][kSlotBufferBytes];
// Live objects of kinds 10 and 11.
extern uint16_t BulletCount;

inline int SlotOf(const GameObject& o) { return static_cast<int>(&o - Objects.records); }
