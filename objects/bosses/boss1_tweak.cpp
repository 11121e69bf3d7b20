/*
 * Binds named tuning keys to the global variables of boss 1's tactics and homing shot. Apart from
 * a heading, a table entry ties one key to one variable and gives its default, in some cases with
 * a German hint. kGroups pairs the tables with their group names, and RegisterBoss1Tweaks hands
 * the groups to the tweak registry. The keys of enemies_l1.boss1 are not registered here, although
 * their variable Boss1Tweak is defined here.
 */
#include "bosses/boss1_tweak.h"

#include "render/render_passes.h"
#include "tweak/tweak_registry.h"

// These globals start out as zero. The defaults in the tables below are not initialisers, so a
// value read before the tuning has been filled in is 0.
Boss1TweakVars Boss1Tweak;
Boss1LaserbeamTaktikVars Boss1TaktikLaserbeam;
Boss1HomingshotsTaktikVars Boss1TaktikHomingshots;
Boss1ZangenTaktikVars Boss1TaktikZangen;
Boss1PremoveTaktikVars Boss1TaktikPremove;
Boss1HominglaserTaktikVars Boss1TaktikHominglaser;
Boss1HomingshotTweakVars Boss1HomingshotTweak;

namespace {

// Codes 1 to 5 step through the angles by 22.5 degrees with 3 in the middle: angle = (code - 3) *
// 22.5, so 2 gives -22.5 and 5 gives 45. Code 0 is outside this formula and means no shot.
constexpr const char* kShotTableComment =
    "0: Kein Schuss\n1: -45 Grad\n2: -22,5 Grad\n3: 0 Grad\n4: 22,5 Grad\n5: 45 Grad";

// The table is constexpr although the variables are not: an entry can take a variable's address at
// compile time but not its value, so the variables must keep static storage.
constexpr TweakEntry kLaserbeam[] = {
    TwTime("pre_wait", Boss1TaktikLaserbeam.pre_wait, 50, "Wartezeit, bevor das Aufladen der Kugel beginnt"),
    TwTime("post_wait", Boss1TaktikLaserbeam.post_wait, 60),
    TwSignedInt("dx", Boss1TaktikLaserbeam.dx, 41),
};

constexpr TweakEntry kHomingshots[] = {
    TwTime("pre_wait", Boss1TaktikHomingshots.pre_wait, 20),
    TwTime("shot_wait", Boss1TaktikHomingshots.shot_wait, 20),
    TwTime("laserbeam_wait", Boss1TaktikHomingshots.laserbeam_wait, 30),
    TwTime("post_wait", Boss1TaktikHomingshots.post_wait, 30),
};

// The keys count the shot tables from 1 and the array from 0, so shoot_table1 is row 0 and
// shoot_table8 is row 7. The rows are listed by hand, so a larger kBoss1ShotTables needs further
// entries. KnubbelHelligkeit shares this group but is not a field of the struct.
constexpr TweakEntry kZangen[] = {
    TwTime("pre_wait", Boss1TaktikZangen.pre_wait, 50),
    TwTime("anim_wait", Boss1TaktikZangen.anim_wait, 20),
    TwTime("pre_shoot_wait", Boss1TaktikZangen.pre_shoot_wait, 50),
    TwTime("shoot_wait", Boss1TaktikZangen.shoot_wait, 30),
    TwInt("num_shots", Boss1TaktikZangen.num_shots, 20, "Anzahl der Knubbelshots (zwischen 1 und 48)"),
    TwTime("post_shoot_wait", Boss1TaktikZangen.post_shoot_wait, 50),
    TwTime("post_wait", Boss1TaktikZangen.post_wait, 50),
    TwAccel("accel", Boss1TaktikZangen.accel, 4),
    TwAccel("brake", Boss1TaktikZangen.brake, 8),
    TwSpeed("max_speed", Boss1TaktikZangen.max_speed, 1024),
    TwByteList("shoot_table1", Boss1TaktikZangen.shoot_table[0], 0, kShotTableComment),
    TwByteList("shoot_table2", Boss1TaktikZangen.shoot_table[1], 0, kShotTableComment),
    TwByteList("shoot_table3", Boss1TaktikZangen.shoot_table[2], 0, kShotTableComment),
    TwByteList("shoot_table4", Boss1TaktikZangen.shoot_table[3], 0, kShotTableComment),
    TwByteList("shoot_table5", Boss1TaktikZangen.shoot_table[4], 0, kShotTableComment),
    TwByteList("shoot_table6", Boss1TaktikZangen.shoot_table[5], 0, kShotTableComment),
    TwByteList("shoot_table7", Boss1TaktikZangen.shoot_table[6], 0, "0: Kein Schuss\n1: Schuss"),
    TwByteList("shoot_table8", Boss1TaktikZangen.shoot_table[7], 0, "0: Kein Schuss\n1: Schuss"),
    TwHeading("Knubbelattacke-Helligkeit"),
    TwInt("knubbel_helligkeit", KnubbelHelligkeit, 128),
    TwSpeed("knubbel_helligkeit_plus", Boss1TaktikZangen.knubbel_helligkeit_plus, 7),
    TwSpeed("knubbel_helligkeit_minus", Boss1TaktikZangen.knubbel_helligkeit_minus, 6),
};

constexpr TweakEntry kPremove[] = {
    TwTime("pre_wait", Boss1TaktikPremove.pre_wait, 10), TwTime("post_wait", Boss1TaktikPremove.post_wait, 1),
    TwInt("distance", Boss1TaktikPremove.distance, 40),  TwSpeed("max_speed", Boss1TaktikPremove.max_speed, 2048),
    TwAccel("accel", Boss1TaktikPremove.accel, 128),     TwAccel("brake", Boss1TaktikPremove.brake, 256),
};

constexpr TweakEntry kHominglaser[] = {
    TwTime("pre_wait", Boss1TaktikHominglaser.pre_wait, 50),
    TwTime("shot_wait", Boss1TaktikHominglaser.shot_wait, 50),
    TwTime("salve_shot_wait", Boss1TaktikHominglaser.salve_shot_wait, 20),
    TwTime("laserbeam_wait", Boss1TaktikHominglaser.laserbeam_wait, 50),
    TwTime("post_wait", Boss1TaktikHominglaser.post_wait, 50),
    TwSignedInt("dx", Boss1TaktikHominglaser.dx, 0),
    TwSignedInt("dy", Boss1TaktikHominglaser.dy, 0),
};

constexpr TweakEntry kHomingshot[] = {
    TwSpeed("speed", Boss1HomingshotTweak.speed, 1024),
    TwInt("homing_period", Boss1HomingshotTweak.homing_period, 5),
    TwInt("homing_period2", Boss1HomingshotTweak.homing_period2, 2),
    TwInt("non_homing_time", Boss1HomingshotTweak.non_homing_time, 3),
    TwInt("soak_add", Boss1HomingshotTweak.soak_add, 5),
    TwInt("soak_score", Boss1HomingshotTweak.soak_score, 5),
};

// The string alone decides the group a table is registered under; kPremove, for example, goes
// under the longer name boss1_taktik_hominglaser_premove.
const TweakGroupDef kGroups[] = {
    {"enemies_l1.boss1_taktik_laserbeam", kLaserbeam},     {"enemies_l1.boss1_taktik_homingshots", kHomingshots},
    {"enemies_l1.boss1_taktik_zangen", kZangen},           {"enemies_l1.boss1_taktik_hominglaser_premove", kPremove},
    {"enemies_l1.boss1_taktik_hominglaser", kHominglaser}, {"enemies_l1.boss1_homingshot", kHomingshot},
};

} // namespace

void RegisterBoss1Tweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
