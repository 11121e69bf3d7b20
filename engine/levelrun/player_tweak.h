// The tweak group "player": the ship's flight, guns, charge, death, score
// and soak gauges. The table that describes it is in player_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct PlayerTweakVars {
    int32_t start_lives;
    int32_t start_continues;
    int32_t speed_low;
    int32_t speed_mid;
    int32_t speed_high;
    int32_t anim_speed;                // read by nothing
    int32_t shoot_lock_time;
    int32_t charge_time;
    int32_t charge_sfx_start_time;
    int32_t charge_sfx_volume_falloff;
    int32_t charge_blink_speed;
    int32_t charge_blink_strength;
    int32_t chain_timeout;
    int32_t down_force_brake_mult;
    int32_t max_down_force;            // read by the waterfall
    int32_t explode_time;
    int32_t explode_time_with_wait;
    int32_t flying_in_accel;
    int32_t flying_in_brake;
    int32_t flying_in_max_speed;
    int32_t wall_hit_count;
    int32_t wall_hit_blink_speed;
    int32_t wall_hit_blink_accel;
    int32_t wall_hit_blink_max_speed;
    int32_t bounce_lock;
    int32_t xray_lock;
    int32_t schuss_speed;
    int32_t hypershot_speed;
    int32_t beam_speed;
    int32_t hyperbeam_speed;
    std::array<int32_t, 10> life_get_score1000; // thresholds in thousands
    int32_t soak_start;
    int32_t soak_max;
    int32_t soak_regenerate;
    std::array<int32_t, 3> soak_up;    // meter bonus of the power-ups 9..11
    int32_t pad_absorb_blink_time;
    std::array<int32_t, 16> soak_dist_atten; // pull of the soak field by distance, 32 px per entry
    // Soaking and the protector orbs.
    int32_t soak_degrade;
    int32_t soak_power_accel;
    int32_t soak_power_brems;
    int32_t soak_power_max;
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
