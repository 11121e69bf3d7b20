// Tuning of level 1's heavier enemies: "enemies_l1.abprallkiste" and its
// level-6 twin "enemies_l6.abprallkiste_l6".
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

void RegisterHeavyEnemyTweaks();
