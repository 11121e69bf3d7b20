// Level 1's walkers and lumps in the headless world.
#include "object_world.h"

#include "bullets/bullet_tweak.h"
#include "level1/ground_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "level/colmap.h"
#include "objects/work_area.h"
#include "sound/sfx.h"

using world::ObjectWorld;

namespace {

// Fixture for the walkers and lumps. It loads one bank for the walker with its bullet and one for
// the three lump sizes, and draws a long floor for the walkers to stand on.
class GroundEnemiesTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Walker, {{"walker", 180, 80, 40}, {"walkerbull", 30, 24, 24}, {"glada", 30, 40, 40}});
        BankFor(ObjType::Lump1, {{"lump1", 60, 32, 32}, {"lump2", 60, 40, 40}, {"lump3", 60, 32, 32}});
        // A floor whose top is at y 300.
        DrawMap(0, 300, {std::string(200, '#')});
    }
    // The 40 px frame reaches down to 304, 4 px into the floor, because the walker's box ends
    // above the bottom of its frame.
    GameObject* WalkerAt(int32_t x, uint8_t p1 = 0) { return Spawn(ObjType::Walker, x, 264, p1); } // box on the floor
};

// ---- Walker ---------------------------------------------------------------------------------

TEST_F(GroundEnemiesTest, WalkerThatFiresLocksItsRowNeighboursWithinTheirDistance)
{
    PlaceShip(100, 100);
    GameObject* a = WalkerAt(300);
    GameObject* b = WalkerAt(370); // 70 px: a neighbour
    GameObject* c = WalkerAt(560); // too far
    // The countdown starts at 80, so after 79 steps each walker has 1 left and all three would
    // fire in the next step.
    Step(79);
    EXPECT_EQ(CountType(ObjType::WalkerBullet), 0);
    EXPECT_EQ(WorkB<WalkerWork>(*b).shootCountdown, 1);
    Step();
    // a fired first (list order) and locked b; c fired on its own.
    EXPECT_EQ(CountType(ObjType::WalkerBullet), 2);
    EXPECT_EQ(WorkB<WalkerWork>(*a).shootCountdown, 80);
    // The lock raised b from 1 to 80 before b had its own turn in the same step, which then took
    // one off. So b did not fire, and the two bullets belong to a and c.
    EXPECT_EQ(WorkB<WalkerWork>(*b).shootCountdown, 79);
    EXPECT_EQ(WorkB<WalkerWork>(*c).shootCountdown, 80);
}

TEST_F(GroundEnemiesTest, WalkerKeepsALongerCountdownOfItsOwn)
{
    WalkerOwnTweak.neighbors_shoot_lock_time = 10;
    PlaceShip(100, 100);
    WalkerAt(300);
    GameObject* b = WalkerAt(370);
    Step(80);
    EXPECT_EQ(WorkB<WalkerWork>(*b).shootCountdown, 9); // max(1, 10), then its own step
}

TEST_F(GroundEnemiesTest, DyingWalkerWalksOnSlowingDownUntilItsDeathEnds)
{
    GameObject* w = WalkerAt(300);
    Step(5);
    const int32_t x0 = w->x;
    w->DeathCounter() = 1;
    Step();
    // Dying takes 256 off the speed each step and stops at 0: 540, 284, 28, 0.
    EXPECT_EQ(WorkB<WalkerWork>(*w).xSpeed, 540 - 256);
    // It walks on while it burns: 540 - 256 = 284 of the step accumulator is below one pixel.
    EXPECT_EQ(w->x, x0);
    Step();
    EXPECT_EQ(WorkB<WalkerWork>(*w).xSpeed, 28);
    Step();
    EXPECT_EQ(WorkB<WalkerWork>(*w).xSpeed, 0);
    // Three death steps have already run, so the count starts there. The limit of 100 ends the
    // loop if the walker should not disappear.
    int steps = 3;
    while (CountType(ObjType::Walker) && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_EQ(CountType(ObjType::Walker), 0);
    EXPECT_EQ(steps, 6 * 4); // the standard death of period 4 ends in its 24th step
}

TEST_F(GroundEnemiesTest, WalkerEntrySpeedByP2UntilItsFirstTurn)
{
    WalkerOwnTweak.x_speed = {540, 1024};
    GameObject* w = Spawn(ObjType::Walker, 300, 264, 0, 1);
    EXPECT_EQ(WorkB<WalkerWork>(*w).xSpeed, 1024);
    GameObject* far = Spawn(ObjType::Walker, 500, 264, 0, 9); // beyond the two rows
    // The table has two rows, and p2 = 9 falls back to the last one, 1024.
    EXPECT_EQ(WorkB<WalkerWork>(*far).xSpeed, 1024);
    DrawMap(240, 260, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}); // a wall on the left
    int steps = 0;
    while (w->p1 == 0 && steps < 200) {
        Step();
        ++steps;
    }
    ASSERT_EQ(w->p1, 1);
    // Turning at the wall resets p2 to 0, so the walker goes on with the speed of the first row,
    // 540, and not with its entry speed.
    EXPECT_EQ(WorkB<WalkerWork>(*w).xSpeed, 540);
    EXPECT_EQ(w->p2, 0);
}

