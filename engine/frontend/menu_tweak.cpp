#include "frontend/menu_tweak.h"

#include "tweak/tweak_registry.h"

MenuTweakVars MenuTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwSpeedList("fade_in_speed", MenuTweak.fade_in_speed, 0),
    TwSpeedList("fade_out_speed", MenuTweak.fade_out_speed, 0),
    TwTimeList("pre_delay", MenuTweak.pre_delay, 0),
    TwTimeList("after_delay", MenuTweak.after_delay, 0),
    TwSpeedList("blink_speed", MenuTweak.blink_speed, 256),
    TwSpeed("name_enter_blink_speed", MenuTweak.name_enter_blink_speed, 0),
    TwSpeed("start_anim_speed", MenuTweak.start_anim_speed, 0),
    TwTime("title__time_until_music_fade_out", MenuTweak.title__time_until_music_fade_out, 0),
    TwSpeed("title__music_fade_out_speed", MenuTweak.title__music_fade_out_speed, 0),
};

const TweakGroupDef kGroup{"menu", kEntries};

} // namespace

void RegisterMenuTweak() { RegisterTweakGroup(kGroup); }
