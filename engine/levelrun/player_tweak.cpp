#include "levelrun/player_tweak.h"

#include "tweak/tweak_registry.h"

PlayerTweakVars PlayerTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwInt("start_lives", PlayerTweak.start_lives, 4),
    TwInt("start_continues", PlayerTweak.start_continues, 4),
    TwTime("explode_time_with_wait", PlayerTweak.explode_time_with_wait, 140),
    TwInt("soak_max", PlayerTweak.soak_max, 20000),
    TwTime("pad_absorb_blink_time", PlayerTweak.pad_absorb_blink_time, 5),
    TwTime("charge_time", PlayerTweak.charge_time, 60),
    TwInt("charge_blink_strength", PlayerTweak.charge_blink_strength, 128),
    TwIntList("soak_dist_atten", PlayerTweak.soak_dist_atten, 255),
};

const TweakGroupDef kGroup{"player", kEntries};

} // namespace

void RegisterPlayerTweak() { RegisterTweakGroup(kGroup); }
