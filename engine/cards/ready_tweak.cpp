/*
 * Ties the fields of ReadyTweak to text keys in one table and hands that table to the tweak
 * registry as the group "ready".
 */
#include "cards/ready_tweak.h"

#include "tweak/tweak_registry.h"

ReadyTweakVars ReadyTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("fade_in_time", ReadyTweak.fade_in_time, 50),
    TwTime("fade_out_time", ReadyTweak.fade_out_time, 50),
    TwTime("stay_time", ReadyTweak.stay_time, 50),
    TwTime("after_delay", ReadyTweak.after_delay, 10),
    TwTimeList("sfx_time", ReadyTweak.sfx_time, 90),
};

const TweakGroupDef kGroup{"ready", kEntries};

} // namespace

void RegisterReadyTweak() { RegisterTweakGroup(kGroup); }
