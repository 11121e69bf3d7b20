/*
 * Ties the girder's and the window procession's tuning fields to named entries and hands them to
 * the tweak registry as two groups. InstallLevel1Scenery makes the call after its handlers and
 * callbacks are registered.
 */
#include "level1/scenery_tweak.h"

#include "tweak/tweak_registry.h"

BalkenTweakVars BalkenTweak;
FensterBossTweakVars FensterBossTweak;

namespace {

// A list entry covers a whole array with one number; the girder code picks its row by the object's
// p3.
constexpr TweakEntry kBalken[] = {
    TwIntList("move_amplitude", BalkenTweak.move_amplitude, 80),
    TwSpeedList("move_speed", BalkenTweak.move_speed, 24),
};

constexpr TweakEntry kFensterBoss[] = {
    TwSpeed("boss_speed", FensterBossTweak.boss_speed, 1024),
    TwInt("boss_wackel_amplitude", FensterBossTweak.boss_wackel_amplitude, 256),
    TwSpeed("boss_wackel_speed", FensterBossTweak.boss_wackel_speed, 100),
    TwSpeedList("box_speed", FensterBossTweak.box_speed, 2048),
    TwIntList("box_wackel_amplitude", FensterBossTweak.box_wackel_amplitude, 256),
    TwSpeedList("box_wackel_speed", FensterBossTweak.box_wackel_speed, 100),
};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.balken", kBalken},
    {"enemies_l1.fenster_boss", kFensterBoss},
};

} // namespace

void RegisterLevel1SceneryTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
