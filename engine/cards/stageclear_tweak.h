// Stage-clear tally tuning (frames; count_num_ticks is a time entry used as a count).
// The tweak group "stageclear"; the table that describes it is in stageclear_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct StageclearTweakVars {
    int32_t fade_in_time;
    int32_t fade_out_time;
    int32_t wait_time;
    int32_t after_delay;
    int32_t music_stop_time;
    int32_t count_tick_time;
    int32_t count_num_ticks;
};

extern StageclearTweakVars StageclearTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterStageclearTweak();
