// Debug switches, loaded into the debug menu at start-up and written back at exit.
// The tweak group "debug"; the table that describes it is in debug_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct DebugTweakVars {
    uint8_t invincible;
    uint8_t show_boss_energy;
    uint8_t show_num_enemies;
    uint8_t show_positions;
    uint8_t show_splines;
    uint8_t show_pod_slice;
    uint8_t show_chains;
    uint8_t show_enemies;
    uint8_t stop_enemies;
};

extern DebugTweakVars DebugTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterDebugTweak();
