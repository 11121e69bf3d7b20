/*
 * Builds one tuning group for each of the six bosses from a shared macro and registers them. The
 * macro's arguments carry what differs between the bosses, and boss 1's table continues with its
 * own keys from boss1_tweak.h.
 */
#include "bosses/boss_tweak.h"

#include "bosses/boss1_tweak.h"

#include "tweak/tweak_registry.h"

BossTweakVars BossTweak[6];

namespace {

// explodeKey is an argument because boss 1 spells the key explode_time and the others
// exploding_time; both are bound to v.explode_time. Defaults written into the macro, such as the
// timeout of 180, are the same for all six.
#define BOSS_ENTRIES(v, dEnergy, dWait, explodeKey, dExplode, dMusic, dScore)                                     \
    TwInt("energy", v.energy, dEnergy), TwInt("blink_strength", v.blink_strength, 77),                       \
        TwTime("initial_wait", v.initial_wait, dWait), TwTime(explodeKey, v.explode_time, dExplode),          \
        TwTime("level_quit_time", v.level_quit_time, 50),                                                  \
        TwTime("timeout", v.timeout, 180, "Timeout in Sekunden"), TwInt("score", v.score, dScore),           \
        TwTime("music_start_time", v.music_start_time, dMusic), TwTime("alarm_sfx_time", v.alarm_sfx_time, 50), \
        TwTime("fanfare_start_time", v.fanfare_start_time, 40)

// In argument order: energy 4500, initial wait 50, explosion time 200, music start 40 and score
// 100000.
constexpr TweakEntry kBoss1[] = {BOSS_ENTRIES(BossTweak[0], 4500, 50, "explode_time", 200, 40, 100000),
                                 BOSS1_OWN_ENTRIES};
constexpr TweakEntry kBoss2[] = {BOSS_ENTRIES(BossTweak[1], 5500, 50, "exploding_time", 350, 70, 200000)};
constexpr TweakEntry kBoss3[] = {BOSS_ENTRIES(BossTweak[2], 3500, 50, "exploding_time", 150, 70, 300000)};
constexpr TweakEntry kBoss4[] = {BOSS_ENTRIES(BossTweak[3], 3500, 25, "exploding_time", 100, 70, 400000)};
constexpr TweakEntry kBoss5[] = {BOSS_ENTRIES(BossTweak[4], 3500, 20, "exploding_time", 100, 70, 500000)};
constexpr TweakEntry kBoss6[] = {BOSS_ENTRIES(BossTweak[5], 3500, 25, "exploding_time", 100, 70, 600000)};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.boss1", kBoss1}, {"enemies_l2.boss2", kBoss2}, {"enemies_l3.boss3", kBoss3},
    {"enemies_l4.boss4", kBoss4}, {"enemies_l5.boss5", kBoss5}, {"enemies_l6.boss6", kBoss6},
};

} // namespace

void RegisterBossTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
