// Music volumes: one ranged byte per track (0..255), indexed by track number.
// The tweak group "mus"; the table that describes it is in mus_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct MusTweakVars {
    std::array<uint8_t, 17> volume; // by track; the entry keys are the track names
};

extern MusTweakVars MusTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterMusTweak();
