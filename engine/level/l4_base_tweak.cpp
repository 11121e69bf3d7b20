/*
 * Holds the two camera wave values, zero at program start, and hands their key table to the tweak
 * registry on request.
 */
#include "level/l4_base_tweak.h"

#include "tweak/tweak_registry.h"

L4BaseTweakVars L4BaseTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwInt("move_y_amplitude", L4BaseTweak.move_y_amplitude, 5),
    TwSpeed("move_y_speed", L4BaseTweak.move_y_speed, 16),
};

const TweakGroupDef kGroup{"enemies_l4.l4_base", kEntries};

} // namespace

void RegisterL4BaseTweak() { RegisterTweakGroup(kGroup); }
