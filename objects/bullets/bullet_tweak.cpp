/*
 * Lists the tuning keys of the enemy bullets and registers them in groups. A macro holds the keys
 * for one kind of bullet, and each table applies a macro to one global variable, so tables of the
 * same kind differ in their variable and group name and, for the knubbshots, in one default.
 * WalkerTweak is only defined here; its keys are not part of these groups.
 */
#include "bullets/bullet_tweak.h"

#include "tweak/tweak_registry.h"

BulletTweakVars BulletTweak[3];
WalkerBulletTweakVars WalkerTweak;
WalkerBulletTweakVars Walker3Tweak;
KnubbshotTweakVars Boss3KnubbshotTweak;
KnubbshotTweakVars Boss4KnubbshotTweak;
KnubbshotTweakVars Boss6KnubbshotTweak;
KnobParams KnubbelshotTweak[4];

namespace {

// soak_len passes its limits 2 and 5 to the entry after the default of 3, whereas the range 0 to
// 255 of the two zoom values stands in their hints only.
#define BULLET_ENTRIES(v)                                                                                     \
    TwSpeed("speed", v.speed, 1600), TwInt("soak_force", v.soak_force, 400), TwInt("soak_add", v.soak_add, 5), \
        TwInt("soak_score", v.soak_score, 5), TwInt("zoom_start", v.zoom_start, 64, "Zwischen 0 und 255"),     \
        TwInt("zoom_speed", v.zoom_speed, 64, "Zwischen 0 und 255"),                                          \
        TwRangedByte("soak_len", v.soak_len, 3, 2, 5, "Zwischen 2 und 5"),                                    \
        TwBool("go_through_walls", v.go_through_walls, true)

constexpr TweakEntry kBullet0[] = {BULLET_ENTRIES(BulletTweak[0])};
constexpr TweakEntry kBullet1[] = {BULLET_ENTRIES(BulletTweak[1])};
constexpr TweakEntry kBullet2[] = {BULLET_ENTRIES(BulletTweak[2])};

// Made up of the bullet keys alone. Their macro comes from the header and sets
// bullet_go_through_walls to false by default, the opposite of the model bullets above.
constexpr TweakEntry kWalker3[] = {WALKER_BULLET_ENTRIES(Walker3Tweak)};

// len is the default of soak_len and has to lie within the limits 2 to 5; bosses 3 and 4 use 4 and
// boss 6 uses 5.
#define KNUBBSHOT_ENTRIES(v, len)                                                                              \
    TwSpeed("speed", v.speed, 1248), TwSpeed("anim_speed", v.anim_speed, 512),                                \
        TwInt("soak_force", v.soak_force, 400), TwInt("soak_add", v.soak_add, 10),                            \
        TwInt("soak_score", v.soak_score, 5), TwRangedByte("soak_len", v.soak_len, len, 2, 5, "Zwischen 2 und 5"), \
        TwInt("zoom_start", v.zoom_start, 64), TwInt("zoom_speed", v.zoom_speed, 64)

constexpr TweakEntry kBoss3Knubbshot[] = {KNUBBSHOT_ENTRIES(Boss3KnubbshotTweak, 4)};
constexpr TweakEntry kBoss4Knubbshot[] = {KNUBBSHOT_ENTRIES(Boss4KnubbshotTweak, 4)};
constexpr TweakEntry kBoss6Knubbshot[] = {KNUBBSHOT_ENTRIES(Boss6KnubbshotTweak, 5)};

// By its hint, homing_period2 is a time for aiming that gets multiplied by the homing period, so
// the defaults 4 and 4 make 16. The two schwing hints describe the speed of the swinging and the
// range of angles it covers.
#define KNOB_ENTRIES(v)                                                                                        \
    TwSpeed("speed", v.speed, 1200, "Geschwindigkeit des Knubbelshots"),                                      \
        TwInt("plop_away_period", v.plop_away_period, 2), TwInt("homing_period", v.homing_period, 4),       \
        TwInt("homing_period2", v.homing_period2, 4,                                                         \
               "Zeit, um zu zielen (wird mit homingshot_homing_period multipliziert)"),                       \
        TwInt("non_homing_time", v.non_homing_time, 2), TwInt("angle_accel", v.angle_accel, 4),              \
        TwInt("schwing_speed", v.schwing_speed, 16, "Geschwindigkeit in der geschaukelt wird"),               \
        TwInt("schwing_max_angle", v.schwing_max_angle, 32, "Winkelbereich in dem geschaukelt wird"),         \
        TwInt("soak_add", v.soak_add, 5), TwInt("soak_score", v.soak_score, 5),                               \
        TwInt("soak_force", v.soak_force, 500), TwRangedByte("soak_len", v.soak_len, 2, 2, 5, "Zwischen 2 und 5")

// The index has to agree with the group name in kGroups, because p3 selects the element. Swapping
// two indices would tune one shot family with the keys of another.
constexpr TweakEntry kKnob0[] = {KNOB_ENTRIES(KnubbelshotTweak[0])};
constexpr TweakEntry kKnob1[] = {KNOB_ENTRIES(KnubbelshotTweak[1])};
constexpr TweakEntry kKnob2[] = {KNOB_ENTRIES(KnubbelshotTweak[2])};
constexpr TweakEntry kKnob3[] = {KNOB_ENTRIES(KnubbelshotTweak[3])};

const TweakGroupDef kGroups[] = {
    {"enemies.bullet", kBullet0},
    {"enemies.bullet_lp2", kBullet1},
    {"enemies.bullet_lp3", kBullet2},
    {"enemies_l1.boss1_knubbelshot", kKnob0},
    {"enemies_l1.knubbelshot_rotatecannon", kKnob1},
    {"enemies_l2.knubbelshot_korallus", kKnob2},
    {"enemies_l2.knubbelshot_biggor", kKnob3},
    {"enemies_l3.boss3_knubbshot", kBoss3Knubbshot},
    {"enemies_l4.walker3", kWalker3},
    {"enemies_l4.boss4_knubbshot", kBoss4Knubbshot},
    {"enemies_l6.boss6_knubbshot", kBoss6Knubbshot},
};

} // namespace

void RegisterBulletTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
