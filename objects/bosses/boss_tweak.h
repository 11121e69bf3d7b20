// The keys every boss group (enemies_l1.boss1 ... enemies_l6.boss6) holds;
// each boss module adds its own keys to its group's table here.
#pragma once

#include <cstdint>

struct BossTweakVars {
    int32_t energy;
    int32_t blink_strength;
    int32_t initial_wait;
    int32_t explode_time; // explode_time (boss 1) / exploding_time (bosses 2-6)
    int32_t level_quit_time;
    int32_t timeout;      // seconds
    int32_t score;
    int32_t music_start_time;
    int32_t alarm_sfx_time;
    int32_t fanfare_start_time;
};
extern BossTweakVars BossTweak[6];

void RegisterBossTweaks();