TEST_F(GroundEnemiesTest, WalkerIsDrawnInTwoPiecesByItsDirection)
{
    GameObject* w = WalkerAt(300);
    w->colourA = 0xFFFFFFFF;
    w->frameOffset = 5;
    rec_.draws.clear();
    w->drawA(*w);
    const int first = w->firstFrame;
    // Frames 0 to 29 face left and 30 to 59 right. The left half draws its two pieces at 60 and 90
    // past the frame offset (5 gives 65 and 95), the right half at 90 and 120 (35 gives 125 and
    // 155). The pieces' x positions differ by direction as well.
    EXPECT_EQ(rec_.draws, (std::vector<std::string>{
                              world::Format("Blit(%d,300,264,FFFFFFFF,000000,z1000)", first + 65),
                              world::Format("Blit(%d,339,264,FFFFFFFF,000000,z1000)", first + 95),
                          }));
    w->frameOffset = 35;
    rec_.draws.clear();
    w->drawA(*w);
    EXPECT_EQ(rec_.draws, (std::vector<std::string>{
                              world::Format("Blit(%d,359,264,FFFFFFFF,000000,z1000)", first + 125),
                              world::Format("Blit(%d,300,264,FFFFFFFF,000000,z1000)", first + 155),
                          }));
}

TEST_F(GroundEnemiesTest, WalkerAnimationWrapsInsideItsDirectionsHalf)
{
    WalkerOwnTweak.anim_speed = {512 * 7, 512 * 7};
    GameObject* l = WalkerAt(300, 0);
    GameObject* r = WalkerAt(500, 1);
    std::vector<int> left, right;
    for (int i = 0; i < 5; ++i) {
        Step();
        left.push_back(l->frameOffset);
        right.push_back(r->frameOffset);
    }
    // The speed is seven frames a step. The left walker goes from 28 to 35, which wraps by 30 to
    // 5; the right one starts at 30 and wraps from 65 to 35, so neither enters the other's half.
    EXPECT_EQ(left, (std::vector<int>{7, 14, 21, 28, 5}));
    EXPECT_EQ(right, (std::vector<int>{37, 44, 51, 58, 35}));
}

// ---- Lumps ----------------------------------------------------------------------------------

