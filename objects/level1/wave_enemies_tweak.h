// Tuning of level 1's small flying and mounted enemies: "enemies_l1.glada",
// "enemies_l1.boga", "enemies_l1.cannon", "enemies_l1.flyer" and the
// level-6 twins "enemies_l6.glada_l6", "enemies_l6.boga_l6".
#pragma once

#include <array>
#include <cstdint>

struct GladaTweakVars {
    int32_t score;
    // Given instead of score when p3 has bit value 2.
    int32_t early_score;
    int32_t energy;
    int32_t x_speed;
    // Peak vertical speed of the wave, chosen by p2.
    std::array<int32_t, 10> y_speed;
    int32_t angle_speed;
    // Counted down in a byte: 1..255 updates.
    int32_t shoot_period;
};
extern GladaTweakVars GladaTweak;
extern GladaTweakVars GladaL6Tweak;

struct BogaTweakVars {
    int32_t score;
    int32_t energy;
    int32_t x_speed;
    // 512 advances one frame per update.
    int32_t anim_speed;
    int32_t shoot_period;
    int32_t shoot_period_start;
    // Updates between the three shots of a salvo; the set-back of the later shots is computed from
    // it too.
    int32_t shoot_sub_period;
    int32_t shoot_min_angle; // 256 steps per turn
    int32_t shoot_max_angle;
    int32_t bullet_speed;
    int32_t bullet_soak_force;
    int32_t bullet_soak_add;
    int32_t bullet_soak_score;
    uint8_t bullet_soak_len; // 2..5
};
extern BogaTweakVars BogaTweak;
extern BogaTweakVars BogaL6Tweak;

struct CannonTweakVars {
    int32_t score;
    int32_t energy;
    int32_t charge_speed;
    int32_t cool_speed;
    // Updates for which a cannon's neighbours may not fire after it has fired; stored in a byte.
    int32_t neighbors_lock_time;
};
extern CannonTweakVars CannonTweak;

// Sizes the lists below and limits p1 before it indexes the flyer table.
constexpr int kFlyerVariants = 9;
struct FlyerTweakVars {
    int32_t score;
    int32_t energy;
    // Pixels between followers, turned into a delay through speed.
    int32_t next_dist;
    std::array<int32_t, kFlyerVariants> speed;
    std::array<int32_t, kFlyerVariants> angle_speed;
    std::array<int32_t, kFlyerVariants> time_before_rot;
    std::array<int32_t, kFlyerVariants> time_before_fly;
    int32_t roehre_pre_blink_time;
    int32_t roehre_blink_num;
    // World x in pixels the ship must reach before variant 4 starts.
    int32_t von_hinten_x;
};
extern FlyerTweakVars FlyerTweak;

void RegisterWaveEnemyTweaks();
