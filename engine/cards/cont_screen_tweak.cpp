/*
 * Describes the continue screen's tuning values to the tweak registry as the group "cont_screen",
 * each entry tying a name to its variable.
 */
#include "cards/cont_screen_tweak.h"

#include "tweak/tweak_registry.h"

ContScreenTweakVars ContScreenTweak;

namespace {

// The German notes say that wait_time1 follows the first number's fade-out, wait_time2 precedes
// the final fade-out, and music_fadeout_time counts from the button press.
constexpr TweakEntry kEntries[] = {
    TwTime("fade_in_time", ContScreenTweak.fade_in_time, 50),
    TwTime("number_fade_time", ContScreenTweak.number_fade_time, 50),
    TwTime("wait_time1", ContScreenTweak.wait_time1, 50, "Wartezeit, nachdem die erste Zahl ausgeblendet ist"),
    TwTime("wait_time2", ContScreenTweak.wait_time2, 50, "Wartezeit vor dem FadeOut"),
    TwTime("fade_out_time", ContScreenTweak.fade_out_time, 50),
    TwTime("after_delay", ContScreenTweak.after_delay, 50),
    TwTime("music_start_time", ContScreenTweak.music_start_time, 30),
    TwTime("music_fadeout_time", ContScreenTweak.music_fadeout_time, 50, "Ab Knopfdruck"),
    TwSpeed("music_fadeout_speed", ContScreenTweak.music_fadeout_speed, 32),
};

const TweakGroupDef kGroup{"cont_screen", kEntries};

} // namespace

void RegisterContScreenTweak() { RegisterTweakGroup(kGroup); }
