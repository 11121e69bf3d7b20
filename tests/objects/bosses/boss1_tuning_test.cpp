// Boss 1's tuning groups as the module registers them (every key with its
// built-in default, in file order), and the body in the step collision map.
#include "boss1_fixture.h"

#include <cstring>

#include "level/colmap.h"
#include "render/render_passes.h"
#include "tweak/tweak_registry.h"

namespace boss1_test {
namespace {

// The entries of a registered group of the level-1 file.
const TweakEntry* Group(const char* name)
{
    // Only the direct children of an "enemies_l1" group are compared, and only entries of type
    // Group count, so an ordinary key with the same name is passed over.
    for (const TweakEntry& p : TweakFileRoot(TweakFileLevel1)) {
        if (p.type == TweakType::Group && std::strcmp(p.name, "enemies_l1") == 0) {
            for (const TweakEntry& g : p.Children()) {
                if (g.type == TweakType::Group && std::strcmp(g.name, name) == 0) {
                    return &g;
                }
            }
        }
    }
    return nullptr;
}

// Flattens a group into one line of text, so a key that is added, dropped, renamed or moved, or a
// changed default, shows up as a difference in the string. A space follows each entry, which is
// why the expected texts end with one.
std::string Keys(const char* group)
{
    const TweakEntry* g = Group(group);
    // An unknown group becomes a readable text, so the comparison fails with a message instead of
    // a null pointer being followed.
    if (!g) {
        return "(not registered)";
    }
    std::string s;
    for (const TweakEntry& e : g->Children()) {
        // A heading has no value; it is kept in its place in brackets so that its position among
        // the keys is checked too.
        if (e.type == TweakType::Heading) {
            s += std::string("[") + e.name + "] ";
            continue;
        }
        s += std::string(e.name) + "=" + std::to_string(e.def);
        // A byte list shows its default and then arg1 after an "x": default 0 with arg1 48 reads
        // "0x48", which is not a hexadecimal number here.
        if (e.type == TweakType::ByteList) {
            s += "x" + std::to_string(e.arg1);
        }
        s += " ";
    }
    return s;
}

using Boss1Tuning = Boss1World;

TEST_F(Boss1Tuning, TheGroupsHoldTheirKeysWithTheirDefaults)
{
    EXPECT_EQ(Keys("boss1"),
              "energy=4500 blink_strength=77 initial_wait=50 explode_time=200 level_quit_time=50 timeout=180 "
              "score=100000 music_start_time=40 alarm_sfx_time=50 fanfare_start_time=40 phase3_energy_boundary=40 "
              "zangen_explode_time=100 zangen_explode_pre_wait1=10 zangen_explode_pre_wait2=10 "
              "zangen_explode_aue_start_time=20 zangen_explode_aue_time=20 zangen_pod_slice=100 ");
    EXPECT_EQ(Keys("boss1_taktik_laserbeam"), "pre_wait=50 post_wait=60 dx=41 ");
    EXPECT_EQ(Keys("boss1_taktik_homingshots"), "pre_wait=20 shot_wait=20 laserbeam_wait=30 post_wait=30 ");
    EXPECT_EQ(Keys("boss1_taktik_zangen"),
              "pre_wait=50 anim_wait=20 pre_shoot_wait=50 shoot_wait=30 num_shots=20 post_shoot_wait=50 post_wait=50 "
              "accel=4 brake=8 max_speed=1024 shoot_table1=0x48 shoot_table2=0x48 shoot_table3=0x48 "
              "shoot_table4=0x48 shoot_table5=0x48 shoot_table6=0x48 shoot_table7=0x48 shoot_table8=0x48 "
              "[Knubbelattacke-Helligkeit] knubbel_helligkeit=128 knubbel_helligkeit_plus=7 "
              "knubbel_helligkeit_minus=6 ");
    EXPECT_EQ(Keys("boss1_taktik_hominglaser_premove"),
              "pre_wait=10 post_wait=1 distance=40 max_speed=2048 accel=128 brake=256 ");
    EXPECT_EQ(Keys("boss1_taktik_hominglaser"),
              "pre_wait=50 shot_wait=50 salve_shot_wait=20 laserbeam_wait=50 post_wait=50 dx=0 dy=0 ");
    EXPECT_EQ(Keys("boss1_homingshot"),
              "speed=1024 homing_period=5 homing_period2=2 non_homing_time=3 soak_add=5 soak_score=5 ");
}

TEST_F(Boss1Tuning, TheDefaultsAreInTheVariables)
{
    // The test above reads the registered entries and this one the variables themselves, so a
    // default that is registered but not stored is noticed here.
    EXPECT_EQ(Boss1Tweak.phase3_energy_boundary, 40);
    EXPECT_EQ(Boss1Tweak.zangen_pod_slice, 100);
    EXPECT_EQ(Boss1TaktikZangen.num_shots, 20);
    // Last byte of the last table: eight tables of 48 bytes end at [7][47].
    EXPECT_EQ(Boss1TaktikZangen.shoot_table[7][47], 0);
    EXPECT_EQ(KnubbelHelligkeit, 128);
    EXPECT_EQ(Boss1TaktikPremove.brake, 256);
    EXPECT_EQ(Boss1TaktikHominglaser.salve_shot_wait, 20);
    EXPECT_EQ(Boss1HomingshotTweak.speed, 1024);
}

// The body blocks the ship through the step map, except while it dies.
TEST_F(Boss1Tuning, TheBodyStandsInTheStepMapUntilItDies)
{
    SpawnBoss();
    Frame();
    // Wipes the stamps of the frame before, so the probe can find only what the next frame puts in
    // the map.
    ClearStepColMap(ActiveLevel);
    Frame();
    EXPECT_TRUE(ColMapTestHLineStep(kCoreX + 8, 4, 100));
    // The boss dies through the energy of the object that Ball() returns, not through a direct
    // change of state.
    Ball()->SetEnergy(0);
    Frame(); // the death is selected in this frame, after the body was stamped
    // Drops the stamp left by the frame that selected the death, since the last probe must see
    // only the dying boss's own frame.
    ClearStepColMap(ActiveLevel);
    Frame();
    // Ties the open map to the death state; without this check, a boss that had merely stopped
    // stamping would pass.
    EXPECT_EQ(W().state, 9);
    EXPECT_FALSE(ColMapTestHLineStep(kCoreX + 8, 4, 100));
}

} // namespace
} // namespace boss1_test
