// Scrolling and spawning: the scroll advances every logic step, placements
// within 640 px of the left screen edge are spawned, the layer windows take
// their newly visible records, and levels 1 and 4 move the camera.
#pragma once

#include <cstdint>

#include "level/level.h"

// One logic step of scrolling and spawning; speed in 1/512 px.
void LevelScrollStep(Level& level, int32_t speed);
// Sets the scroll to x px for a start or restart and restores the collision map.
void LevelResetTo(Level& level, int32_t x);
// Spawns the placements already visible at a start or restart.
void LevelPreSpawn(Level& level);
// Trigger x of the n-th checkpoint placement of the active level (0 for n = 0;
// the last one for n beyond it).
int32_t CheckpointX(uint32_t n);
// How far behind the view a placement of the type may lie and still be
// created at a restart; -1 for types without a margin.
int32_t PreSpawnMargin(uint8_t type, uint8_t p1);
