// The enemy bullets in the headless world.
#include "object_world.h"

#include "bullets/bullet_tweak.h"
#include "bullets/enemy_bullets.h"
#include "kit/shared_behaviours.h"
#include "objects/work_area.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "objects/object_type_ids.h"

#include "Exception.h"

using world::ObjectWorld;

namespace {

// Fixture for bullets that are spawned directly or through a shooter and then moved with Step().
// The soak colours are set to known values because a new bullet is compared with them.
class BulletTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::Glada); // the shooter and the obstacles: bodies only
        BankFor(ObjType::WalkerBullet, {{"walkerbull", 30, 24, 24}, {"glada", 4, 32, 32}});
        BankFor(ObjType::Knubbelshot_Big, {{"knubbelshot", 3, 28, 28}});
        BankFor(ObjType::Boss3_Knubbschuss, {{"knubbe_s2", 30, 16, 16}});
        Ship.soakColourA = 0xFF102030;
        Ship.soakColourB = 0x000405;
    }
    GameObject* Fire(int type, int32_t x, int32_t y, int32_t angle)
    {
        // Angles run from 0 to 511 and need nine bits, so they are split over two spawn bytes: 300
        // becomes 44 and 1.
        return Spawn(type, x, y, static_cast<uint8_t>(angle & 255), static_cast<uint8_t>(angle >> 8), 0,
                     kSpawnCentreX | kSpawnCentreY);
    }
};

TEST_F(BulletTest, VelocityShiftsBeforeNegating)
{
    // Angles whose sine is negative: -(s x v >> 9) differs from (-s x v) / 512.
    const struct {
        int angle;
        int loop;
    } cases[] = {{0, 0}, {100, 0}, {300, 1}, {400, 2}, {511, 0}};
    for (const auto& c : cases) {
        CurrentLoop = static_cast<uint8_t>(c.loop);
        // Each loop gets its own speed, so a bullet that reads the wrong tuning row gets a wrong
        // velocity.
        BulletTweak[c.loop].speed = 1000 + c.loop;
        GameObject* b = Fire(ObjType::Bullet, 300, 200, c.angle);
        const BulletWork& w = WorkB<BulletWork>(*b);
        const int32_t v = 1000 + c.loop;
        // Adding 128, a quarter turn of 512, to the index gives the cosine, and the mask wraps it:
        // 400 + 128 = 528 becomes 16.
        EXPECT_EQ(w.vx, (SineTable[(c.angle + 128) & 511] * v) >> 9) << c.angle;
        // The shift rounds downwards, so the order counts. For a product of -1000 the shift gives
        // -2 and the negation 2, while negating first would give 1.
        EXPECT_EQ(w.vy, -((SineTable[c.angle & 511] * v) >> 9)) << c.angle;
        EXPECT_EQ(w.group, c.loop);
        RemoveObject(*b);
    }
}

TEST_F(BulletTest, SoakLookEnergyScoreAndTrail)
{
    GameObject* b = Fire(ObjType::Bullet, 300, 200, 0);
    EXPECT_EQ(b->Energy(), 5);
    // Kill scores lie in a table indexed by the object's slot, not in the object.
    EXPECT_EQ(KillScores[SlotOf(*b)], 5u);
    EXPECT_EQ(b->Zoom(), 64);
    EXPECT_EQ(b->colourA, 0xFF102030u);
    EXPECT_EQ(b->drawA, &DrawTrailScaled);
    EXPECT_EQ(LoadTrail(*b).length, 3);
    // The bullet grows after the spawn: zoom 64 at first, 128 after one step and 256 after six.
    Step();
    EXPECT_EQ(b->Zoom(), 128);
    Step(5);
    EXPECT_EQ(b->Zoom(), 256);
}

TEST_F(BulletTest, PullActiveLetsTheBulletPassThenItHurts)
{
    PlaceShip(300, 190);
    Ship.pullActive = 1;
    GameObject* b = Fire(ObjType::Bullet, 310, 200, 0);
    BulletTweak[0].speed = 0;
    // The velocity was fixed at the spawn, so setting the tuning speed to 0 is not enough. At
    // angle 0 vy is already 0, and the bullet now rests on the ship.
    WorkB<BulletWork>(*b).vx = 0;
    Step(3);
    // While the pull is active, the overlap neither hurts the ship nor uses up the bullet.
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
    EXPECT_EQ(CountType(ObjType::Bullet), 1);
    Ship.pullActive = 0;
    Step();
    // The first step without the pull hits once and removes the bullet in that same step.
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
    EXPECT_EQ(CountType(ObjType::Bullet), 0);
}

