// Tuning of the Bully and its back shot: "enemies_l1.bully" and
// "enemies_l1.bully_backshot", and their level-6 twins "enemies_l6.bully_l6"
// and "enemies_l6.bully_l6_backshot".
#pragma once

#include <array>
#include <cstdint>

struct BullyTweakVars {
    int32_t score;
    int32_t score_hinten; // no key in the level-6 group: stays 0 there
    int32_t charge_time;
    int32_t shoot_dist;
    int32_t brake_speed_mult; // 0..511
    int32_t brake_dist;
    int32_t accel_speed;
    int32_t max_speed;
    int32_t explode_time;
    std::array<int32_t, 3> energy; // by p1
    int32_t anim_change_speed;
    int32_t kugel_max_speed;  // read by nothing
    int32_t kugel_accel;      // read by nothing
    int32_t kugel_brake;      // read by nothing
    int32_t soak_uppers_type; // 0, 1 or 2: score power-ups of kind 9 + type
    int32_t soak_uppers_num;
    int32_t soak_uppers_radius;
};
extern BullyTweakVars BullyTweak;
extern BullyTweakVars BullyL6Tweak;

struct BullyBackshotTweakVars {
    int32_t start_speed;
    int32_t accel;
    int32_t blink_speed;
    int32_t soak_add;
    int32_t soak_score;
    int32_t soak_force;
};
extern BullyBackshotTweakVars BullyBackshotTweak;
extern BullyBackshotTweakVars BullyL6BackshotTweak;

void RegisterBullyTweaks();
