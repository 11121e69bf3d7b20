// Game-wide tuning: front-end switches, the HUD layout, delays, music fades and
// the kamikaze sound repeat.
// The tweak group "game"; the table that describes it is in game_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct GameTweakVars {
    uint8_t show_title;
    uint8_t show_logos;
    uint8_t show_hud;
    uint8_t show_ltar;
    int32_t after_delay;
    std::array<int32_t, 6> dark_background_lightness;
    int32_t hud_y;
    int32_t hud_lifes_x;
    int32_t hud_lifes_y;
    int32_t hud_score_x;
    int32_t hud_score_y;
    std::array<int32_t, 3> boss_music_fade_speed;
    int32_t checkpoint_music_fade_in_speed;
    int32_t kamikaze_sfx_time; // frames between the repeats of the kamikaze sound
    std::array<int32_t, 11> default_nun_powerups; // power-ups per crate content 1..11
    int32_t alarm_sfx_time2;        // gap between a boss's two alarm sounds
    int32_t boss_timeout_blink_time; // frames of blinking before a boss times out
    int32_t boss_timeout_blink_num;
};

extern GameTweakVars GameTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterGameTweak();
