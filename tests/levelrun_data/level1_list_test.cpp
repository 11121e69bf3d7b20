// Level 1's enemy list in the data kit's set: every variant the types'
// parameters pick is placed, and the pairs their rules are about stand
// where the rules need them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "datakit_fixture.h"
#include "level/enemy_list.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"

namespace {

class LevelOneList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FillObjectTypeTable();
        const std::string text = (datakit_test::SharedTree().root / "level1.txt").string();
        FILE* f = std::fopen(text.c_str(), "rb");
        ASSERT_NE(f, nullptr) << text;
        records_ = ParseEnemyList(f, text.c_str());
        std::fclose(f);
    }
    static std::vector<EnemyPlacement> Of(uint8_t type)
    {
        std::vector<EnemyPlacement> v;
        for (const EnemyPlacement& r : records_) {
            if (r.type == type) {
                v.push_back(r);
            }
        }
        return v;
    }
    static int32_t X(const EnemyPlacement& r) { return r.triggerX + r.xOffset; }
    static std::vector<EnemyPlacement> records_;
};

std::vector<EnemyPlacement> LevelOneList::records_;

struct Variant {
    uint8_t type;
    int param; // 1..3
    uint8_t value;
};

TEST_F(LevelOneList, EveryVariantThatTheParametersPickIsPlaced)
{
    const Variant variants[] = {
        {ObjType::Glada, 1, 1},  // half a wave later
        {ObjType::Glada, 2, 9},  // the last y_speed row
        {ObjType::Glada, 3, 1},  // never fires
        {ObjType::Glada, 3, 3},  // never fires, early score
        {ObjType::Glada, 3, 0},  // fires
        {ObjType::Cannon, 1, 0}, // ceiling
        {ObjType::Cannon, 1, 1}, // ground
        {ObjType::Cannon, 1, 2}, // wall
        {ObjType::Flyer, 1, 0},        {ObjType::Flyer, 1, 1},       {ObjType::Flyer, 1, 2},
        {ObjType::Flyer, 1, 3},        {ObjType::Flyer, 1, 4},                                // waits for von_hinten_x
        {ObjType::Flyer, 1, 5},        {ObjType::Flyer, 2, 3},                                // three followers
        {ObjType::Abprallkiste, 1, 0},                                                        // up
        {ObjType::Abprallkiste, 1, 1},                                                        // down
        {ObjType::Walker, 1, 0},       {ObjType::Walker, 1, 1},                               // left, right
        {ObjType::Walker, 2, 0},       {ObjType::Walker, 2, 1},                               // first speed rows
        {ObjType::Blaster, 1, 0},      {ObjType::Blaster, 1, 1},                              // ground, ceiling
        {ObjType::Lump1, 1, 0},        {ObjType::Lump2, 1, 5},       {ObjType::Lump3, 1, 19}, // rows of the lists of 20
        {ObjType::Planet, 1, 100},     {ObjType::Planet, 1, 60}, // drifting out of the view
        {ObjType::L1_Entrance, 1, 0},  {ObjType::L1_Entrance, 1, 1}, {ObjType::Halterung, 1, 0},
        {ObjType::Halterung, 1, 3},    {ObjType::Halterung, 1, 7},   {ObjType::Balken, 1, 0},
        {ObjType::Balken, 1, 1},                                // carrying standing, hanging
        {ObjType::Balken, 3, 1},       {ObjType::Balken, 3, 2}, // rows of the girder lists
        {ObjType::Fensterbox, 1, 0},   {ObjType::Fensterbox, 1, 1},  {ObjType::Fensterbox, 3, 3},
        {ObjType::Bully, 1, 0},        {ObjType::Bully, 1, 1}, // energy rows
        {ObjType::Bonuskiste, 1, 3},   {ObjType::Bonuskiste, 2, 2},
    };
    for (const Variant& v : variants) {
        bool found = false;
        for (const EnemyPlacement& r : Of(v.type)) {
            const uint8_t p[3] = {r.p1, r.p2, r.p3};
            found |= p[v.param - 1] == v.value;
        }
        EXPECT_TRUE(found) << ObjectTypeTable[v.type].name << " p" << v.param << " = " << int(v.value);
    }
    // One boss, the last thing of the level.
    ASSERT_EQ(Of(ObjType::Boss1).size(), 1u);
    for (const EnemyPlacement& r : records_) {
        EXPECT_LE(X(r), X(Of(ObjType::Boss1)[0])) << ObjectTypeTable[r.type].name;
    }
}

TEST_F(LevelOneList, ThePairsTheRulesAreAboutStandWhereTheRulesNeedThem)
{
    // Two Bogas on one pixel row: only the left one fires.
    bool bogaRow = false;
    for (const EnemyPlacement& a : Of(ObjType::Boga)) {
        for (const EnemyPlacement& b : Of(ObjType::Boga)) {
            bogaRow |= X(a) < X(b) && a.y == b.y && X(b) - X(a) < 100;
        }
    }
    EXPECT_TRUE(bogaRow);
    // Neighbouring ground Cannons (same row, within 100 px) and Walkers
    // (within neighbors_max_x_dist, 80 px).
    auto neighbours = [&](uint8_t type, int32_t dist, uint8_t p1) {
        for (const EnemyPlacement& a : Of(type)) {
            for (const EnemyPlacement& b : Of(type)) {
                if (X(a) < X(b) && X(b) - X(a) <= dist && a.y == b.y && a.p1 == p1 && b.p1 == p1) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(neighbours(ObjType::Cannon, 100, 1));
    EXPECT_TRUE(neighbours(ObjType::Walker, 80, 0));
    // A Flyer whose tube lies within its 100 x 100 search box, the tube
    // placed first (it must exist when the Flyer looks).
    int flyersWithTube = 0;
    for (const EnemyPlacement& f : Of(ObjType::Flyer)) {
        for (const EnemyPlacement& t : Of(ObjType::Roehre)) {
            flyersWithTube +=
                X(t) >= X(f) && X(t) < X(f) + 100 && t.y >= f.y && t.y < f.y + 100 && t.triggerX <= f.triggerX;
        }
    }
    EXPECT_EQ(flyersWithTube, 2);
    // A Cannon standing on a girder of p1 0 (within the girder's width, its
    // bottom on the girder's top) and a crate hanging under one of p1 1.
    bool standing = false, hanging = false;
    for (const EnemyPlacement& g : Of(ObjType::Balken)) {
        for (const EnemyPlacement& c : Of(ObjType::Cannon)) {
            standing |= g.p1 == 0 && X(c) > X(g) - 58 && X(c) < X(g) + 242 && c.y + 50 == g.y;
        }
        for (const EnemyPlacement& k : Of(ObjType::Bonuskiste)) {
            hanging |= g.p1 == 1 && X(k) > X(g) - 40 && X(k) < X(g) + 242 && k.y >= g.y + 120 + 16;
        }
    }
    EXPECT_TRUE(standing);
    EXPECT_TRUE(hanging);
    // A Bully above a canister, in its x range.
    bool bullyOverCanister = false;
    for (const EnemyPlacement& b : Of(ObjType::Bully)) {
        for (const EnemyPlacement& c : Of(ObjType::Stosskanister)) {
            bullyOverCanister |= X(b) == X(c) && b.y < c.y;
        }
    }
    EXPECT_TRUE(bullyOverCanister);
}

} // namespace
