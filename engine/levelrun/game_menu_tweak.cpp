/*
 * Ties the names and defaults of the "game_menu" group to the fields of GameMenuTweak and
 * registers them. RunPauseMachine adds white_in_speed to the pause fade on each step, and
 * LogicStep takes white_out_speed off again once the pause is over.
 */
#include "levelrun/game_menu_tweak.h"

#include "tweak/tweak_registry.h"

GameMenuTweakVars GameMenuTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwSpeed("white_in_speed", GameMenuTweak.white_in_speed, 32),
    TwSpeed("white_out_speed", GameMenuTweak.white_out_speed, 32),
    TwSpeed("fade_in_speed", GameMenuTweak.fade_in_speed, 32),
    TwSpeed("fade_out_speed", GameMenuTweak.fade_out_speed, 32),
    TwTime("pre_delay", GameMenuTweak.pre_delay, 5),
    TwTime("after_delay", GameMenuTweak.after_delay, 5),
    TwTime("rtt__after_delay", GameMenuTweak.rtt__after_delay, 16, "Wartezeit, wenn man zum Titel zurueckkehrt"),
    TwTime("rtt__music_delay", GameMenuTweak.rtt__music_delay, 16),
};

const TweakGroupDef kGroup{"game_menu", kEntries};

} // namespace

void RegisterGameMenuTweak() { RegisterTweakGroup(kGroup); }
