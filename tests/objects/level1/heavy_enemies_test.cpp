// Level 1's heavier enemies in the headless world: the bouncing crate.
#include "object_world.h"

#include "level1/heavy_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "objects/work_area.h"

using world::ObjectWorld;

namespace {

class HeavyEnemiesTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Abprallkiste, {{"abprallkist", 12, 40, 40}});
    }
};

TEST_F(HeavyEnemiesTest, CrateIsOnlyCreatedAtTheRightScreenEdge)
{
    Spawn(ObjType::Abprallkiste, 619, 200); // centre 639: left of the edge
    EXPECT_EQ(CountType(ObjType::Abprallkiste), 0);
    GameObject* k = Spawn(ObjType::Abprallkiste, 620, 200, 1); // centre 640
    ASSERT_EQ(CountType(ObjType::Abprallkiste), 1);
    EXPECT_EQ(k->Energy(), 3000);
    EXPECT_EQ(KillScores[SlotOf(*k)], 10u);
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dx, -2048);
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dy, 2048);
    EXPECT_EQ(k->box.x, 3);
    EXPECT_EQ(k->box.w, 34);
}

TEST_F(HeavyEnemiesTest, CrateBouncesOffTheTerrain)
{
    DrawMap(560, 188, {std::string(30, '#')}); // a ceiling just above its box
    GameObject* k = Spawn(ObjType::Abprallkiste, 620, 190, 0); // flying up and left
    Step();
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dy, 2048);
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dx, -2048);
    EXPECT_EQ(k->x, (620 << 9) - 2048);
}

TEST_F(HeavyEnemiesTest, RocketsHitTheCrateThreeTimesAsHard)
{
    GameObject* k = Spawn(ObjType::Abprallkiste, 620, 200);
    struct Case {
        uint8_t row;
        int32_t energy;
    };
    int32_t e = 3000;
    for (const Case& c : {Case{21, 300}, Case{22, 300}, Case{20, 100}, Case{0, 100}}) {
        Shots.shots[5].row = c.row;
        EXPECT_TRUE(Abprallkiste_Hit(*k, Shots.shots[5], 100));
        e -= c.energy;
        EXPECT_EQ(k->Energy(), e) << int(c.row);
    }
    Drawable pod; // a hitter that is no player shot
    EXPECT_EQ(ShotOfHitter(pod), nullptr);
    EXPECT_EQ(ShotOfHitter(Shots.shots[5]), &Shots.shots[5]);
    Abprallkiste_Hit(*k, pod, 100);
    EXPECT_EQ(k->Energy(), e - 100);
}

TEST_F(HeavyEnemiesTest, DestroyedCrateLeavesAnExtraLifeAndSlowsWhileItBurns)
{
    GameObject* k = Spawn(ObjType::Abprallkiste, 620, 200);
    k->DeathCounter() = 1;
    Step();
    EXPECT_EQ(rec_.sounds.front(), "Sfx(27,636,255)"); // it moved 4 px left first
    EXPECT_EQ(CountType(ObjType::Powerupper), 1);
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dx, (-2048 * 464) >> 9);
    EXPECT_EQ(k->DeathCounter(), 2);
    Step(37);
    EXPECT_EQ(CountType(ObjType::Abprallkiste), 1);
    Step();
    EXPECT_EQ(CountType(ObjType::Abprallkiste), 0);
    EXPECT_EQ(CountType(ObjType::Powerupper), 1); // exactly one
}

TEST_F(HeavyEnemiesTest, LevelSixCrateUsesItsGroupAndItsWideBox)
{
    LevelIndex = 5;
    BankFor(ObjType::Abprallkiste, {{"abprallkist", 12, 80, 40}});
    AbprallkisteL6Tweak.energy = 1234;
    GameObject* k = Spawn(ObjType::Abprallkiste, 600, 200);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Energy(), 1234);
    EXPECT_EQ(k->box.x, 28);
    EXPECT_EQ(k->box.w, 80 - 56);
}

} // namespace
