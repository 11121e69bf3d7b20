// The water level of levels 2 and 5: a horizontal line that follows a table
// of waypoints (scroll x, line y) with a gentle wave. Objects and splashes
// test against it, the ship's reflection mirrors about it, and level 2 draws
// it as five coloured bands.
#pragma once

#include <cstdint>

constexpr int kWaterWaypoints = 30;

struct WaterState {
    uint32_t waypoint; // index of the current pair, 0..29
    int32_t speed;     // 1/512 px per step
    uint8_t disabled;
    int32_t level;   // 1/512 px
    int32_t levelPx; // px
};

extern WaterState Water;

// Start-up: the water line is empty and disabled.
void ResetWaterLine();
// Every level start and restart, from the scroll position.
void InitWaterLevel(bool enabled);
// One logic step (nothing while disabled).
void UpdateWaterLevel();
// The five bands of the level's colours at the overlay pass's Z.
void DrawWater();
// The water line in px and in 1/512 px.
int32_t WaterLevel();
int32_t WaterLevelFine();
