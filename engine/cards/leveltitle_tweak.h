// Level title card tuning (frames); the lists hold one value per level.
// The tweak group "leveltitle"; the table that describes it is in leveltitle_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct LeveltitleTweakVars {
    int32_t fade_in_time;
    int32_t stay_time;
    int32_t fade_out_time;
    int32_t after_delay;
    std::array<int32_t, 6> music_time;
    std::array<int32_t, 6> music_fade_in_speed;
};

extern LeveltitleTweakVars LeveltitleTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLeveltitleTweak();
