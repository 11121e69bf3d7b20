// Ship tuning as far as the engine reads it (lives, death, soak and charge gauges); the ship's own keys join this table.
// The tweak group "player"; the table that describes it is in player_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct PlayerTweakVars {
    int32_t start_lives;
    int32_t start_continues;
    int32_t explode_time_with_wait;
    int32_t soak_max;
    int32_t pad_absorb_blink_time;
    int32_t charge_time;
    int32_t charge_blink_strength;
    std::array<int32_t, 16> soak_dist_atten; // pull of the soak field by distance, 32 px per entry
};

extern PlayerTweakVars PlayerTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterPlayerTweak();
