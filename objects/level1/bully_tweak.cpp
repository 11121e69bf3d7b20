/*
 * Holds the tuning values of the Bully and its back shot, one set for level 1 and one for level 6.
 * Each set is tied to a named group of entries, and InstallBully has the four groups registered.
 * The Group functions in bully.cpp then pick a set by the record's levelSix flag.
 */
#include "level1/bully_tweak.h"

#include "tweak/tweak_registry.h"

BullyTweakVars BullyTweak;
BullyTweakVars BullyL6Tweak;
BullyBackshotTweakVars BullyBackshotTweak;
BullyBackshotTweakVars BullyL6BackshotTweak;

namespace {

#define BULLY_HEAD_ENTRIES(v) TwInt("score", v.score, 10)
// bully.cpp uses speeds in 1/512 px per step, so a max_speed of 640 is 1.25 px a step, and
// multiplies by brake_speed_mult / 512, so 400 keeps about 78 percent.
#define BULLY_BODY_ENTRIES(v)                                                                                          \
    TwTime("charge_time", v.charge_time, 50), TwInt("shoot_dist", v.shoot_dist, 30),                                   \
        TwInt("brake_speed_mult", v.brake_speed_mult, 400), TwInt("brake_dist", v.brake_dist, 15),                     \
        TwAccel("accel_speed", v.accel_speed, 75), TwSpeed("max_speed", v.max_speed, 640),                             \
        TwTime("explode_time", v.explode_time, 80), TwIntList("energy", v.energy, 3000),                               \
        TwSpeed("anim_change_speed", v.anim_change_speed, 512), TwSpeed("kugel_max_speed", v.kugel_max_speed, 1024),   \
        TwAccel("kugel_accel", v.kugel_accel, 64), TwAccel("kugel_brake", v.kugel_brake, 128),                         \
        TwInt("soak_uppers_type", v.soak_uppers_type, 1), TwInt("soak_uppers_num", v.soak_uppers_num, 5),              \
        TwInt("soak_uppers_radius", v.soak_uppers_radius, 35)

// A start_speed of 1024 is 2 px a step; being positive it flies right, away from the Bully's back,
// and accel is added after each move.
#define BULLY_BACKSHOT_ENTRIES(v)                                                                                      \
    TwSpeed("start_speed", v.start_speed, 1024), TwAccel("accel", v.accel, 80),                                        \
        TwSpeed("blink_speed", v.blink_speed, 30), TwInt("soak_add", v.soak_add, 20),                                  \
        TwInt("soak_score", v.soak_score, 5), TwInt("soak_force", v.soak_force, 512)

// score_hinten stands between the two macros because only this group has it; an entry added to
// either macro reaches both levels.
constexpr TweakEntry kBully[] = {BULLY_HEAD_ENTRIES(BullyTweak), TwInt("score_hinten", BullyTweak.score_hinten, 100),
                                 BULLY_BODY_ENTRIES(BullyTweak)};
constexpr TweakEntry kBullyL6[] = {BULLY_HEAD_ENTRIES(BullyL6Tweak), BULLY_BODY_ENTRIES(BullyL6Tweak)};
constexpr TweakEntry kBullyBackshot[] = {BULLY_BACKSHOT_ENTRIES(BullyBackshotTweak)};
constexpr TweakEntry kBullyL6Backshot[] = {BULLY_BACKSHOT_ENTRIES(BullyL6BackshotTweak)};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.bully", kBully},
    {"enemies_l1.bully_backshot", kBullyBackshot},
    {"enemies_l6.bully_l6", kBullyL6},
    {"enemies_l6.bully_l6_backshot", kBullyL6Backshot},
};

} // namespace

void RegisterBullyTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
