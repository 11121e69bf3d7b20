#include "collision/weapons_tweak.h"

#include "tweak/tweak_registry.h"

WeaponsTweakVars WeaponsTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwIntList("rocket_strength", WeaponsTweak.rocket_strength, 20),
    TwIntList("bomb_strength", WeaponsTweak.bomb_strength, 20),
    TwTime("explosion_hit_time", WeaponsTweak.explosion_hit_time, 8,
           "Bestimmt bei Explosionen von Raketen und Bomben\nbis zu welcher Explosions-Anim den Gegnern noch Energie abgezogen wird"),
};

const TweakGroupDef kGroup{"weapons", kEntries};

} // namespace

void RegisterWeaponsTweak() { RegisterTweakGroup(kGroup); }
