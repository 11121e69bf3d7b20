// Ready card tuning (frames).
// The tweak group "ready"; the table that describes it is in ready_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct ReadyTweakVars {
    int32_t fade_in_time;
    int32_t fade_out_time;
    int32_t stay_time;
    int32_t after_delay;
    std::array<int32_t, 2> sfx_time;
};

extern ReadyTweakVars ReadyTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterReadyTweak();
