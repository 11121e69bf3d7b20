/*
 * Describes the ending's frame timings as the tweak group "credits", which joins the registry only
 * through RegisterCreditsTweak.
 */
#include "frontend/credits_tweak.h"

#include "tweak/tweak_registry.h"

// Needs static storage: the constexpr table below refers to its fields at compile time.
CreditsTweakVars CreditsTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("pre_delay", CreditsTweak.pre_delay, 30),
    TwTime("after_delay", CreditsTweak.after_delay, 60),
    TwHeading("Teile"),
    TwTimeList("part_fade_in_time", CreditsTweak.part_fade_in_time, 60),
    TwTimeList("part_stay_time", CreditsTweak.part_stay_time, 240),
    TwTimeList("part_fade_out_time", CreditsTweak.part_fade_out_time, 60),
    TwTimeList("part_after_delay", CreditsTweak.part_after_delay, 30),
};

const TweakGroupDef kGroup{"credits", kEntries};

} // namespace

void RegisterCreditsTweak() { RegisterTweakGroup(kGroup); }
