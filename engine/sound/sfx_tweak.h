// Sound-effect volumes: one ranged byte per effect (0..255), indexed by effect id.
// The tweak group "sfx"; the table that describes it is in sfx_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct SfxTweakVars {
    std::array<uint8_t, 37> volume; // by effect id; the entry keys are the effects' names
};

extern SfxTweakVars SfxTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterSfxTweak();
