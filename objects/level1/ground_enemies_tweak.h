// Tuning of level 1's walkers and lumps: "enemies_l1.walker" (its own keys,
// then the bullet keys of WalkerTweak), "enemies_l1.blaster", "enemies_l1.lumps" and the level-6
// twin "enemies_l6.lumps_l6".
#pragma once

#include <array>
#include <cstdint>

// The two-row lists are indexed with the placement's p2. The periods are copied into byte
// counters, so they have to stay within 1 to 255; a shoot_period of 0 would wrap to 255 at the
// first countdown.
struct WalkerOwnTweakVars {
    int32_t score;
    int32_t energy;
    std::array<int32_t, 2> x_speed;
    int32_t fall_accel;
    int32_t max_y_speed;
    std::array<int32_t, 2> anim_speed;
    int32_t shoot_period;
    int32_t explode_period;
    int32_t explode_x_brake;
    int32_t neighbors_max_x_dist;
    int32_t neighbors_shoot_lock_time;
};
extern WalkerOwnTweakVars WalkerOwnTweak;

constexpr int kLumpSizes = 3;
// Rows a placement can choose from with p1, for animation and movement alike.
constexpr int kLumpRows = 20;
struct LumpsTweakVars {
    std::array<int32_t, kLumpSizes> score;
    std::array<int32_t, kLumpSizes> energy;
    std::array<int32_t, kLumpRows> anim_speed;
    std::array<int32_t, kLumpRows> move_speed;
    std::array<int32_t, kLumpSizes> zoom_start; // level 6 only
    std::array<int32_t, kLumpSizes> zoom_speed;
};
extern LumpsTweakVars LumpsTweak;
extern LumpsTweakVars LumpsL6Tweak;

struct BlasterTweakVars {
    int32_t rotate_speed;
    int32_t rotate_lock_after_shoot;
    int32_t shoot_period;
    int32_t shoot_max_angle_diff;
    // In px from the pivot to the point where the shot appears.
    int32_t abschuss_radius;
    int32_t bullet_speed;
    int32_t bullet_anim_speed;
    // Passed to the pull on the shot and to CheckSoakForce, so both work with the same strength.
    int32_t bullet_soak_force;
    int32_t bullet_soak_add;
    int32_t bullet_soak_score;
    int32_t bullet_zoom_start;
    int32_t bullet_zoom_speed;
    // Nonzero switches off the terrain test for the shot's whole flight.
    uint8_t bullet_go_through_walls;
    uint8_t bullet_soak_len;
};
extern BlasterTweakVars BlasterTweak;

void RegisterGroundEnemyTweaks();
