// Start-up tuning: the loops-unlocked override of the save file.
// The tweak group "save_data_overwrite"; the table that describes it is in save_data_overwrite_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct SaveDataOverwriteTweakVars {
    uint8_t num_loops;
};

extern SaveDataOverwriteTweakVars SaveDataOverwriteTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterSaveDataOverwriteTweak();
