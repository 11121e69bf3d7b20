// Title slideshow tuning, also read by the game-over pictures; the front end's other title keys join this table.
// The tweak group "title"; the table that describes it is in title_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct TitleTweakVars {
    std::array<int32_t, 5> screen_time;
    int32_t technique_fade_in_speed;
    int32_t technique_fade_out_speed;
};

extern TitleTweakVars TitleTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterTitleTweak();