TEST_F(GroundEnemiesTest, LumpTwoBurstsTwiceMoreSixStepsLater)
{
    GameObject* l = Spawn(ObjType::Lump2, 300, 100);
    l->DeathCounter() = 1;
    Step();
    EXPECT_EQ(Traced("SpawnBlast").size(), 1u);
    EXPECT_EQ(Traced("PlayExploSfx"), (std::vector<std::string>{"PlayExploSfx(320,256)"}));
    Step(5);
    EXPECT_EQ(Traced("SpawnBlast").size(), 1u);
    EXPECT_EQ(CountType(ObjType::Lump2), 1);
    // The expected scatter is worked out before the step by running the generator twice from its
    // present state, each draw reduced to -5 to 5. The lump's position must be read here too,
    // because the step removes it. An extra random draw during that step would shift the expected
    // values.
    const uint32_t s = RandomStateB;
    const uint32_t s1 = s * 341u + 273u, s2 = s1 * 341u + 273u;
    const int32_t r1 = int32_t(s1 % 11) - 5, r2 = int32_t(s2 % 11) - 5;
    const int32_t cx = (l->x + 20 * 512) >> 9, cy = (l->y + 20 * 512) >> 9;
    Step();
    EXPECT_EQ(CountType(ObjType::Lump2), 0);
    const std::vector<std::string> blasts = Traced("SpawnBlast");
    ASSERT_EQ(blasts.size(), 3u);
    // The first draw is subtracted from the row of the left blast, the second added to the row of
    // the right one.
    EXPECT_EQ(blasts[1], world::Format("SpawnBlast(%d,%d,5,0)", cx - 10 - 38, cy - r1 - 38));
    EXPECT_EQ(blasts[2], world::Format("SpawnBlast(%d,%d,5,0)", cx + 10 - 38, cy + r2 - 38));
}

TEST_F(GroundEnemiesTest, LumpOneAndThreeBurstOnce)
{
    for (int type : {ObjType::Lump1, ObjType::Lump3}) {
        GameObject* l = Spawn(type, 300, 100);
        l->DeathCounter() = 1;
        Step();
        EXPECT_EQ(CountType(type), 0);
    }
    // The trace runs on through both lumps, so 2 means one blast each.
    EXPECT_EQ(Traced("SpawnBlast").size(), 2u);
}

TEST_F(GroundEnemiesTest, LumpBurstsOnAWallAndOnOtherEnemiesUnlessABossIsThere)
{
    DrawMap(296, 80, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    // The lump covers columns 284 to 315 and already overlaps the wall at 296, so a single step is
    // enough.
    GameObject* l = Spawn(ObjType::Lump1, 284, 100);
    Step();
    EXPECT_EQ(l->DeathCounter(), 1);

    // This drops all objects, so l must not be used from here on.
    ResetObjects(Objects);
    MakeStandIn(ObjType::Glada);
    Spawn(ObjType::Glada, 410, 150); // an ordinary hittable enemy in its way
    GameObject* m = Spawn(ObjType::Lump3, 400, 150);
    // While a boss is present the overlap with the other enemy is ignored; the same overlap bursts
    // the lump as soon as the flag is cleared.
    BossPresent = 1;
    Step();
    EXPECT_EQ(m->DeathCounter(), 0);
    BossPresent = 0;
    Step();
    EXPECT_EQ(m->DeathCounter(), 1);
    EXPECT_EQ(m->hittable, 0);
}

TEST_F(GroundEnemiesTest, LumpSizeFollowsItsTypeInEveryLevelAndPicksTheGroupByLevel)
{
    LumpsTweak.energy = {11, 22, 33};
    LumpsL6Tweak.energy = {44, 55, 66};
    LumpsTweak.move_speed[19] = 700;
    EXPECT_EQ(Spawn(ObjType::Lump2, 300, 100)->Energy(), 22);
    GameObject* far = Spawn(ObjType::Lump1, 300, 100, 40); // row beyond the twenty
    EXPECT_EQ(WorkB<LumpWork>(*far).moveSpeed, 700);
    LevelIndex = 5;
    // The level index is set first and the level's own bank loaded before a lump is spawned there.
    BankFor(ObjType::Lump1_L6, {{"lump1", 60, 32, 32}, {"lump2", 60, 40, 40}, {"lump3", 60, 32, 32}});
    EXPECT_EQ(Spawn(ObjType::Lump3_L6, 300, 100)->Energy(), 66);
    GameObject* one = Spawn(ObjType::Lump1, 300, 100); // level 1's type in level 6: still the small one
    EXPECT_EQ(WorkB<LumpWork>(*one).size, 0);
    // The type alone picks the size and with it the row, the level picks the group: the small lump
    // in level 6 takes 44, and the third lump at index 2 takes 33 from the level-1 group.
    EXPECT_EQ(one->Energy(), 44);
    LevelIndex = 2;
    GameObject* three = Spawn(ObjType::Lump3, 300, 100);
    EXPECT_EQ(WorkB<LumpWork>(*three).size, 2);
    EXPECT_EQ(three->Energy(), 33);
}

TEST_F(GroundEnemiesTest, WorldHashesWithRegisteredCallbacksOnly)
{
    PlaceShip(100, 100);
    WalkerAt(300);
    WalkerAt(360, 1);
    Spawn(ObjType::Lump2, 500, 100);
    ResetUnregisteredCallbackCount();
    // The walkers first fire in step 80, so 90 steps also hash a world with bullets in it. The
    // check on the bullet count below makes sure of that.
    for (int i = 0; i < 90; ++i) {
        Step();
        (void)EngineStateHash();
    }
    EXPECT_GT(CountType(ObjType::WalkerBullet), 0);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

} // namespace

namespace {

class BlasterTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Blaster, {{"blaster", 74, 128, 48}, {"blasterbull", 16, 56, 56}});
    }
};