TEST_F(BulletTest, ModelBulletCrossesWallsWalkerBulletStops)
{
    // A tall wall from x 320 stands across the paths of both bullets, which start at x 300 and fly
    // to the right.
    DrawMap(320, 100, {"##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##",
                       "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##", "##"});
    GameObject* b = Fire(ObjType::Bullet, 300, 160, 0);
    GameObject* w = Fire(ObjType::WalkerBullet, 300, 200, 0);
    EXPECT_EQ(w->box.x, 8);
    // The box is inset by 8 on each side of the 24 pixel frame, which leaves 8.
    EXPECT_EQ(w->box.w, 24 - 16);
    Step(20);
    EXPECT_EQ(CountType(ObjType::WalkerBullet), 0);
    ASSERT_EQ(CountType(ObjType::Bullet), 1);
    // Positions have 9 fraction bits, so the shift gives whole pixels; the bullet is now past the
    // wall's left edge.
    EXPECT_GT(b->x >> 9, 330);
}

TEST_F(BulletTest, BulletLeavesItsShootersObstacleThenAnyObstacleStopsIt)
{
    GameObject* cannon = Spawn(ObjType::Glada, 290, 190);
    AddToObstacleList(*cannon);
    BulletTweak[0].speed = 1024; // 2 px per step to the right
    GameObject* b = SpawnBullet(*cannon, 16, 16, ObjType::Bullet, 0);
    ASSERT_NE(b, nullptr);
    // The bullet remembers the type of its shooter, and this keeps the shooter's own obstacle from
    // stopping it at the muzzle.
    EXPECT_EQ(b->ShooterType(), ObjType::Glada);
    Step(3);
    EXPECT_EQ(CountType(ObjType::Bullet), 1); // still inside its shooter
    Step(10);
    ASSERT_EQ(CountType(ObjType::Bullet), 1);
    // The remembered type is dropped as soon as the bullet is clear, so from then on even an
    // obstacle of the shooter's type stops it.
    EXPECT_EQ(b->ShooterType(), 0); // clear of every obstacle once
    // Another cannon of the same type ahead stops it.
    GameObject* wall = Spawn(ObjType::Glada, (b->x >> 9) + 12, 190);
    AddToObstacleList(*wall);
    Step(4);
    EXPECT_EQ(CountType(ObjType::Bullet), 0);
}

TEST_F(BulletTest, WalkerBulletAnimationWrapsAtThirty)
{
    // The animation speed has 9 fraction bits too: 512 * 7 is seven frames per step.
    WalkerTweak.bullet_anim_speed = 512 * 7;
    GameObject* w = Fire(ObjType::WalkerBullet, 300, 200, 128);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        Step();
        frames.push_back(w->frameOffset);
    }
    // After 28 the sum is 35, and 35 - 30 gives 5: the remainder is kept, not reset to 0.
    EXPECT_EQ(frames, (std::vector<int>{7, 14, 21, 28, 5}));
}

TEST_F(BulletTest, WalkerBulletOfAnotherTypeIsAProgramError)
{
    GameObject* b = Fire(ObjType::Bullet, 300, 200, 0);
    // The init accepts only its own object type and throws for a Bullet.
    EXPECT_THROW(WalkerBullet_Init(*b), Exception);
}

TEST_F(BulletTest, KnobShotObstacleGraceByDistance)
{
    Boss3KnubbshotTweak.speed = 1024; // 2 px per step
    // The grace is a distance in pixels, handed over in the last spawn byte. With 255, the 120
    // pixels flown in 60 steps never use it up.
    for (const int grace : {44, 255}) {
        GameObject* obstacle = Spawn(ObjType::Glada, 200, 184);
        AddToObstacleList(*obstacle);
        GameObject* k = Spawn(ObjType::Boss3_Knubbschuss, 150, 192, 0, static_cast<uint8_t>(grace));
        int steps = 0;
        // Ends when the shot is removed, or after 60 steps if the obstacle does not stop it.
        while (CountType(ObjType::Boss3_Knubbschuss) && steps < 60) {
            Step();
            ++steps;
        }
        if (grace == 44) {
            // It reaches the obstacle after 26 px and goes on to 44 px of travel: 22 steps.
            EXPECT_EQ(steps, 22);
        } else {
            EXPECT_EQ(steps, 60);
            // Only the shot with the long grace is still alive here; the other one was removed in
            // the loop.
            RemoveObject(*k);
        }
        // The obstacle leaves the list before its object is removed, so the list does not keep an
        // entry for a removed object, and the second round starts without it.
        RemoveFromObstacleList(*obstacle);
        RemoveObject(*obstacle);
    }
}

TEST_F(BulletTest, SoakForceZeroIsFatalAtTheFirstUpdate)
{
    BulletTweak[0].soak_force = 0;
    Fire(ObjType::Bullet, 300, 200, 0);
    // The spawn accepts the zero force; the fatal error comes from the first step.
    EXPECT_FATAL(Step(), 21, 0);
}

