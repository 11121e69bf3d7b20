/*
 * Holds four instances of one mine parameter struct and binds their fields to named tuning keys
 * with defaults. The key runs are macros, so each group's constexpr table refers directly to its
 * own global struct. RegisterMineTweaks hands the tables to the tweak registry, and
 * MineParamsForType picks the struct that an object type reads.
 */
#include "kit/mine_params.h"

#include "objects/object_type_ids.h"
#include "tweak/tweak_registry.h"

MineParams MineL1Tweak;
MineParams MineTweak;
MineParams MineL6Tweak;
MineParams MineB6Tweak;

namespace {

// The default of move_speed is a macro parameter because it is the one shared key whose default
// differs: 900 in three groups, 32 in mine_b6.
#define MINE_HEAD(v, moveSpeed)                                                                                \
    TwSpeed("move_speed", v.move_speed, moveSpeed), TwInt("move_angle_speed", v.move_angle_speed, 18)
#define MINE_BODY(v)                                                                                            \
    TwInt("energy", v.energy, 80), TwInt("score", v.score, 5), TwInt("num_bullets", v.num_bullets, 40),        \
        TwInt("bullets_start_dist", v.bullets_start_dist, 10)
#define MINE_BULLET(v)                                                                                          \
    TwSpeed("bullet_start_speed", v.bullet_start_speed, 128), TwAccel("bullet_accel", v.bullet_accel, 48),     \
        TwSpeed("bullet_max_speed", v.bullet_max_speed, 1024),                                                 \
        TwInt("bullet_soak_force", v.bullet_soak_force, 500), TwInt("bullet_soak_add", v.bullet_soak_add, 5),  \
        TwInt("bullet_soak_score", v.bullet_soak_score, 5),                                                    \
        TwRangedByte("bullet_soak_len", v.bullet_soak_len, 2, 2, 5, "Zwischen 2 und 5"),                       \
        TwInt("bullet_zoom_start", v.bullet_zoom_start, 32), TwInt("bullet_zoom_speed", v.bullet_zoom_speed, 32)
// The groups without fly_speed, anim_speed and timeout.
#define MINE_ENTRIES(v) MINE_HEAD(v, 900), MINE_BODY(v), MINE_BULLET(v)

constexpr TweakEntry kMineL1[] = {MINE_ENTRIES(MineL1Tweak)};
constexpr TweakEntry kMine[] = {MINE_ENTRIES(MineTweak)};
constexpr TweakEntry kMineL6[] = {MINE_ENTRIES(MineL6Tweak)};
// Spelled out instead of using MINE_ENTRIES because the three extra keys sit inside the run: two
// speeds after the head, timeout between the body and the bullet keys.
constexpr TweakEntry kMineB6[] = {
    MINE_HEAD(MineB6Tweak, 32),
    TwSpeed("fly_speed", MineB6Tweak.fly_speed, 1024),
    TwSpeed("anim_speed", MineB6Tweak.anim_speed, 512),
    MINE_BODY(MineB6Tweak),
    TwTime("timeout", MineB6Tweak.timeout, 50),
    MINE_BULLET(MineB6Tweak),
};

const TweakGroupDef kGroups[] = {
    {"enemies_l3.mine", kMine},
    {"enemies_l3.mine_l1", kMineL1},
    {"enemies_l6.mine_l6", kMineL6},
    {"enemies_l6.mine_b6", kMineB6},
};

} // namespace

const MineParams& MineParamsForType(int type)
{
    switch (type) {
    case ObjType::Mine_L1:
    case ObjType::Mine_L1 + 1: return MineL1Tweak;
    case ObjType::Mine_L6:
    case ObjType::Mine_L6 + 1: return MineL6Tweak;
    case ObjType::Mine_B6:
    case ObjType::Mine_B6 + 1: return MineB6Tweak;
    // The plain mine and its bullet have no case of their own. An unknown type lands here too, so
    // the returned reference is valid for every int.
    default: return MineTweak;
    }
}

void RegisterMineTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
