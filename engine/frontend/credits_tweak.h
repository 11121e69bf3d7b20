// Ending sequence tuning (frames); the lists hold one value per page (5 pages).
// The tweak group "credits"; the table that describes it is in credits_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct CreditsTweakVars {
    int32_t pre_delay;
    int32_t after_delay;
    std::array<int32_t, 5> part_fade_in_time;
    std::array<int32_t, 5> part_stay_time;
    std::array<int32_t, 5> part_fade_out_time;
    std::array<int32_t, 5> part_after_delay;
};

extern CreditsTweakVars CreditsTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterCreditsTweak();
