// Tuning of level 1's heavier enemies: "enemies_l1.abprallkiste" and its
// level-6 twin "enemies_l6.abprallkiste_l6", "enemies_l1.rotatecannon".
#pragma once

#include <cstdint>

struct AbprallkisteTweakVars {
    int32_t speed;
    int32_t explode_time;
    int32_t explode_speed_mult;
    int32_t energy;
    int32_t score;
};
extern AbprallkisteTweakVars AbprallkisteTweak;
extern AbprallkisteTweakVars AbprallkisteL6Tweak;

struct RotatecannonTweakVars {
    int32_t ball_energy;
    int32_t ball_score;
    int32_t score;
    int32_t rotate_speed;
    int32_t charge_time;
    int32_t shoot_pos_delay;
    int32_t explode_time;
};
extern RotatecannonTweakVars RotatecannonTweak;

void RegisterHeavyEnemyTweaks();
