/*
 * Holds the tuning values of Glada, Boga, Cannon and Flyer and ties them to named entries for the
 * tweak registry. Glada and Boga have two globals each, described by one shared macro, while
 * Cannon and Flyer have one. RegisterWaveEnemyTweaks hands over the six groups and is called by
 * InstallWaveEnemies. The globals are zero until something fills them, so an Init that ran earlier
 * would work with zeros.
 */
#include "level1/wave_enemies_tweak.h"

#include "tweak/tweak_registry.h"

GladaTweakVars GladaTweak;
GladaTweakVars GladaL6Tweak;
BogaTweakVars BogaTweak;
BogaTweakVars BogaL6Tweak;
CannonTweakVars CannonTweak;
FlyerTweakVars FlyerTweak;

namespace {

// v is the name of the global. A field added to the struct needs its entry here, and then both
// levels get it under the same key.
#define GLADA_ENTRIES(v)                                                                                               \
    TwInt("score", v.score, 5), TwInt("early_score", v.early_score, 5), TwInt("energy", v.energy, 0),                  \
        TwSpeed("x_speed", v.x_speed, 256), TwSpeedList("y_speed", v.y_speed, 1820),                                   \
        TwSpeed("angle_speed", v.angle_speed, 384), TwTime("shoot_period", v.shoot_period, 60)

#define BOGA_ENTRIES(v)                                                                                                \
    TwInt("score", v.score, 5), TwInt("energy", v.energy, 0), TwSpeed("x_speed", v.x_speed, 512),                      \
        TwSpeed("anim_speed", v.anim_speed, 512), TwTime("shoot_period", v.shoot_period, 64),                          \
        TwTime("shoot_period_start", v.shoot_period_start, 32), TwTime("shoot_sub_period", v.shoot_sub_period, 24),    \
        TwInt("shoot_min_angle", v.shoot_min_angle, 96), TwInt("shoot_max_angle", v.shoot_max_angle, 160),             \
        TwSpeed("bullet_speed", v.bullet_speed, 3600), TwInt("bullet_soak_force", v.bullet_soak_force, 400),           \
        TwInt("bullet_soak_add", v.bullet_soak_add, 5), TwInt("bullet_soak_score", v.bullet_soak_score, 5),            \
        TwRangedByte("bullet_soak_len", v.bullet_soak_len, 3, 2, 5, "Zwischen 2 und 5")

// The arrays can be constexpr because the entries refer to the globals themselves, whose addresses
// are constants; reading a value out of them here would not compile.
constexpr TweakEntry kGlada[] = {GLADA_ENTRIES(GladaTweak)};
constexpr TweakEntry kGladaL6[] = {GLADA_ENTRIES(GladaL6Tweak)};
constexpr TweakEntry kBoga[] = {BOGA_ENTRIES(BogaTweak)};
constexpr TweakEntry kBogaL6[] = {BOGA_ENTRIES(BogaL6Tweak)};

constexpr TweakEntry kCannon[] = {
    TwInt("score", CannonTweak.score, 5),
    TwInt("energy", CannonTweak.energy, 0),
    TwSpeed("charge_speed", CannonTweak.charge_speed, 30),
    TwSpeed("cool_speed", CannonTweak.cool_speed, 30),
    TwTime("neighbors_lock_time", CannonTweak.neighbors_lock_time, 15),
};

// The list entries pass one number for all nine variants.
constexpr TweakEntry kFlyer[] = {
    TwInt("score", FlyerTweak.score, 0),
    TwInt("energy", FlyerTweak.energy, 0),
    TwInt("next_dist", FlyerTweak.next_dist, 60),
    TwSpeedList("speed", FlyerTweak.speed, 1600),
    TwSpeedList("angle_speed", FlyerTweak.angle_speed, 64),
    TwTimeList("time_before_rot", FlyerTweak.time_before_rot, 20),
    TwTimeList("time_before_fly", FlyerTweak.time_before_fly, 0),
    TwTime("roehre_pre_blink_time", FlyerTweak.roehre_pre_blink_time, 30),
    TwInt("roehre_blink_num", FlyerTweak.roehre_blink_num, 2),
    TwInt("von_hinten_x", FlyerTweak.von_hinten_x, 4240),
};

// The prefix of the name separates the level-6 twins from the level-1 groups.
const TweakGroupDef kGroups[] = {
    {"enemies_l1.glada", kGlada}, {"enemies_l1.boga", kBoga},        {"enemies_l1.cannon", kCannon},
    {"enemies_l1.flyer", kFlyer}, {"enemies_l6.glada_l6", kGladaL6}, {"enemies_l6.boga_l6", kBogaL6},
};

} // namespace

void RegisterWaveEnemyTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
