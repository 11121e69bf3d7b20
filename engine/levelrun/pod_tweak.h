// Pod tuning as far as the engine reads it; the pod's own keys join this table.
// The tweak group "pod"; the table that describes it is in pod_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct PodTweakVars {
    int32_t absorb_blink_time;
};

extern PodTweakVars PodTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterPodTweak();
