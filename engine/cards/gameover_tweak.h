// Game-over sequence tuning (frames); pic_time is carried in the file only (the pictures take the title group's times).
// The tweak group "gameover"; the table that describes it is in gameover_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct GameoverTweakVars {
    std::array<int32_t, 3> text_time;
    int32_t mid_delay;
    std::array<int32_t, 3> pic_time;
    int32_t pre_delay;
    int32_t after_delay;
    int32_t music_start_time;
    int32_t music_fade_out_time;
    int32_t music_fade_out_speed;
};

extern GameoverTweakVars GameoverTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterGameoverTweak();
