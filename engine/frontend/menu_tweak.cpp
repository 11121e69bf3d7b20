/*
 * Ties every field of the shared MenuTweak record to a key in one constant table, which
 * RegisterMenuTweak hands to the registry as the group "menu".
 */
#include "frontend/menu_tweak.h"

#include "tweak/tweak_registry.h"

// A global without an initialiser starts at zero, and FadeToward takes a zero speed as an
// immediate jump.
MenuTweakVars MenuTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwSpeedList("fade_in_speed", MenuTweak.fade_in_speed, 2048),
    TwSpeedList("fade_out_speed", MenuTweak.fade_out_speed, 2048),
    TwTimeList("pre_delay", MenuTweak.pre_delay, 5),
    TwTimeList("after_delay", MenuTweak.after_delay, 5),
    TwSpeedList("blink_speed", MenuTweak.blink_speed, 256),
    TwSpeed("name_enter_blink_speed", MenuTweak.name_enter_blink_speed, 256),
    TwSpeed("start_anim_speed", MenuTweak.start_anim_speed, 128),
    TwTime("title__time_until_music_fade_out", MenuTweak.title__time_until_music_fade_out, 0),
    TwSpeed("title__music_fade_out_speed", MenuTweak.title__music_fade_out_speed, 32),
};

const TweakGroupDef kGroup{"menu", kEntries};

} // namespace

void RegisterMenuTweak() { RegisterTweakGroup(kGroup); }
