// The tweak group "weapons": strengths of the player's weapons (read by the
// shot-versus-object pass and the shots themselves), the rockets' and
// bombs' flight and the locks between volleys.
#pragma once

#include <array>
#include <cstdint>

struct WeaponsTweakVars {
    int32_t shot_strength;
    int32_t beam_strength;
    int32_t beam_slice_strength;
    std::array<int32_t, 3> hypershot_strength;  // by weapon level
    std::array<int32_t, 3> hyperbeam_strength;
    std::array<int32_t, 3> rocket_strength;
    std::array<int32_t, 3> bomb_strength;
    int32_t rocket_lock;
    std::array<int32_t, 6> rocket_start_x;      // 1 entry for level 1, 2 for level 2, 3 for level 3
    std::array<int32_t, 6> rocket_start_x_speed;
    std::array<int32_t, 6> rocket_start_y_speed;
    std::array<int32_t, 6> rocket_start_length;
    int32_t rocket_x_accel;
    int32_t rocket_x_max_speed;
    std::array<int32_t, 3> rocket_y_brake_mult;
    std::array<int32_t, 3> rocket_y_accel;
    std::array<int32_t, 3> rocket_y_max_speed;
    int32_t rocket_target_lock_time;
    std::array<int32_t, 3> rocket_anvisierbereich;
    int32_t bomb_lock;
    std::array<int32_t, 3> bomb_start_x;
    std::array<int32_t, 3> bomb_start_y;
    int32_t bomb_start_time;
    std::array<int32_t, 3> bomb_start_x_speed;
    std::array<int32_t, 3> bomb_start_y_speed;
    int32_t bomb_y_accel;
    int32_t bomb_y_max_speed;
    std::array<int32_t, 3> bomb_x_accel;
    std::array<int32_t, 3> bomb_x_brake_mult;
    std::array<int32_t, 3> bomb_x_max_speed;
    int32_t bomb_target_lock_time;
    std::array<int32_t, 3> bomb_anvisierbereich;
    int32_t explosion_anim_speed;
    int32_t explosion_hit_time;                 // explosion frames that still hurt
    // The trail weapons (bounce and X-ray), by weapon level where a list.
    std::array<int32_t, 3> bounce_strength;
    std::array<int32_t, 3> bounce_length;    // shots per chain
    std::array<int32_t, 3> bounce_num_prall; // wall contacts a head survives, plus one
    int32_t bounce_speed;                    // sub-steps (px) per step
    int32_t bounce_dy;
    std::array<int32_t, 3> xray_strength;
    std::array<int32_t, 3> xray_length;
    std::array<int32_t, 3> xray_num_prall;
    int32_t xray_speed;
};

extern WeaponsTweakVars WeaponsTweak;

void RegisterWeaponsTweak();
