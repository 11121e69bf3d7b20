/*
 * Binds the pod's movement, firing and slice tuning values to names in a constant table and
 * registers it as a group of its own. PodTweak is the shared storage: the table refers to its
 * fields, so a value written through a row is what readers of the struct see.
 */
#include "levelrun/pod_tweak.h"

#include "tweak/tweak_registry.h"

PodTweakVars PodTweak;

namespace {

// The pod blinks from a slice value of 750 on, so slice_blink_limit has to stay below slice_max,
// here 1000, if the blink is to show before the maximum.
constexpr TweakEntry kEntries[] = {
    TwSpeedList("anim_speed", PodTweak.anim_speed, 192),
    TwSpeedList("x_max_speed", PodTweak.x_max_speed, 1440),
    TwSpeedList("y_max_speed", PodTweak.y_max_speed, 720),
    TwAccel("x_accel", PodTweak.x_accel, 256),
    TwAccel("y_accel", PodTweak.y_accel, 256),
    TwAccel("x_brake", PodTweak.x_brake, 256),
    TwAccel("y_brake", PodTweak.y_brake, 256),
    TwSpeed("fire_away_speed", PodTweak.fire_away_speed, 6200),
    TwTime("follow_lock_time", PodTweak.follow_lock_time, 180),
    TwTime("follow_try_other_side_time", PodTweak.follow_try_other_side_time, 30),
    TwSpeed("slice_add", PodTweak.slice_add, 15),
    TwInt("slice_max", PodTweak.slice_max, 1000),
    TwInt("slice_blink_limit", PodTweak.slice_blink_limit, 750, "Ab diesem Slice-Wert blinkt der Pod"),
    TwSpeed("slice_recover", PodTweak.slice_recover, 45),
    TwSpeed("slice_score", PodTweak.slice_score, 16),
    TwSpeed("slice_blink_speed", PodTweak.slice_blink_speed, 25),
    TwInt("slice_strength", PodTweak.slice_strength, 200),
    TwSpeed("fired_away_strength", PodTweak.fired_away_strength, 200),
    TwTime("absorb_blink_time", PodTweak.absorb_blink_time, 5),
};

const TweakGroupDef kGroup{"pod", kEntries};

} // namespace

void RegisterPodTweak() { RegisterTweakGroup(kGroup); }
