// Tuning of level 1's moving scenery: "enemies_l1.balken" and "enemies_l1.fenster_boss".
#pragma once

#include <array>
#include <cstdint>

struct BalkenTweakVars {
    // Whole px, rows picked by p3.
    std::array<int32_t, 6> move_amplitude;
    std::array<int32_t, 6> move_speed;
};
extern BalkenTweakVars BalkenTweak;

struct FensterBossTweakVars {
    // Added to x, so positive values move right.
    int32_t boss_speed;
    // In 1/512 px, unlike the girder's amplitude.
    int32_t boss_wackel_amplitude;
    int32_t boss_wackel_speed;
    // Subtracted from x, so positive values move left: 2048 is 4 px per step.
    std::array<int32_t, 8> box_speed;
    std::array<int32_t, 8> box_wackel_amplitude;
    std::array<int32_t, 8> box_wackel_speed;
};
extern FensterBossTweakVars FensterBossTweak;

void RegisterLevel1SceneryTweaks();
