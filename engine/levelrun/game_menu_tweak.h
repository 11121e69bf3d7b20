// Pause menu tuning: the level's pause fade, the dialog's fades and the return-to-title delays.
// The tweak group "game_menu"; the table that describes it is in game_menu_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct GameMenuTweakVars {
    int32_t white_in_speed;
    int32_t white_out_speed;
    int32_t fade_in_speed;
    int32_t fade_out_speed;
    int32_t pre_delay;
    int32_t after_delay;
    int32_t rtt__after_delay;
    int32_t rtt__music_delay;
};

extern GameMenuTweakVars GameMenuTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterGameMenuTweak();
