/*
 * Ties the level title timings to the tweak registry: each table entry joins a text key to a field
 * of LeveltitleTweak, and the register function hands the table over under one group name.
 */
#include "cards/leveltitle_tweak.h"

#include "tweak/tweak_registry.h"

LeveltitleTweakVars LeveltitleTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("fade_in_time", LeveltitleTweak.fade_in_time, 50),
    TwTime("stay_time", LeveltitleTweak.stay_time, 50),
    TwTime("fade_out_time", LeveltitleTweak.fade_out_time, 50),
    TwTime("after_delay", LeveltitleTweak.after_delay, 10),
    TwTimeList("music_time", LeveltitleTweak.music_time, 80),
    TwSpeedList("music_fade_in_speed", LeveltitleTweak.music_fade_in_speed, 48),
};

const TweakGroupDef kGroup{"leveltitle", kEntries};

} // namespace

void RegisterLeveltitleTweak() { RegisterTweakGroup(kGroup); }
