/*
 * Ties the fields of three global tuning structs to named entries, each with a number, and hands
 * them to the tweak registry as three groups. The entry tables are built at compile time and refer
 * to the structs, whose storage starts zeroed. RegisterHeavyEnemyTweaks then walks the group list,
 * so a new table takes effect only once it has a row in kGroups.
 */
#include "level1/heavy_enemies_tweak.h"

#include "tweak/tweak_registry.h"

AbprallkisteTweakVars AbprallkisteTweak;
AbprallkisteTweakVars AbprallkisteL6Tweak;
RotatecannonTweakVars RotatecannonTweak;

namespace {

// One list for both crate structs keeps the names and numbers of the two groups equal.
#define ABPRALLKISTE_ENTRIES(v)                                                                                        \
    TwSpeed("speed", v.speed, 2048), TwTime("explode_time", v.explode_time, 40),                                       \
        TwInt("explode_speed_mult", v.explode_speed_mult, 464), TwInt("energy", v.energy, 3000),                       \
        TwInt("score", v.score, 10)

constexpr TweakEntry kAbprallkiste[] = {ABPRALLKISTE_ENTRIES(AbprallkisteTweak)};
constexpr TweakEntry kAbprallkisteL6[] = {ABPRALLKISTE_ENTRIES(AbprallkisteL6Tweak)};

constexpr TweakEntry kRotatecannon[] = {
    TwInt("ball_energy", RotatecannonTweak.ball_energy, 400),
    TwInt("ball_score", RotatecannonTweak.ball_score, 400),
    TwInt("score", RotatecannonTweak.score, 100),
    TwSpeed("rotate_speed", RotatecannonTweak.rotate_speed, 32),
    TwTime("charge_time", RotatecannonTweak.charge_time, 40),
    TwTime("shoot_pos_delay", RotatecannonTweak.shoot_pos_delay, 40),
    TwTime("explode_time", RotatecannonTweak.explode_time, 80),
};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.rotatecannon", kRotatecannon},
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
