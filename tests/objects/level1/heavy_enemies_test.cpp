// Level 1's heavier enemies in the headless world: the bouncing crate.
#include "object_world.h"

#include "level1/heavy_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "math/angles.h"
#include "objects/work_area.h"

using world::ObjectWorld;

namespace {

// The crate's picture is registered 40 px wide, and the spawn positions, the box and the sound
// position follow from that width: spawned at 620 px, it has its centre at 640.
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
    // The fourth argument picks the vertical start direction: 1 sends the crate down, 0 in the
    // next test sends it up. Speeds count 1/512 px, so 2048 is 4 px a step.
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
    DrawMap(560, 188, {std::string(30, '#')});                 // a ceiling just above its box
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
    // Rows 21 and 22 take three times the damage passed in, rows 20 and 0 take it once, so the
    // energy runs 3000, 2700, 2400, 2300, 2200. The damage stays 100 in each call, which leaves
    // the row as the only difference.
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
    // Setting the counter by hand starts the death without a hit, so the next step is already the
    // first burning one.
    k->DeathCounter() = 1;
    Step();
    EXPECT_EQ(rec_.sounds.front(), "Sfx(27,636,255)"); // it moved 4 px left first
    EXPECT_EQ(CountType(ObjType::Powerupper), 1);
    EXPECT_EQ(WorkB<AbprallkisteWork>(*k).dx, (-2048 * 464) >> 9);
    EXPECT_EQ(k->DeathCounter(), 2);
    // One step has already run, so the crate lasts 38 steps and goes in the 39th.
    Step(37);
    EXPECT_EQ(CountType(ObjType::Abprallkiste), 1);
    Step();
    EXPECT_EQ(CountType(ObjType::Abprallkiste), 0);
    EXPECT_EQ(CountType(ObjType::Powerupper), 1); // exactly one
}

TEST_F(HeavyEnemiesTest, LevelSixCrateUsesItsGroupAndItsWideBox)
{
    LevelIndex = 5;
    // Must come before the spawn, since the box is derived from this width: 80 px less 28 on each
    // side leaves 24. The spawn position shifts with it: 600 + 40 puts the centre at 640.
    BankFor(ObjType::Abprallkiste, {{"abprallkist", 12, 80, 40}});
    AbprallkisteL6Tweak.energy = 1234;
    GameObject* k = Spawn(ObjType::Abprallkiste, 600, 200);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Energy(), 1234);
    EXPECT_EQ(k->box.x, 28);
    EXPECT_EQ(k->box.w, 80 - 56);
}

} // namespace

namespace {

class RotatecannonTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Rotatecannon, {{"rotatcannon", 31, 64, 64}});
        BankFor(ObjType::RotatecannonKugel, {{"rotate_ball", 8, 42, 42}, {"knubbelshot", 3, 28, 28}});
    }
    // Walks from the cannon through parts[0] of each ball, ball 0 first. The limit of 9 ends the
    // walk if the links run in a circle and still lets one ball too many show up as a wrong size.
    std::vector<GameObject*> Chain(GameObject& c)
    {
        std::vector<GameObject*> v;
        for (GameObject* b = Resolve(c.parts[0]); b && v.size() < 9; b = Resolve(b->parts[0])) {
            v.push_back(b);
        }
        return v;
    }
};

TEST_F(RotatecannonTest, EightBallsFollowTheCannonInAChainOnA125PxRing)
{
    GameObject* c = Spawn(ObjType::Rotatecannon, 300, 150);
    EXPECT_EQ(c->x, 318 << 9);
    EXPECT_EQ(c->y, 168 << 9);
    const std::vector<GameObject*> chain = Chain(*c);
    ASSERT_EQ(chain.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(chain[i]->p2, i);
        EXPECT_EQ(Resolve(chain[i]->owner), c);
    }
    // Linked directly behind the cannon: the last made comes first.
    EXPECT_EQ(c->next, chain[7]);
    EXPECT_EQ(LevelObjects.rotatecannonFrame, 0);
    Step();
    // Rotation 32: ball 2 stands at a quarter turn plus one step (fine 4128).
    const int32_t a = (4128 + 16) >> 5;
    // The cannon's half size (32) leads to its centre, the ball's half size (21) back to the
    // ball's corner. Sine is subtracted because y grows downward. Here a is 4144 >> 5 = 129, one
    // table step past the quarter turn at 128.
    EXPECT_EQ(chain[2]->y, (168 + 32 - 21 - ((Sine(a) * 125) >> 9)) << 9);
    EXPECT_EQ(chain[2]->x, ((318 + 32 - 21) << 9) + (((Cosine(a) * 125) >> 9) << 9));
    EXPECT_EQ(c->frameOffset, 29 - ((1 * 30) >> 6));
    EXPECT_EQ(LevelObjects.rotatecannonFrame, c->frameOffset);
}

