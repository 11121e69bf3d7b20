// The player's shots: the pool of 512, the shot list and its pass, the
// weapon table, and the direct weapons (normal shot, hypershot, beam,
// hyperbeam, rockets, bombs and their explosions) with their hit reactions.
#pragma once

#include <cstdint>

#include "objects/player_records.h"

struct GameObject;

// Weapon kinds.
constexpr uint8_t kWeaponNone = 0;
constexpr uint8_t kWeaponShot = 1;
constexpr uint8_t kWeaponBeam = 2;
constexpr uint8_t kWeaponBounce = 3;
constexpr uint8_t kWeaponXray = 4;
constexpr uint8_t kWeaponPod = 5;
constexpr uint8_t kWeaponSparkle = 6;

// Weapon rows the ship and the shots name.
constexpr uint8_t kRowSchuss = 1;
constexpr uint8_t kRowHypershot = 2;
constexpr uint8_t kRowBeam = 3;
constexpr uint8_t kRowBeamSegment = 4;
constexpr uint8_t kRowHyperbeam = 5;
constexpr uint8_t kRowHyperbeamSegment = 6;
constexpr uint8_t kRowRocketUpper = 21;
constexpr uint8_t kRowRocketLower = 22;
constexpr uint8_t kRowBombUpper = 23;
constexpr uint8_t kRowBombLower = 24;
constexpr uint8_t kRowExploUpper = 25;
constexpr uint8_t kRowExploLower = 26;
constexpr uint8_t kRowPod = 27;
// A row past the table (a stand-in hitter): read as kind 0.
constexpr int kWeaponRowCount = 29;

struct WeaponType {
    const char* name; // animation of the shot
    uint8_t kind;
    uint8_t blended; // 1: the blended draw list only
    ShotUpdateFn init;
    ShotUpdateFn update;
};

// The row, bound-checked: a row past the table reads as the empty row.
const WeaponType& WeaponRow(int row);

constexpr uint32_t kNoShotStamp = 0xFFFFFFFFu;

// Pool operations.
PlayerShot* AllocShotSlot();
void FreeShotSlot(PlayerShot& shot);
PlayerShot* SpawnPlayerShot(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn);
void InitPlayerShot(PlayerShot& shot, int32_t x, int32_t y, const ShotSpawn& spawn, uint32_t stamp);
void KillShot(PlayerShot& shot);
void KillBeamChain(PlayerShot& head);
bool IsBeamChainOnScreen(const PlayerShot& head);
void StartDelayedShot(PlayerShot& shot);
void ResetShotPool();
void UpdatePlayerShots();
int32_t AssignShotDepths(int32_t v);
// Spawns at the tail of the list (where new shots go).
PlayerShot* FireShot(uint8_t row, int32_t x, int32_t y, uint8_t p1 = 0, uint8_t p2 = 0);

// Hit reactions that the shot-versus-object pass calls.
void Schuss_HitEnemy(PlayerShot& shot, GameObject& object, uint8_t depthLayer);
void Hypershot_HitEnemy(PlayerShot& shot, GameObject* object, uint8_t depthLayer);
void Beam_HitEnemy(PlayerShot& shot, GameObject& object);

// The shot work areas by row.
struct BeamWork { // rows 3..6
    uint8_t delay;
    uint8_t segmentNumber;
    uint8_t segmentsSpawned; // hyperbeam head
};
struct SteeringWork {       // rows 21..24
    uint8_t startCountdown; // rockets: steps of the start phase left; bombs: age
    uint8_t retargetCountdown;
    uint8_t steering; // 0 level, 1 toward +axis, 2 toward -axis
};
struct ExploWork { // rows 25, 26
    uint16_t accumulator;
};
static_assert(sizeof(BeamWork) <= sizeof(PlayerShot::work));
static_assert(sizeof(SteeringWork) <= sizeof(PlayerShot::work));
static_assert(sizeof(ExploWork) <= sizeof(PlayerShot::work));

void RegisterShotCallbacks();
