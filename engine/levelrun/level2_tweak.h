// Level 2 tuning read by the level run: the scroll range of the palette blend (pixels).
// The tweak group "level2"; the table that describes it is in level2_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct Level2TweakVars {
    int32_t brocken_color_x1;
    int32_t brocken_color_x2;
};

extern Level2TweakVars Level2Tweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLevel2Tweak();
