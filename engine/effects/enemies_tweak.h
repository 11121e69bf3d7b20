// Tuning of the enemies shared by every level: the enemy hit sounds' periods
// (tweak group "enemies"; the table is in enemies_tweak.cpp).
#pragma once

#include <cstdint>

struct EnemiesTweakVars {
    int32_t enemy_hit_sfx_period;
    int32_t boss_hit_sfx_period;
};

extern EnemiesTweakVars EnemiesTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterEnemiesTweak();
