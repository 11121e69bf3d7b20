// The tweak group "pod": the pod's animation, steering, flight, follow
// timing, slice heat and absorb flash. The table that describes it is in
// pod_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct PodTweakVars {
    std::array<int32_t, 3> anim_speed;  // by pod level
    std::array<int32_t, 2> x_max_speed; // 0 returning / fired, 1 following
    std::array<int32_t, 2> y_max_speed;
    int32_t x_accel;
    int32_t y_accel;
    int32_t x_brake;
    int32_t y_brake;
    int32_t fire_away_speed;
    int32_t follow_lock_time;
    int32_t follow_try_other_side_time;
    int32_t slice_add;
    int32_t slice_max;
    int32_t slice_blink_limit;
    int32_t slice_recover;
    int32_t slice_score;
    int32_t slice_blink_speed;
    int32_t slice_strength;
    int32_t fired_away_strength;
    int32_t absorb_blink_time;
};

extern PodTweakVars PodTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterPodTweak();
