/*
 * Ties the level-run tuning values to text names in a constant table and hands that table to the
 * tweak registry as one group. Code that includes the header reads LevelTweak directly, while the
 * table points at the same fields.
 */
#include "levelrun/level_tweak.h"

#include "tweak/tweak_registry.h"

// No initialisers here, so every field, scroll speeds included, is zero until something writes to
// it.
LevelTweakVars LevelTweak;

namespace {

// The bg_speed lists are factors of scroll_speed in 1/512: with scroll_speed 1408, a factor of 512
// gives 1408 and 256 would give 704. The self lists are a drift independent of the scroll.
constexpr TweakEntry kEntries[] = {
    TwChoice("start_level", LevelTweak.start_level, "1|2|3|4|5|6", 0, "Zwischen 1 und 6"),
    TwInt("start_checkpoint", LevelTweak.start_checkpoint, 0),
    TwTime("finish_time", LevelTweak.finish_time, 140, "Wartezeit, nachdem Endgegner besiegt wurde"),
    TwSpeed("fade_out_speed", LevelTweak.fade_out_speed, 16),
    TwSpeed("fade_in_speed", LevelTweak.fade_in_speed, 8),
    TwSpeedList("scroll_speed", LevelTweak.scroll_speed, 1408),
    TwIntList("bg_speed1", LevelTweak.bg_speed1, 512, "Wird mit scroll_speed multipliziert. 512 entspricht 1,0 (-> genauso schnell wie scroll_speed)"),
    TwSpeedList("bg_speed1_self", LevelTweak.bg_speed1_self, 0, "Unabh\xE4ngig von scroll_speed - Eigenbewegung des Hintergrundes"),
    TwIntList("bg_speed2", LevelTweak.bg_speed2, 512),
    TwSpeedList("bg_speed2_self", LevelTweak.bg_speed2_self, 0),
    TwIntList("bg_speed3", LevelTweak.bg_speed3, 512),
    TwSpeedList("bg_speed3_self", LevelTweak.bg_speed3_self, 0),
    TwIntList("bg_speed4", LevelTweak.bg_speed4, 512),
    TwSpeedList("bg_speed4_self", LevelTweak.bg_speed4_self, 0),
    TwInt("anflug_x_offset", LevelTweak.anflug_x_offset, 40),
    TwSpeed("anflug_speed", LevelTweak.anflug_speed, 256),
    TwSpeedList("star_speeds", LevelTweak.star_speeds, 1024),
};

const TweakGroupDef kGroup{"level", kEntries};

} // namespace

void RegisterLevelTweak() { RegisterTweakGroup(kGroup); }
