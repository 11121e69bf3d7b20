// Tuning of the Stosskanister: "enemies_l1.stosskanister" for type 22 and
// "enemies_l6.stosskanister_l6" for its level-6 twin, type 138.
#pragma once

#include <cstdint>

struct StosskanisterTweakVars {
    int32_t score;
    int32_t speed;       // bob: the vertical step at the top of the wave
    int32_t angle_speed; // bob phase per step
    int32_t stoss_speed; // push of a shot of up to 399 damage
    int32_t brake_mult;  // 0..511: what the push keeps per step, in 512ths
    int32_t energy;
    int32_t explode_time;
};
extern StosskanisterTweakVars StosskanisterTweak;
extern StosskanisterTweakVars StosskanisterL6Tweak;

void RegisterStosskanisterTweaks();
