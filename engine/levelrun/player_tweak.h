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
    // Soaking and the protector orbs.
    int32_t soak_degrade;
    int32_t soak_power_accel;
    int32_t soak_power_brems;
    int32_t soak_power_max;
    std::array<int32_t, 16> soak_dist_atten; // pull by distance, in 32-px bands
    int32_t soak_blink_limit;
    int32_t soak_blink_strength;
    int32_t soak_blink_strength_accel;
    int32_t soak_blink_speed;
    int32_t soak_activate_color_strength; // read by nothing
    int32_t soak_activate_color_speed;    // read by nothing
    int32_t pad_max_speed;
    int32_t pad_accel;
    // Segments of bounce / X-ray chains that may be alive at once.
    int32_t bounce_length_lock;
    int32_t xray_length_lock;
};

extern PlayerTweakVars PlayerTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterPlayerTweak();
