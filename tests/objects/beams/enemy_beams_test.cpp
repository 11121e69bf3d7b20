// The beams and brick beams in the headless world.
#include "object_world.h"

#include "beams/beam_tweak.h"
#include "beams/enemy_beams.h"
#include "objects/work_area.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"

#include "Exception.h"

using world::ObjectWorld;

namespace {

class BeamTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Boss1_Laserbeam, {{"laserbeam", 4, 200, 24}, {"hominglaser", 4, 100, 24}});
        BankFor(ObjType::Boss3_Brickbeam, {{"brickbeam", 4, 51, 35}, {"shortlaser", 4, 150, 30},
                                           {"anvisierlas", 4, 150, 30}});
    }
};

TEST_F(BeamTest, BeamTakesItsFrameAndGroup)
{
    Boss1LaserbeamTweak.color = 0x80FF40;
    GameObject* b = Spawn(ObjType::Boss1_Laserbeam, 300, 200, 0, 2);
    const LaserBeamWork& w = WorkB<LaserBeamWork>(*b);
    EXPECT_EQ(b->frameOffset, 2);
    EXPECT_EQ(w.frameWidth, 200);
    EXPECT_EQ(w.breadth, 81);
    EXPECT_EQ(w.margin, 100); // (max(200, 81) + 1) / 2
    EXPECT_EQ(b->colourA, 0xFF80FF40u);
    EXPECT_EQ(b->hittable, 0);
    EXPECT_EQ(b->drawA, &LaserBeam_DrawA);
}

TEST_F(BeamTest, BeamOfAnUnknownTypeIsAProgramError)
{
    GameObject* s = Spawn(ObjType::Star, 300, 200);
    EXPECT_THROW(LaserBeam_Init(*s), Exception);
}

TEST_F(BeamTest, BeamLeavesOnceItsMiddleIsAMarginOutside)
{
    GameObject* b = Spawn(ObjType::Boss1_Laserbeam, 300, 200, 0, 0); // to the right, 8 px per step
    int steps = 0;
    while (CountType(ObjType::Boss1_Laserbeam) && steps < 200) {
        Step();
        ++steps;
    }
    // The middle (progress - 100 px, with the sine's 63/64) passes 740 px in step 69.
    EXPECT_EQ(steps, 69);
    (void)b;
}

TEST_F(BeamTest, BeamHitsTheShipOnlyWhereItsBoxesReach)
{
    Spawn(ObjType::Boss1_Laserbeam, 300, 200, 0, 0);
    PlaceShip(420, 190); // 120 px ahead, across the beam
    Step(5);             // the tip at 40 px: no box reaches 120 px
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
    Step(15); // the tip at 160 px
    EXPECT_GT(rec_.hitPlayerCalls, 0);
}

TEST_F(BeamTest, BrickBeamTimingWithTheDefaults)
{
    GameObject* e = Spawn(ObjType::Boss3_Brickbeam, 300, 200, 0);
    EXPECT_EQ(e->colourA, 0u);
    std::vector<int> createdAt;
    int sweepFrom = -1, endDelayFrom = -1, waitFrom = -1, removedAt = -1;
    int lastCount = 0;
    for (int step = 1; step <= 1000; ++step) {
        Step();
        const int n = CountType(ObjType::Boss3_BrickbeamSlave);
        if (n > lastCount) {
            createdAt.push_back(step);
        }
        lastCount = n;
        if (!CountType(ObjType::Boss3_Brickbeam)) {
            removedAt = step;
            break;
        }
        const uint8_t state = WorkB<BrickbeamWork>(*e).state;
        if (state == 1 && sweepFrom < 0) {
            sweepFrom = step;
        }
        if (state == 2 && endDelayFrom < 0) {
            endDelayFrom = step;
        }
        if (state == 3 && waitFrom < 0) {
            waitFrom = step;
        }
    }
    // A segment at once and then every 61 steps while the emitter sweeps.
    EXPECT_EQ(createdAt, (std::vector<int>{1, 62, 123, 184, 245}));
    EXPECT_EQ(sweepFrom, 30);
    // 192 steps of 32 from angle 2048 to 8192.
    EXPECT_EQ(endDelayFrom, 30 + 192);
    EXPECT_EQ(waitFrom, 30 + 192 + 30);
    // The last segment (created in step 245, first updated in 246) is removed
    // once it is 640 px out: (distance >> 9) - 94 >= 640 at 2 px per step, in
    // its 367th update (step 612); the emitter, ahead of it in the list, finds
    // its slots empty in the next step.
    EXPECT_EQ(removedAt, 245 + 1 + 366 + 1);
}

TEST_F(BeamTest, SegmentsTurnWithTheEmitter)
{
    GameObject* e = Spawn(ObjType::Boss3_Brickbeam, 300, 200, 0);
    Step(40);
    GameObject* seg = FirstOfType(ObjType::Boss3_BrickbeamSlave);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(Resolve(seg->owner), e);
    // The segments take the angle before this step's turn of the sweep (32).
    EXPECT_EQ(WorkB<BrickbeamSlaveWork>(*seg).beamAngle,
              (WorkB<BrickbeamWork>(*e).angle - 32) / 4);
    EXPECT_EQ(seg->colourA, 0xFFFFFFFFu);
    EXPECT_EQ(seg->depthLayer, 4);
}

TEST_F(BeamTest, NoSegmentsWhileBossThreeIsDyingAndTheFlagIsPerLevel)
{
    LevelObjects.boss3Flag = 1;
    Spawn(ObjType::Boss3_Brickbeam, 300, 200, 0);
    Step(100);
    EXPECT_EQ(CountType(ObjType::Boss3_BrickbeamSlave), 0);
    ResetObjects(Objects); // the next level start
    EXPECT_EQ(LevelObjects.boss3Flag, 0);
}

TEST_F(BeamTest, SegmentDrawsHeadMiddleAndTail)
{
    GameObject* e = Spawn(ObjType::Boss3_Brickbeam, 300, 200, 0);
    Step();
    GameObject* seg = FirstOfType(ObjType::Boss3_BrickbeamSlave);
    ASSERT_NE(seg, nullptr);
    Step(49); // 100 px out at angle 2048 / 4 = 512 (an eighth of a turn)
    rec_.draws.clear();
    seg->drawA(*seg);
    ASSERT_EQ(rec_.draws.size(), 3u);
    // From (325, 217) (the emitter's centre) at beam angle 664 (about 58
    // degrees), 98 px out, 18 px to each side: the head from 98 to 81 px, the
    // middle's 17 px of texture over 60 px from 81 to 21, the tail to 4 px.
    const std::vector<std::string> expected = {
        "Quad(0,0,17,35;359,125 350,140 389,143 380,158;FFFFFFFF,000000)",
        "Quad(17,0,17,35;350,140 320,190 380,158 350,208;FFFFFFFF,000000)",
        "Quad(34,0,17,35;320,190 311,204 350,208 342,222;FFFFFFFF,000000)",
    };
    EXPECT_EQ(rec_.draws, expected);
    EXPECT_EQ(WorkB<BrickbeamSlaveWork>(*seg).beamAngle, 664);
    (void)e;
}

} // namespace
