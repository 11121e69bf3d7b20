/*
 * Describes the game-over tuning values to the tweak registry as the group "gameover", each entry
 * tying a name to its variable.
 */
#include "cards/gameover_tweak.h"

#include "tweak/tweak_registry.h"

GameoverTweakVars GameoverTweak;

namespace {

// The two list entries bind whole arrays; GameOverSequence reads text_time as fade-in, stay and
// fade-out, in that order.
constexpr TweakEntry kEntries[] = {
    TwTimeList("text_time", GameoverTweak.text_time, 50),
    TwTime("mid_delay", GameoverTweak.mid_delay, 10),
    TwTimeList("pic_time", GameoverTweak.pic_time, 50),
    TwTime("pre_delay", GameoverTweak.pre_delay, 10),
    TwTime("after_delay", GameoverTweak.after_delay, 10),
    TwTime("music_start_time", GameoverTweak.music_start_time, 40),
    TwTime("music_fade_out_time", GameoverTweak.music_fade_out_time, 140),
    TwSpeed("music_fade_out_speed", GameoverTweak.music_fade_out_speed, 40),
};

const TweakGroupDef kGroup{"gameover", kEntries};

} // namespace

void RegisterGameoverTweak() { RegisterTweakGroup(kGroup); }
