/*
 * Binds the tuning keys of the walkers, the wall turret and the lumps to the global structs that
 * the enemies' code reads while the level runs. A table row ties one key to one field and gives
 * its default, and a group ties a table to its section name. RegisterGroundEnemyTweaks hands the
 * groups to the registry, and InstallGroundEnemies calls it when the type handlers are set up.
 */
#include "level1/ground_enemies_tweak.h"

#include "bullets/bullet_tweak.h"
#include "tweak/tweak_registry.h"

WalkerOwnTweakVars WalkerOwnTweak;
BlasterTweakVars BlasterTweak;
LumpsTweakVars LumpsTweak;
LumpsTweakVars LumpsL6Tweak;

namespace {

// The last entry adds the bullet keys, which write to WalkerTweak instead of WalkerOwnTweak, so
// one section fills two structs.
constexpr TweakEntry kWalker[] = {
    TwInt("score", WalkerOwnTweak.score, 5),
    TwInt("energy", WalkerOwnTweak.energy, 0),
    TwSpeedList("x_speed", WalkerOwnTweak.x_speed, 540),
    TwAccel("fall_accel", WalkerOwnTweak.fall_accel, 64),
    TwSpeed("max_y_speed", WalkerOwnTweak.max_y_speed, 1024),
    TwSpeedList("anim_speed", WalkerOwnTweak.anim_speed, 512),
    TwTime("shoot_period", WalkerOwnTweak.shoot_period, 80),
    TwTime("explode_period", WalkerOwnTweak.explode_period, 4),
    TwAccel("explode_x_brake", WalkerOwnTweak.explode_x_brake, 256),
    TwInt("neighbors_max_x_dist", WalkerOwnTweak.neighbors_max_x_dist, 80),
    TwTime("neighbors_shoot_lock_time", WalkerOwnTweak.neighbors_shoot_lock_time, 80),
    WALKER_BULLET_ENTRIES(WalkerTweak),
};

constexpr TweakEntry kBlaster[] = {
    TwSpeed("rotate_speed", BlasterTweak.rotate_speed, 32),
    TwTime("rotate_lock_after_shoot", BlasterTweak.rotate_lock_after_shoot, 15),
    TwTime("shoot_period", BlasterTweak.shoot_period, 80),
    TwInt("shoot_max_angle_diff", BlasterTweak.shoot_max_angle_diff, 24),
    TwInt("abschuss_radius", BlasterTweak.abschuss_radius, 80),
    TwSpeed("bullet_speed", BlasterTweak.bullet_speed, 1024),
    TwSpeed("bullet_anim_speed", BlasterTweak.bullet_anim_speed, 512),
    TwInt("bullet_soak_force", BlasterTweak.bullet_soak_force, 512),
    TwBool("bullet_go_through_walls", BlasterTweak.bullet_go_through_walls, false),
    TwInt("bullet_soak_add", BlasterTweak.bullet_soak_add, 5),
    TwInt("bullet_soak_score", BlasterTweak.bullet_soak_score, 5),
    TwRangedByte("bullet_soak_len", BlasterTweak.bullet_soak_len, 5, 2, 5, "Zwischen 2 und 5"),
    TwInt("bullet_zoom_start", BlasterTweak.bullet_zoom_start, 64),
    TwInt("bullet_zoom_speed", BlasterTweak.bullet_zoom_speed, 64),
};

// Holds the keys both lump groups share, so that a change here reaches both levels. The level-6
// table adds the zoom keys; in LumpsTweak those fields have no key and stay 0.
#define LUMP_ENTRIES(v)                                                                                                \
    TwIntList("score", v.score, 5), TwIntList("energy", v.energy, 0), TwSpeedList("anim_speed", v.anim_speed, 512),    \
        TwSpeedList("move_speed", v.move_speed, 1024)

constexpr TweakEntry kLumps[] = {LUMP_ENTRIES(LumpsTweak)};
constexpr TweakEntry kLumpsL6[] = {
    LUMP_ENTRIES(LumpsL6Tweak),
    TwIntList("zoom_start", LumpsL6Tweak.zoom_start, 64),
    TwIntList("zoom_speed", LumpsL6Tweak.zoom_speed, 16),
};

// A new table takes effect once it has a row here.
const TweakGroupDef kGroups[] = {
    {"enemies_l1.walker", kWalker},
    {"enemies_l1.blaster", kBlaster},
    {"enemies_l1.lumps", kLumps},
    {"enemies_l6.lumps_l6", kLumpsL6},
};

} // namespace

void RegisterGroundEnemyTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
