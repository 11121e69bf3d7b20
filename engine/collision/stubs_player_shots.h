// Stand-ins for the player's shots and the pod as far as the shot-versus-
// object pass needs them: a minimal shot record and its list, the pod's
// record, and the shot reactions. Replaced by the player-shot module
// (PlayerShot, ShotPool, SpawnPlayerShot, KillShot, KillBeamChain and the
// HitEnemy reactions), the trail-weapon module (the end states) and the pod
// module (Pod, AddPodSlice); the pass then drops the suffix. Each reaction
// only records that it was called, so tests can check the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/drawable.h"

struct GameObject;
struct PlayerShot_Stub;

using ShotUpdateFn_Stub = void (*)(PlayerShot_Stub&);

struct PlayerShot_Stub : Drawable {
    PlayerShot_Stub* next = nullptr;
    PlayerShot_Stub* previous = nullptr;
    ShotUpdateFn_Stub update = nullptr;
    uint16_t hitStrength = 0;    // strength
    uint16_t pierceStrength = 0; // pass strength
    uint8_t weapon = 0;          // weapon row 0..27
    uint8_t p1 = 0;
    uint8_t p2 = 0;              // weapon level 0..2
    uint8_t trailIndex = 0;
    bool live = false;
};

constexpr int kShotPoolSize_Stub = 512;

struct ShotPool_Stub {
    PlayerShot_Stub shots[kShotPoolSize_Stub];
    PlayerShot_Stub* head = nullptr;
    PlayerShot_Stub* tail = nullptr;
};
extern ShotPool_Stub Shots_Stub;

// The pod as a hitter: state 0 = no pod, 1 = fired away.
struct Pod_Stub : Drawable {
    uint8_t state = 0;
    uint16_t sliceStrength = 0;     // contact strength
    uint16_t firedAwayStrength = 0;
};
extern Pod_Stub PodRecord_Stub;

// Every reaction call, in order, e.g. "Schuss_HitEnemy", "KillShot",
// "SpawnPlayerShot(25,84,71,20)", "AddPodSlice(-1)".
extern std::vector<std::string> ShotCalls_Stub;

void ResetShots_Stub();
// Appends a shot of the row at (x, y) px with the given first parameter.
PlayerShot_Stub* SpawnPlayerShot_Stub(uint8_t row, int32_t x, int32_t y, uint8_t p1);
void KillShot_Stub(PlayerShot_Stub& shot);
void KillBeamChain_Stub(PlayerShot_Stub& head);
void Schuss_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject& object, uint8_t depthLayer);
void Hypershot_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject& object, uint8_t depthLayer);
void Beam_HitEnemy_Stub(PlayerShot_Stub& shot, GameObject& object);
void Bounce_UpdateEnd_Stub(PlayerShot_Stub& shot);
void Xray_UpdateEnd_Stub(PlayerShot_Stub& shot);
void AddPodSlice_Stub(int n);
