// Tuning of the common objects: the groups "enemies.powerupper",
// "enemies.star", "enemies.explosion", "enemies.roehre",
// "enemies.laseroutput_*" and "enemies_l1.kiste_l1".
#pragma once

#include <array>
#include <cstdint>

struct PowerupperTweakVars {
    int32_t x_speed;
    int32_t y_speed;
    int32_t angle_speed;
    int32_t anim_speed;
    int32_t flip_time;
    int32_t wackel_speed;
    int32_t wackel_amplitude;
    int32_t energy;
    std::array<int32_t, 12> score; // entry 0: opening a carrier; entry k: collecting item k
    int32_t soakup_accel;
    int32_t soakup_max_speed;
    int32_t soakup_min_speed;
    int32_t soakup_start_speed;
    int32_t soakup_angle_speed;
    uint8_t soakup_soak_len;
};
extern PowerupperTweakVars PowerupperTweak;

struct StarTweakVars {
    int32_t wackel_speed;
    int32_t wackel_amplitude;
    int32_t blink_speed1;
    int32_t blink_speed2;
    int32_t blink_speed_accel;
    int32_t blink_helligkeit1;
    int32_t blink_helligkeit2;
    int32_t blink_helligkeit_accel;
    int32_t score;
};
extern StarTweakVars StarTweak;

struct ExplosionTweakVars {
    int32_t anim_speed;
    int32_t hit_time;
};
extern ExplosionTweakVars ExplosionTweak;

struct KisteL1TweakVars {
    int32_t energy;
    int32_t score;
};
extern KisteL1TweakVars KisteL1Tweak;

struct RoehreTweakVars {
    std::array<int32_t, 2> anim_speed; // level 1, other levels
};
extern RoehreTweakVars RoehreTweak;

// One of the eleven muzzle-emitter groups (laseroutput_b11 ... laseroutput_b6b).
struct LaserOutputTweakVars {
    int32_t xrange;
    int32_t yrange;
    int32_t dpos;
    int32_t strength;
    int32_t teil_speed;
    int32_t teil_fade;
};
constexpr int kLaserOutputVariants = 11;
extern LaserOutputTweakVars LaserOutputTweak[kLaserOutputVariants];

void RegisterCommonObjectTweaks();
