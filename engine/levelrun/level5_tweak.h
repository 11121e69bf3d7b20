// Level 5 tuning read by the effects: the water waypoints (scroll x, line y in
// pixels) and the water bands' heights and colours (ARGB). The tweak group
// "level5"; the table that describes it is in level5_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct Level5TweakVars {
    std::array<int32_t, 60> water_table; // 30 pairs x, y
    int32_t water_color_ofs1;
    int32_t water_color_ofs2;
    int32_t water_color_ofs_o1;
    int32_t water_color_ofs_o2;
    uint32_t water_color1;
    uint32_t water_color2;
    uint32_t water_color3;
    uint32_t water_color4;
    uint32_t water_color_o1;
    uint32_t water_color_o2;
    uint32_t water_color_o3;
};

extern Level5TweakVars Level5Tweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLevel5Tweak();
