#include "levelrun/pod_tweak.h"

#include "tweak/tweak_registry.h"

PodTweakVars PodTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("absorb_blink_time", PodTweak.absorb_blink_time, 5),
};

const TweakGroupDef kGroup{"pod", kEntries};

} // namespace

void RegisterPodTweak() { RegisterTweakGroup(kGroup); }
