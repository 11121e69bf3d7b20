// Front-end screen tuning; the lists hold one value per screen style (0 title picture, 1 main menu, 2 sub-page).
// The tweak group "menu"; the table that describes it is in menu_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct MenuTweakVars {
    std::array<int32_t, 3> fade_in_speed;
    std::array<int32_t, 3> fade_out_speed;
    std::array<int32_t, 3> pre_delay;
    std::array<int32_t, 3> after_delay;
    std::array<int32_t, 3> blink_speed;
    int32_t name_enter_blink_speed;
    int32_t start_anim_speed;
    int32_t title__time_until_music_fade_out;
    int32_t title__music_fade_out_speed;
};

extern MenuTweakVars MenuTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterMenuTweak();
