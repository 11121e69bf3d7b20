/*
 * Holds the TitleTweak record and the constant table of its keys; the table reaches the registry
 * only when RegisterTitleTweak is called.
 */
#include "frontend/title_tweak.h"

#include "tweak/tweak_registry.h"

TitleTweakVars TitleTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTimeList("screen_time", TitleTweak.screen_time, 60),
    TwSpeed("technique_fade_in_speed", TitleTweak.technique_fade_in_speed, 2048),
    TwSpeed("technique_fade_out_speed", TitleTweak.technique_fade_out_speed, 2048),
};

const TweakGroupDef kGroup{"title", kEntries};

} // namespace

void RegisterTitleTweak() { RegisterTweakGroup(kGroup); }
