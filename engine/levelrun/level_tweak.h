// Level-run tuning: start level and checkpoint, fades, scrolling and parallax (lists hold one value per level),
// and the star field's speeds (one per star layer).
// The tweak group "level"; the table that describes it is in level_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct LevelTweakVars {
    uint8_t start_level;  // index into "1|2|3|4|5|6"
    int32_t start_checkpoint;
    int32_t finish_time;
    int32_t fade_out_speed;
    int32_t fade_in_speed;
    std::array<int32_t, 6> scroll_speed;
    std::array<int32_t, 6> bg_speed1;
    std::array<int32_t, 6> bg_speed1_self;
    std::array<int32_t, 6> bg_speed2;
    std::array<int32_t, 6> bg_speed2_self;
    std::array<int32_t, 6> bg_speed3;
    std::array<int32_t, 6> bg_speed3_self;
    std::array<int32_t, 6> bg_speed4;
    std::array<int32_t, 6> bg_speed4_self;
    int32_t anflug_x_offset;  // level 1: the camera lowers once the scroll passes this x (px)
    int32_t anflug_speed;     // level 1: camera lowering per step, 1/512 px
    std::array<int32_t, 10> star_speeds; // levels 1 and 4: per star layer, 1/512 px per step
};

extern LevelTweakVars LevelTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLevelTweak();
