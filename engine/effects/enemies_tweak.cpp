/*
 * Ties the two period variables to named entries and hands the table to the tweak registry when
 * RegisterEnemiesTweak is called.
 */
#include "effects/enemies_tweak.h"

#include "tweak/tweak_registry.h"

EnemiesTweakVars EnemiesTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("enemy_hit_sfx_period", EnemiesTweak.enemy_hit_sfx_period, 5),
    TwTime("boss_hit_sfx_period", EnemiesTweak.boss_hit_sfx_period, 10),
};

const TweakGroupDef kGroup{"enemies", kEntries};

} // namespace

void RegisterEnemiesTweak() { RegisterTweakGroup(kGroup); }
