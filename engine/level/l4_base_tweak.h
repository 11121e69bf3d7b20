// The tweak group "enemies_l4.l4_base": the camera wave of level 4 reads
// these two keys. The level-4 base's own module adds its keys here.
#pragma once

#include <cstdint>

struct L4BaseTweakVars {
    int32_t move_y_amplitude;  // camera wave amplitude (multiplies the sine)
    int32_t move_y_speed;      // wave phase per step
};

extern L4BaseTweakVars L4BaseTweak;

void RegisterL4BaseTweak();
