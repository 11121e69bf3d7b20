// The tweak group "weapons": the keys that the shot-versus-object pass
// reads. The player-shot module adds the rest of the group's keys here.
#pragma once

#include <array>
#include <cstdint>

struct WeaponsTweakVars {
    std::array<int32_t, 3> rocket_strength;  // by weapon level
    std::array<int32_t, 3> bomb_strength;
    int32_t explosion_hit_time;              // explosion frames that still hurt
    // The trail weapons (bounce and X-ray), by weapon level where a list.
    std::array<int32_t, 3> bounce_strength;
    std::array<int32_t, 3> bounce_length;    // shots per chain
    std::array<int32_t, 3> bounce_num_prall; // wall contacts a head survives, plus one
    int32_t bounce_speed;                    // sub-steps (px) per step
    int32_t bounce_dy;
    std::array<int32_t, 3> xray_strength;
    std::array<int32_t, 3> xray_length;
    std::array<int32_t, 3> xray_num_prall;
    int32_t xray_speed;
};

extern WeaponsTweakVars WeaponsTweak;

void RegisterWeaponsTweak();