TEST_F(BulletTest, BigKnobShotAttachesItsPiecesAndVanishesPieceByPiece)
{
    GameObject* head = Spawn(ObjType::Knubbelshot_Big, 200, 200, 0, 1, 0);
    ASSERT_NE(head, nullptr);
    GameObject* small = KnubbelshotPiece(*head, 0);
    GameObject* tiny = KnubbelshotPiece(*head, 1);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(tiny, nullptr);
    // The pieces exist from the spawn on and follow the head in the object list, but they draw
    // nothing until they are attached.
    EXPECT_EQ(head->next, small);
    EXPECT_EQ(small->next, tiny);
    EXPECT_EQ(small->drawA, &DrawNothing);
    EXPECT_EQ(small->frameOffset, 1);
    EXPECT_EQ(tiny->width, 14);
    Step(); // the clock starts at homing_period (4): the first period ends in step 2
    EXPECT_EQ(small->drawA, &DrawNothing);
    Step();
    EXPECT_EQ(small->drawA, &DrawTrailScaled);
    // Attaching sets the owner and the part link. The pieces form a chain in which the head holds
    // the small one and the small one holds the tiny one.
    EXPECT_EQ(Resolve(small->owner), head);
    EXPECT_EQ(GetPartObject(*head, 0), small);
    EXPECT_EQ(head->depthOffset, 8);  // raised by 8 in each period while pieces remain
    EXPECT_EQ(small->depthOffset, -8); // 16 below the piece ahead
    Step();
    EXPECT_EQ(tiny->drawA, &DrawTrailScaled);
    EXPECT_EQ(GetPartObject(*small, 0), tiny);
    // The second raise takes the head from 8 to 16. Each piece lies 16 below the one ahead of it:
    // 16 - 16 = 0 for the small one and 0 - 16 = -16 for the tiny one.
    EXPECT_EQ(head->depthOffset, 16);
    EXPECT_EQ(small->depthOffset, 0);
    EXPECT_EQ(tiny->depthOffset, -16);
    Step();
    EXPECT_EQ(head->depthOffset, 16); // all attached: no more raises
    // A wall ahead: the tiny piece goes 2 steps after the contact, the small
    // one after 4, the head after 6, and all three are removed after 8.
    const int32_t hx = (head->x >> 9) + 40;
    DrawMap(hx, 150, std::vector<std::string>(30, "#####"));
    int contact = 0;
    for (int i = 0; i < 40 && head->update != Knubbelshot_Big_UpdateVanish; ++i) {
        Step();
        ++contact;
    }
    // The step count below starts at this switch of the update function, so the test cannot go on
    // without it.
    ASSERT_EQ(head->update, &Knubbelshot_Big_UpdateVanish);
    std::string seen;
    for (int i = 1; i <= 8; ++i) {
        Step();
        // Checked before the draw functions are read, because after the removal the three pointers
        // no longer stand for living objects.
        if (CountType(ObjType::Knubbelshot_Big) == 0) {
            seen += "R";
            break;
        }
        // Adds the number of hidden pieces as one digit per step, and "R" marks the step of the
        // removal.
        seen += std::to_string((tiny->drawA == &DrawNothing) + (small->drawA == &DrawNothing) +
                               (head->drawA == &DrawNothing));
    }
    EXPECT_EQ(seen, "0112233R");
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Small), 0);
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Tiny), 0);
}

TEST_F(BulletTest, SoakedBigKnobShotScoresOnce)
{
    GameObject* head = Spawn(ObjType::Knubbelshot_Big, 200, 200, 0, 1, 0);
    // The first soak returns true and switches the head to its vanishing update; a second soak of
    // the same head returns false, so it cannot score again.
    EXPECT_TRUE(ObjectTypeTable[ObjType::Knubbelshot_Big].soak(*head));
    EXPECT_FALSE(ObjectTypeTable[ObjType::Knubbelshot_Big].soak(*head));
    EXPECT_EQ(head->update, &Knubbelshot_Big_UpdateVanish);
}

TEST_F(BulletTest, BigKnobShotWithoutRoomForPiecesFliesAlone)
{
    int free = 0;
    // Leaves exactly one free slot in the pool, which the head takes, so both pieces fail to get
    // one.
    while (Objects.count < kObjectPoolSize - 1) {
        AllocObject();
        ++free;
    }
    GameObject* head = Spawn(ObjType::Knubbelshot_Big, 200, 200, 0, 1, 0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(KnubbelshotPiece(*head, 0), nullptr);
    EXPECT_EQ(KnubbelshotPiece(*head, 1), nullptr);
    Step(3); // the raw slots allocated above are not in the update list
    // Three steps include those in which the pieces would be attached; the head must get through
    // them with none.
    EXPECT_EQ(CountType(ObjType::Knubbelshot_Big), 1);
}

} // namespace
