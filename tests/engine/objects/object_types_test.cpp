/*
 * Pins the object type table and the functions that read or change it: lookup by name, handler
 * registration, the filling of empty handler slots and the choice of a bank by level. The first
 * tests compare chosen rows with fixed values and then check limits over the whole table. The
 * handler tests depend on state: one needs a table whose empty slots are still null, the other
 * registers handlers first and then runs the preparation that fills them.
 */
#include <cstring>
#include "objects/object_type_ids.h"
#include <set>
#include <string>

#include "spine_fixture.h"

namespace {

// Adds nothing to SpineTest; it gives these tests a suite name of their own.
class ObjectTypesTest : public SpineTest {};

TEST_F(ObjectTypesTest, RowsAgainstTheTable)
{
    // One expected row. "LasorLaser" is listed at 49 and at 134 with different banks and kinds, so
    // a name alone does not identify a row.
    struct Row {
        int index;
        const char* name;
        int32_t bank;
        const char* animation;
        uint8_t kind;
    } rows[] = {
        {0, "None", -1, "", 0},
        {1, "Bullet", 0, "bullet", 11},
        {4, "Explosion", 2, "explo", 3},
        {7, "Laser_Aufladungst.", 64, "aufladung", 3},
        {13, "Little exploder", 2, "explo", 3},
        {16, "Boga-Schuss", 65, "schuss", 10},
        {49, "LasorLaser", 90, "lasorlaser", 11},
        {78, "Walker2", 92, "walker2", 3},
        {87, "L3_Bonuskiste", 45, "bonuskiste", 5},
        {116, "Buggel", 32, "buggel", 3},
        {134, "LasorLaser", 150, "lasorlaser", 10},
        {185, "Boss5_HC", 131, "boss5_hc", 8},
        {193, "Boss6", 137, "kugel_col", 7},
        {205, "MineBullet_B6", 0, "bullet", 11},
    };
    for (const Row& r : rows) {
        const ObjectType& t = ObjectTypeTable[r.index];
        EXPECT_STREQ(t.name, r.name) << r.index;
        EXPECT_EQ(t.bank, r.bank) << r.index;
        EXPECT_STREQ(t.animation, r.animation) << r.index;
        EXPECT_EQ(t.kind, r.kind) << r.index;
    }
}

TEST_F(ObjectTypesTest, TableInvariants)
{
    std::set<std::string> names;
    int kindCount[12] = {};
    for (int i = 0; i < kObjectTypeCount; ++i) {
        const ObjectType& t = ObjectTypeTable[i];
        // Asserted rather than expected, because a null pointer would go on into strlen and the
        // string set below.
        ASSERT_NE(t.name, nullptr);
        ASSERT_NE(t.animation, nullptr);
        // Row 0, "None", is exempt: its bank is -1, its animation empty and its kind 0.
        if (i > 0) {
            EXPECT_GE(t.bank, 0) << i;
            EXPECT_LE(t.bank, 169) << i;
            EXPECT_GT(std::strlen(t.animation), 0u) << i;
            EXPECT_LE(std::strlen(t.animation), 11u) << i; // bank animation names have 11 characters
            EXPECT_GE(t.kind, 1) << i;
        }
        // Must stop the test on failure: the kind indexes kindCount next, and 12 would already
        // write past its last slot.
        ASSERT_LE(t.kind, 11) << i;
        ++kindCount[t.kind];
        names.insert(t.name);
    }
    // Rows 0 to 205 make 206 names; one repeat leaves 205 distinct.
    EXPECT_EQ(names.size(), 205u); // only "LasorLaser" stands twice
    EXPECT_EQ(kindCount[0], 1);
    EXPECT_EQ(kindCount[1], 1);  // Star
    EXPECT_EQ(kindCount[4], 1);  // Bonuskiste
    EXPECT_EQ(kindCount[9], 1);  // Powerupper
    EXPECT_EQ(kindCount[8], 5);  // Boss5 parts
}

// Holds only before PrepareObjectTypes has run on the table, since that call leaves no hit slot
// null.
TEST_F(ObjectTypesTest, DefaultHandlersFromTheTable)
{
    EXPECT_EQ(ObjectTypeTable[ObjType::Glada].hit, &DefaultHit);     // Glada: H
    EXPECT_EQ(ObjectTypeTable[ObjType::Rotatecannon].hit, &IgnoreHit);      // Rotatecannon: I
    EXPECT_EQ(ObjectTypeTable[ObjType::Bullet].soak, &DefaultSoak);    // Bullet: S
    EXPECT_EQ(ObjectTypeTable[ObjType::Explosion].init, &DoNothing);      // Explosion init: N
    EXPECT_EQ(ObjectTypeTable[ObjType::L4_Base].update, &DoNothing);  // L4_Base update: N
    // Null marks an empty slot and differs from DoNothing, which is a handler in its own right.
    EXPECT_EQ(ObjectTypeTable[ObjType::Walker2].update, nullptr);      // Walker2: its init installs one
    EXPECT_EQ(ObjectTypeTable[ObjType::Powerupper].hit, nullptr);          // own handler, not yet registered
    EXPECT_STREQ(ObjectTypeHandlerCodes(78), "o-H-");
    EXPECT_STREQ(ObjectTypeHandlerCodes(5), "oRo-");
}

TEST_F(ObjectTypesTest, ByNameIsExactAndFirstMatch)
{
    // Row 134 has the same name; the lower index is returned.
    EXPECT_EQ(ObjectTypeByName("LasorLaser"), 49);
    EXPECT_EQ(ObjectTypeByName("lasorlaser"), 0);
    // A failed lookup gives 0, which is also the index of "None", so callers cannot tell the two
    // apart.
    EXPECT_EQ(ObjectTypeByName(""), 0);
    EXPECT_EQ(ObjectTypeByName(nullptr), 0);
    EXPECT_EQ(ObjectTypeByName("Boss4_Kolben_V"), 175);
    // One character short of row 175's name: a prefix does not match.
    EXPECT_EQ(ObjectTypeByName("Boss4_Kolben_"), 0);
    EXPECT_EQ(ObjectTypeByName("MineBullet_B6"), 205);
    EXPECT_EQ(ObjectTypeByName("None"), 0);
}

// Own handlers whose addresses show, after the preparation, whether a registered slot was kept.
bool OwnHit(GameObject&, Drawable&, int32_t) { return true; }
bool OwnSoak(GameObject&) { return true; }
int g_prepareCalls = 0;
void CountPrepare() { ++g_prepareCalls; }

TEST_F(ObjectTypesTest, PrepareFillsEmptySlotsAndKeepsOwnHandlers)
{
    RegisterTypeHandlers(ObjType::Powerupper, nullptr, nullptr, OwnHit, nullptr);
    RegisterTypeHandlers(ObjType::Knubbelshot_Big, nullptr, nullptr, nullptr, OwnSoak);
    // The counter is global and outlives a test, so it is cleared before the hook is set.
    g_prepareCalls = 0;
    SetPrepareObjectTypesHook(CountPrepare);
    PrepareObjectTypes();
    // The hook still runs on each call, hence the count of 2.
    PrepareObjectTypes(); // idempotent for the handlers
    EXPECT_EQ(g_prepareCalls, 2);
    for (const ObjectType& t : ObjectTypeTable) {
        EXPECT_NE(t.hit, nullptr);
        EXPECT_NE(t.soak, nullptr);
    }
    EXPECT_EQ(ObjectTypeTable[ObjType::Powerupper].hit, &OwnHit);
    EXPECT_EQ(ObjectTypeTable[ObjType::Knubbelshot_Big].soak, &OwnSoak);
    EXPECT_EQ(ObjectTypeTable[ObjType::Star].hit, &IgnoreHit);
    EXPECT_EQ(ObjectTypeTable[ObjType::Star].soak, &DoNothingSoak);
    // A default handler already named by the table survives the filling too.
    EXPECT_EQ(ObjectTypeTable[ObjType::Glada].hit, &DefaultHit);
}

TEST_F(ObjectTypesTest, RegisteringAboveTheTableIsFatal9)
{
    // The last row is 205, so 206 is the first index refused, and the error carries it as its
    // detail.
    EXPECT_FATAL(RegisterTypeHandlers(206, nullptr, nullptr, nullptr, nullptr), 9, 206);
}

TEST_F(ObjectTypesTest, BankVariantsByLevel)
{
    // Levels count from 0. Type 5 moves from bank 63 at level 0 to 44 at level 1 and 47 at level
    // 5, while type 7 at level 4 has the same bank 64 as its table row.
    struct Case {
        int type, level;
        int32_t bank;
    } cases[] = {{5, 0, 63},  {5, 1, 44},   {5, 5, 47},   {6, 2, 45},   {8, 3, 46},  {7, 4, 64},
                 {10, 1, 44}, {11, 2, 64},  {12, 3, 166}, {12, 0, 165}, {20, 5, 157}, {21, 4, 63},
                 {23, 5, 47}, {120, 5, 109}, {120, 4, 108}, {14, 5, 65}};
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectBankForLevel(c.type, c.level), c.bank) << c.type << " L" << c.level;
    }
}

} // namespace