TEST_F(RotatecannonTest, TheEighthBallKillsTheCannonPaysItsScoreAndLeavesAnExtraLife)
{
    GameObject* c = Spawn(ObjType::Rotatecannon, 300, 150);
    std::vector<GameObject*> chain = Chain(*c);
    Drawable hitter;
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(RotatecannonKugel_Hit(*chain[i], hitter, 400));
        EXPECT_EQ(chain[i]->hittable, 0);
    }
    // Each ball has the mask bit of its index: killing balls 0 to 6 leaves bit 7, 0x80.
    EXPECT_EQ(WorkB<RotatecannonWork>(*c).aliveMask, 0x80);
    EXPECT_EQ(WorkB<RotatecannonWork>(*c).deathCounter, 0);
    EXPECT_EQ(CountType(ObjType::Powerupper), 0);
    EXPECT_TRUE(RotatecannonKugel_Hit(*chain[7], hitter, 399)); // not yet
    EXPECT_EQ(WorkB<RotatecannonWork>(*c).deathCounter, 0);
    EXPECT_TRUE(RotatecannonKugel_Hit(*chain[7], hitter, 1));
    EXPECT_EQ(WorkB<RotatecannonWork>(*c).deathCounter, 1);
    EXPECT_EQ(c->hittable, 0);
    EXPECT_EQ(CountType(ObjType::Powerupper), 1);
    EXPECT_EQ(Traced("AddScore").size(), 1u);
    // The dying cannon takes its chain with it after explode_time steps.
    Step(79);
    // Killed balls stay in the pool, unhittable, until the cannon is removed, so all eight still
    // count here.
    EXPECT_EQ(CountType(ObjType::RotatecannonKugel), 8);
    Step();
    EXPECT_EQ(CountType(ObjType::Rotatecannon), 0);
    EXPECT_EQ(CountType(ObjType::RotatecannonKugel), 0);
    EXPECT_EQ(LevelObjects.rotatecannonFrame, 255);
}

TEST_F(RotatecannonTest, NearestLiveBallTowardTheShipFiresAHomingShotAfterItsDelay)
{
    PlaceShip(600, 184); // to the right of the cannon's centre
    GameObject* c = Spawn(ObjType::Rotatecannon, 300, 150);
    Step(40);
    RotatecannonWork& w = WorkB<RotatecannonWork>(*c);
    // Chosen in the charge step and counted down in the same step.
    ASSERT_EQ(w.shootCountdown, 39);
    // Distance is taken around the 512-step circle: 488 is 512 - 488 = 24 from an aim at 0 and
    // beats ball 0 at 40.
    EXPECT_EQ(w.chosenBall, 7); // at step 40: ball 7 stands at 488, 24 steps from the aim; ball 0 at 40
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Big), 0);
    Step(38);
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Big), 0);
    Step();
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Big), 1);
}

TEST_F(RotatecannonTest, NoBallChosenLeftOfTheFirst140Px)
{
    PlaceShip(10, 184);
    // The spawn shift of 18 px puts the cannon at 58 px. The same 40 steps that set a countdown in
    // the test above leave it at 0 here.
    GameObject* c = Spawn(ObjType::Rotatecannon, 40, 150);
    Step(40);
    EXPECT_EQ(WorkB<RotatecannonWork>(*c).shootCountdown, 0);
}

} // namespace
