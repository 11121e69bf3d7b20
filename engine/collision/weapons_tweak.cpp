#include "collision/weapons_tweak.h"

#include "tweak/tweak_registry.h"

WeaponsTweakVars WeaponsTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwIntList("rocket_strength", WeaponsTweak.rocket_strength, 20),
    TwIntList("bomb_strength", WeaponsTweak.bomb_strength, 20),
    TwTime("explosion_hit_time", WeaponsTweak.explosion_hit_time, 8,
           "Bestimmt bei Explosionen von Raketen und Bomben\nbis zu welcher Explosions-Anim den Gegnern noch Energie abgezogen wird"),
    TwSpeedList("bounce_strength", WeaponsTweak.bounce_strength, 10),
    TwIntList("bounce_length", WeaponsTweak.bounce_length, 10),
    TwIntList("bounce_num_prall", WeaponsTweak.bounce_num_prall, 2),
    TwSpeed("bounce_speed", WeaponsTweak.bounce_speed, 10),
    TwInt("bounce_dy", WeaponsTweak.bounce_dy, 5),
    TwSpeedList("xray_strength", WeaponsTweak.xray_strength, 10),
    TwIntList("xray_length", WeaponsTweak.xray_length, 10),
    TwIntList("xray_num_prall", WeaponsTweak.xray_num_prall, 3),
    TwSpeed("xray_speed", WeaponsTweak.xray_speed, 10),
};

const TweakGroupDef kGroup{"weapons", kEntries};

} // namespace

void RegisterWeaponsTweak() { RegisterTweakGroup(kGroup); }
