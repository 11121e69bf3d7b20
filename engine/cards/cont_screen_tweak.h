// Continue screen tuning (frames).
// The tweak group "cont_screen"; the table that describes it is in cont_screen_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct ContScreenTweakVars {
    int32_t fade_in_time;
    int32_t number_fade_time;
    int32_t wait_time1;
    int32_t wait_time2;
    int32_t fade_out_time;
    int32_t after_delay;
    int32_t music_start_time;
    int32_t music_fadeout_time;
    int32_t music_fadeout_speed;
};

extern ContScreenTweakVars ContScreenTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterContScreenTweak();