TEST_F(BlasterTest, BarrelFramesAndShotDirections)
{
    // A rising barrel value means a falling frame: 0xB80 to either side of 0x2000 is 15 frames
    // away from the middle frame 19. The directions lie close to the barrel value divided by 32:
    // 0x1480 / 32 = 164 exactly, while 0x2000 / 32 = 256 is listed as 257.
    EXPECT_EQ(BlasterFrameOfBarrel(0x1480), 34);
    EXPECT_EQ(BlasterFrameOfBarrel(0x2000), 19);
    EXPECT_EQ(BlasterFrameOfBarrel(0x2B80), 4);
    EXPECT_EQ(BlasterDirectionOfFrame(34), 164);
    EXPECT_EQ(BlasterDirectionOfFrame(19), 257);
    EXPECT_EQ(BlasterDirectionOfFrame(4), 349);
    // The housing in the upper rows, one barrel piece per lower row.
    EXPECT_EQ(BlasterTile(4, 0, 0), kNoBlasterTile);
    EXPECT_EQ(BlasterTile(4, 1, 4), 7);
    EXPECT_EQ(BlasterTile(6, 2, 0), 12);
    EXPECT_EQ(BlasterTile(6, 3, 0), 13);
    EXPECT_EQ(BlasterTile(6, 3, 1), kNoBlasterTile);
    EXPECT_EQ(BlasterTile(35, 0, 1), kNoBlasterTile);
}

TEST_F(BlasterTest, BlasterBecomesTerrainAndCannotBeHit)
{
    // The area is tested clear first, so the solid result after the spawn can come only from the
    // turret entering itself into the collision map.
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 300, 300, 128, 48));
    GameObject* b = Spawn(ObjType::Blaster, 300, 300);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 300, 300, 128, 48));
    EXPECT_EQ(b->hittable, 0);
    EXPECT_EQ(b->depthLayer, 6);
    EXPECT_EQ(b->frameOffset, 19);
    EXPECT_EQ(WorkB<BlasterWork>(*b).shootCountdown, 80);
    EXPECT_EQ(WorkB<BlasterWork>(*Spawn(ObjType::Blaster, 300, 100)).shootCountdown, 78); // above 240
}

TEST_F(BlasterTest, CeilingBlasterAimsAtTheMirroredAngle)
{
    BlasterTweak.rotate_speed = 64;
    PlaceShip(20, 120); // up and left of the ground turret's pivot
    GameObject* g = Spawn(ObjType::Blaster, 300, 300, 0);
    Step(3);
    const uint16_t ground = WorkB<BlasterWork>(*g).barrel;
    // The barrel starts at 0x2000 and turns by rotate_speed, here 64, in each of the three steps.
    EXPECT_EQ(ground, 0x2000 - 3 * 64);
    ResetObjects(Objects);
    // The same geometry mirrored: the ground pivot (404, 401) had the ship's
    // centre (36, 136) 265 px above it; the ceiling turret at y 100 has its
    // pivot at (404, 46) and the ship's centre 265 px below.
    GameObject* c = Spawn(ObjType::Blaster, 300, 100, 1);
    // The ship's centre has to be at 46 + 265 = 311, and 16 comes off for its top edge. With the
    // distances mirrored, both turrets must arrive at the same barrel value.
    PlaceShip(20, 46 + 265 - 16);
    Step(3);
    EXPECT_EQ(WorkB<BlasterWork>(*c).barrel, ground);
}

