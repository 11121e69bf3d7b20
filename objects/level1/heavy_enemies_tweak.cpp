#include "level1/heavy_enemies_tweak.h"

#include "tweak/tweak_registry.h"

AbprallkisteTweakVars AbprallkisteTweak;
AbprallkisteTweakVars AbprallkisteL6Tweak;

namespace {

#define ABPRALLKISTE_ENTRIES(v)                                                                              \
    TwSpeed("speed", v.speed, 2048), TwTime("explode_time", v.explode_time, 40),                             \
        TwInt("explode_speed_mult", v.explode_speed_mult, 464), TwInt("energy", v.energy, 3000),             \
        TwInt("score", v.score, 10)

constexpr TweakEntry kAbprallkiste[] = {ABPRALLKISTE_ENTRIES(AbprallkisteTweak)};
constexpr TweakEntry kAbprallkisteL6[] = {ABPRALLKISTE_ENTRIES(AbprallkisteL6Tweak)};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.abprallkiste", kAbprallkiste},
    {"enemies_l6.abprallkiste_l6", kAbprallkisteL6},
};

} // namespace

void RegisterHeavyEnemyTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
