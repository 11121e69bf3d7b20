// The player's ship: its set-up at every start and restart, the fly-in,
// steering, the guns and the charge, wall contact, the timed explosion of
// its death, and the depth values of the player side's records.
#pragma once

#include <cstdint>

#include "objects/player_records.h"

struct GameObject;
struct GameModules;

void InitPlayer(int32_t startScrollX);
void UpdatePlayer();
void ControlPlayer();
void FlyPlayerIn();
void UpdatePlayerExplosion();
// True when the hit counted (the ship was vulnerable).
bool HitPlayer();
void RemovePusher(GameObject& object);
void AssignPlayerDepths(int32_t v);

// The player side's entries of the module table and its callbacks.
void InstallPlayerModules(GameModules& modules);
