// Level 3 tuning read by the level run: the five darkness zones (scroll x in pixels).
// The tweak group "level3"; the table that describes it is in level3_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct Level3TweakVars {
    int32_t dunkelheit1_lx;
    int32_t dunkelheit1_rx;
    int32_t dunkelheit2_lx;
    int32_t dunkelheit2_rx;
    int32_t dunkelheit3_lx;
    int32_t dunkelheit3_rx;
    int32_t dunkelheit4_lx;
    int32_t dunkelheit4_rx;
    int32_t dunkelheit5_lx;
    int32_t dunkelheit5_rx;
};

extern Level3TweakVars Level3Tweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLevel3Tweak();
