/*
 * Describes the logo's frame timings as the tweak group "logos", tying each key to a list in
 * LogosTweak; RegisterLogosTweak hands it to the registry.
 */
#include "frontend/logos_tweak.h"

#include "tweak/tweak_registry.h"

LogosTweakVars LogosTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTimeList("fade_in_time", LogosTweak.fade_in_time, 30),
    TwTimeList("stay_time", LogosTweak.stay_time, 90),
    TwTimeList("fade_out_time", LogosTweak.fade_out_time, 30),
    TwTimeList("after_delay", LogosTweak.after_delay, 10),
};

const TweakGroupDef kGroup{"logos", kEntries};

} // namespace

void RegisterLogosTweak() { RegisterTweakGroup(kGroup); }
