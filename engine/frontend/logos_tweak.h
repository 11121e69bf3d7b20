// Logo screen tuning (frames), one value per logo.
// The tweak group "logos"; the table that describes it is in logos_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct LogosTweakVars {
    std::array<int32_t, 1> fade_in_time;
    std::array<int32_t, 1> stay_time;
    std::array<int32_t, 1> fade_out_time;
    std::array<int32_t, 1> after_delay;
};

extern LogosTweakVars LogosTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterLogosTweak();
