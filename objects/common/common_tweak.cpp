/*
 * Holds the tuning values of the common objects and describes them to the tweak registry. Each
 * table row ties a name to one variable and a default, and the group list gives each table its
 * public name. RegisterCommonObjectTweaks hands the groups over one by one. The object handlers
 * read the variables directly on each use, so a changed value takes effect without a new lookup.
 */
#include "common/common_tweak.h"

#include "tweak/tweak_registry.h"

// These are plain globals with static storage, so they hold zero until something writes to them.
PowerupperTweakVars PowerupperTweak;
StarTweakVars StarTweak;
ExplosionTweakVars ExplosionTweak;
KisteL1TweakVars KisteL1Tweak;
RoehreTweakVars RoehreTweak;
LaserOutputTweakVars LaserOutputTweak[kLaserOutputVariants];

namespace {

// The tables can be constexpr although the variables change, because a row binds to the variable
// and not to its value. flip_time must stay at or below 255, since Powerupper_Update counts up to
// it in a byte.
constexpr TweakEntry kPowerupper[] = {
    TwSpeed("x_speed", PowerupperTweak.x_speed, 1600),
    TwSpeed("y_speed", PowerupperTweak.y_speed, 256),
    TwSpeed("angle_speed", PowerupperTweak.angle_speed, 64),
    TwSpeed("anim_speed", PowerupperTweak.anim_speed, 64),
    TwTime("flip_time", PowerupperTweak.flip_time, 120),
    TwSpeed("wackel_speed", PowerupperTweak.wackel_speed, 32),
    TwInt("wackel_amplitude", PowerupperTweak.wackel_amplitude, 32),
    TwInt("energy", PowerupperTweak.energy, 1),
    TwIntList("score", PowerupperTweak.score, 5),
    TwAccel("soakup_accel", PowerupperTweak.soakup_accel, 64),
    TwSpeed("soakup_max_speed", PowerupperTweak.soakup_max_speed, 2048),
    TwSpeed("soakup_min_speed", PowerupperTweak.soakup_min_speed, 256),
    TwSpeed("soakup_start_speed", PowerupperTweak.soakup_start_speed, 512),
    TwSpeed("soakup_angle_speed", PowerupperTweak.soakup_angle_speed, 32),
    TwRangedByte("soakup_soak_len", PowerupperTweak.soakup_soak_len, 3, 2, 5, "Zwischen 2 und 5"),
};

constexpr TweakEntry kStar[] = {
    TwSpeed("wackel_speed", StarTweak.wackel_speed, 32),
    TwInt("wackel_amplitude", StarTweak.wackel_amplitude, 32),
    TwSpeed("blink_speed1", StarTweak.blink_speed1, 24),
    TwSpeed("blink_speed2", StarTweak.blink_speed2, 24),
    TwAccel("blink_speed_accel", StarTweak.blink_speed_accel, 4),
    TwInt("blink_helligkeit1", StarTweak.blink_helligkeit1, 128),
    TwInt("blink_helligkeit2", StarTweak.blink_helligkeit2, 64),
    TwInt("blink_helligkeit_accel", StarTweak.blink_helligkeit_accel, 64),
    TwInt("score", StarTweak.score, 100),
};

// hit_time is compared with the frame number, not with a count of updates: at 8, frames 0 to 7
// hurt the player.
constexpr TweakEntry kExplosion[] = {
    TwSpeed("anim_speed", ExplosionTweak.anim_speed, 256),
    TwInt("hit_time", ExplosionTweak.hit_time, 8, "Bestimmt, bis zu welcher Anim der Spieler noch getroffen wird"),
};

constexpr TweakEntry kKisteL1[] = {
    TwInt("energy", KisteL1Tweak.energy, 0),
    TwInt("score", KisteL1Tweak.score, 5),
};

// Roehre_Init picks entry 0 when LevelIndex is 0 and entry 1 for every other level.
constexpr TweakEntry kRoehre[] = {
    TwSpeedList("anim_speed", RoehreTweak.anim_speed, 128, "1. Wert fuer Level 1, 2. Wert fuer Level 4"),
};

// The eleven emitter groups share names and defaults; only the array element passed as v differs.
#define LASER_OUTPUT_ENTRIES(v)                                                                              \
    TwInt("xrange", v.xrange, 20), TwInt("yrange", v.yrange, 2), TwInt("dpos", v.dpos, 5),                  \
        TwInt("strength", v.strength, 1000), TwInt("teil_speed", v.teil_speed, 100),                       \
        TwInt("teil_fade", v.teil_fade, 100)

constexpr TweakEntry kOutput0[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[0])};
constexpr TweakEntry kOutput1[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[1])};
constexpr TweakEntry kOutput2[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[2])};
constexpr TweakEntry kOutput3[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[3])};
constexpr TweakEntry kOutput4[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[4])};
constexpr TweakEntry kOutput5[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[5])};
constexpr TweakEntry kOutput6[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[6])};
constexpr TweakEntry kOutput7[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[7])};
constexpr TweakEntry kOutput8[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[8])};
constexpr TweakEntry kOutput9[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[9])};
constexpr TweakEntry kOutput10[] = {LASER_OUTPUT_ENTRIES(LaserOutputTweak[10])};

// The number in kOutputN is the index into LaserOutputTweak, so "laseroutput_k" sets element 3. A
// new variant needs a larger kLaserOutputVariants, its own table and a row here.
const TweakGroupDef kGroups[] = {
    {"enemies.powerupper", kPowerupper},
    {"enemies.star", kStar},
    {"enemies.explosion", kExplosion},
    {"enemies.roehre", kRoehre},
    {"enemies.laseroutput_b11", kOutput0},
    {"enemies.laseroutput_b12", kOutput1},
    {"enemies.laseroutput_b2", kOutput2},
    {"enemies.laseroutput_k", kOutput3},
    {"enemies.laseroutput_b31", kOutput4},
    {"enemies.laseroutput_b32", kOutput5},
    {"enemies.laseroutput_b3b", kOutput6},
    {"enemies.laseroutput_b4", kOutput7},
    {"enemies.laseroutput_b61", kOutput8},
    {"enemies.laseroutput_b62", kOutput9},
    {"enemies.laseroutput_b6b", kOutput10},
    {"enemies_l1.kiste_l1", kKisteL1},
};

} // namespace

void RegisterCommonObjectTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