TEST_F(BlasterTest, WithTheShipBehindTheBarrelRestsAndItHoldsFire)
{
    BlasterTweak.rotate_speed = 64;
    GameObject* b = Spawn(ObjType::Blaster, 300, 300);
    WorkB<BlasterWork>(*b).barrel = 0x2000 - 640;
    WorkB<BlasterWork>(*b).shootCountdown = 1;
    PlaceShip(428, 200); // at its right edge
    Step();
    EXPECT_EQ(WorkB<BlasterWork>(*b).shipBehind, 1);
    EXPECT_EQ(WorkB<BlasterWork>(*b).shootCountdown, 4); // held at 5, then counted
    EXPECT_EQ(WorkB<BlasterWork>(*b).barrel, 0x2000 - 576);
    // From 640 below the rest position the barrel needs ten steps of 64. The extra steps show that
    // it stops at 0x2000 and does not turn past it, and that the held countdown lets no shot out.
    Step(20);
    EXPECT_EQ(WorkB<BlasterWork>(*b).barrel, 0x2000);
    EXPECT_EQ(CountType(ObjType::BlasterBullet), 0);
}

TEST_F(BlasterTest, AllBlastersFireInTheStepAfterOneOfThemFired)
{
    PlaceShip(20, 385); // left, level with the pivots
    Spawn(ObjType::Blaster, 200, 300);
    Spawn(ObjType::Blaster, 330, 284);
    GameObject* early = Spawn(ObjType::Blaster, 460, 300); // last in the list, due first
    WorkB<BlasterWork>(*early).shootCountdown = 70;
    std::vector<int> firingSteps;
    int total = 0;
    for (int step = 1; step <= 160; ++step) {
        // The shots stay in the world, so total keeps growing and its rise in a step is the number
        // of shots fired in that step.
        const int before = total;
        Step();
        total = 0;
        for (GameObject* o = Objects.head; o; o = o->next) {
            total += o->type == ObjType::BlasterBullet ? 1 : 0;
        }
        if (total > before) {
            firingSteps.push_back(step);
            EXPECT_EQ(total - before, firingSteps.size() == 1 ? 1 : 3) << step;
        }
        BlasterTweak.bullet_speed = 0; // keep the shots on screen for counting
    }
    ASSERT_EQ(firingSteps.size(), 2u);
    EXPECT_EQ(firingSteps[0], 71);
    // The other two turrets had 80 on their countdowns and would have been due around step 81. The
    // first shot puts them off, so nothing is fired until all three shoot together 81 steps later.
    EXPECT_EQ(firingSteps[1], 71 + 81);
    // The position handed to the sound is the pivot column of the turret that fired first, 460 +
    // 104 = 564.
    EXPECT_EQ(rec_.sounds.front(), world::Format("Sfx(%d,564,255)", int(SfxWasserblub)));
}

TEST_F(BlasterTest, BlasterBulletPassesWallsForItsFirst24Steps)
{
    DrawMap(300, 180, std::vector<std::string>(30, std::string(60, '#')));
    GameObject* b = Spawn(ObjType::BlasterBullet, 260, 230, 0, 0, 0, kSpawnCentreX | kSpawnCentreY);
    // The flags centre the 56 px shot on x 260, hence the 28. It starts at 312, already inside the
    // wall that begins at 300, so its survival for 24 steps is due to its age.
    EXPECT_EQ(b->x, (260 - 28 + 80) << 9); // 80 px out along its direction
    Step(24);
    EXPECT_EQ(CountType(ObjType::BlasterBullet), 1);
    Step();
    EXPECT_EQ(CountType(ObjType::BlasterBullet), 0);
}

TEST_F(BlasterTest, BlasterBulletWithoutSoakForceIsFatal21)
{
    BlasterTweak.bullet_soak_force = 0;
    Spawn(ObjType::BlasterBullet, 300, 230, 0, 0, 0, kSpawnCentreX | kSpawnCentreY);
    // The spawn itself goes through; the zero soak force is noticed in the shot's first update.
    EXPECT_FATAL(Step(), 21, 0);
}

} // namespace
