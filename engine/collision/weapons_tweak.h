// The tweak group "weapons": the keys that the shot-versus-object pass
// reads. The player-shot module adds the rest of the group's keys here.
#pragma once

#include <array>
#include <cstdint>

struct WeaponsTweakVars {
    std::array<int32_t, 3> rocket_strength;  // by weapon level
    std::array<int32_t, 3> bomb_strength;
    int32_t explosion_hit_time;              // explosion frames that still hurt
};

extern WeaponsTweakVars WeaponsTweak;

void RegisterWeaponsTweak();
