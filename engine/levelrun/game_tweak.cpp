/*
 * Ties the names and defaults of the "game" group to the fields of GameTweak and registers them
 * with the tweak registry. The level run reads several of them directly.
 */
#include "levelrun/game_tweak.h"

#include "tweak/tweak_registry.h"

GameTweakVars GameTweak;

namespace {

// show_ltar switches both the level title card and the ready card. dark_background_lightness is
// indexed by the level index 0..5 and applies only when the visibility option is 1; otherwise the
// lightness is 255. after_delay is handed to holdFrames after each run that ends through the end
// test.
constexpr TweakEntry kEntries[] = {
    TwBool("show_title", GameTweak.show_title, false),
    TwBool("show_logos", GameTweak.show_logos, false),
    TwBool("show_hud", GameTweak.show_hud, false),
    TwBool("show_ltar", GameTweak.show_ltar, false),
    TwTime("after_delay", GameTweak.after_delay, 15, "Kurze Atempause nach Kaputtgehen oder Level geschafft"),
    TwIntList("dark_background_lightness", GameTweak.dark_background_lightness, 160),
    TwInt("hud_y", GameTweak.hud_y, 390),
    TwInt("hud_lifes_x", GameTweak.hud_lifes_x, 10),
    TwInt("hud_lifes_y", GameTweak.hud_lifes_y, 10),
    TwInt("hud_score_x", GameTweak.hud_score_x, 50),
    TwInt("hud_score_y", GameTweak.hud_score_y, 10),
    TwSpeedList("boss_music_fade_speed", GameTweak.boss_music_fade_speed, 32, "Levelmusik-Fade-Out, Bossmusik-Fade-In, Bossmusik-Fade-Out"),
    TwSpeed("checkpoint_music_fade_in_speed", GameTweak.checkpoint_music_fade_in_speed, 64),
    TwTime("kamikaze_sfx_time", GameTweak.kamikaze_sfx_time, 8),
    TwIntList("default_nun_powerups", GameTweak.default_nun_powerups, 1),
    TwTime("alarm_sfx_time2", GameTweak.alarm_sfx_time2, 30),
    TwTime("boss_timeout_blink_time", GameTweak.boss_timeout_blink_time, 120),
    TwInt("boss_timeout_blink_num", GameTweak.boss_timeout_blink_num, 8),
};

const TweakGroupDef kGroup{"game", kEntries};

} // namespace

void RegisterGameTweak() { RegisterTweakGroup(kGroup); }
