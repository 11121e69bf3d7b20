// The pod's excursion: set-up by pod level, blocked and free fire, leaving
// at the right edge, waiting, follow, the side switch, docking, contact
// slicing, destruction and the return from the left edge, the re-entry
// probe at a level's start, and the push out of a solid object.
#include "Exception.h"
#include "collision/shot_pass.h"
#include "effects/blasts.h"
#include "pod_fixture.h"

namespace {

constexpr int32_t kShipSx = 100, kShipY = 200;

int32_t Fx(int32_t px) { return px * 512; }

} // namespace

TEST_F(PodTest, InitPodByLevel)
{
    struct Case {
        int level;
        uint8_t state, frame, outOfPlay;
        int32_t x, y; // px
    };
    const Case cases[] = {
        {0, PodNone, 0, 1, -80, -80},
        {1, PodAttachedFront, 0, 0, 1000 + kShipSx + 65, kShipY - 7},
        {2, PodAttachedFront, 30, 0, 1000 + kShipSx + 65, kShipY - 7},
        {3, PodAttachedFront, 60, 0, 1000 + kShipSx + 65, kShipY - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ClearDrawLists();
        StartAt(1000, kShipSx, kShipY, c.level);
        const Pod& pod = PodRecord;
        EXPECT_EQ(pod.state, c.state);
        EXPECT_EQ(pod.frameOffset, c.frame);
        EXPECT_EQ(pod.animationFrame, c.frame);
        EXPECT_EQ(pod.outOfPlay, c.outOfPlay);
        EXPECT_EQ(pod.x, Fx(c.x));
        EXPECT_EQ(pod.y, Fx(c.y));
        EXPECT_EQ(pod.width, pod_test::kPodW);
        EXPECT_EQ(pod.row, 27);
        EXPECT_EQ(pod.contactStrength, 200);
        EXPECT_EQ(pod.firedAwayStrength, 300);
        EXPECT_EQ(pod.depthLayer, 5);
        EXPECT_EQ(pod.box.x, 13);
        EXPECT_EQ(pod.box.h, 37);
        EXPECT_EQ(SpriteDrawLists[4].count, 1);
        EXPECT_EQ(SpriteDrawLists[4].records[0], &PodRecord);
    }
}

TEST_F(PodTest, AnimationLoopsWithinItsLevel)
{
    StartAt(1000, kShipSx, kShipY, 2);
    PodTweak.anim_speed = {192, 256, 320}; // level 2: two steps per frame
    for (int i = 0; i < 59; ++i) {
        Step();
    }
    // 59 steps of 256: 29 frames on, frame 59; the offset follows on even
    // step counters only (the 59th step ran at counter 58).
    EXPECT_EQ(PodRecord.animationFrame, 59);
    EXPECT_EQ(PodRecord.frameOffset, 59);
    Step(); // counter 59: the frame wraps to the level's first, the offset stays
    EXPECT_EQ(PodRecord.animationFrame, 30);
    EXPECT_EQ(PodRecord.frameOffset, 59);
    Step(); // counter 60
    EXPECT_EQ(PodRecord.animationFrame, 30);
    EXPECT_EQ(PodRecord.frameOffset, 30);
}

TEST_F(PodTest, FireIsRefusedInsideAWallAndFreeOtherwise)
{
    StartAt(1000, kShipSx, kShipY, 1);
    const Pod& pod = PodRecord;
    const int32_t bx = (pod.x >> 9) + pod.box.x, by = (pod.y >> 9) + pod.box.y;
    ColMapSetRect(ActiveLevel, bx + pod.box.w - 1, by, 1, 1); // the box's last column
    FirePod();
    EXPECT_EQ(pod.state, PodAttachedFront);
    EXPECT_EQ(pod.dx, 0);
    ColMapClearRect(ActiveLevel, bx + pod.box.w - 1, by, 1, 1);
    ColMapSetRect(ActiveLevel, ((bx + pod.box.w + 3) & ~3), by, 4, 4); // the next map cell: free
    FirePod();
    EXPECT_EQ(pod.state, PodFiredAway);
    EXPECT_EQ(pod.dx, 6200);
    EXPECT_EQ(pod.dy, 0);
}

TEST_F(PodTest, FireFromTheBackNearTheLevelStartDoesNotStop)
{
    StartAt(0, 10, kShipY, 1);
    AttachPod(false); // its box starts left of the level
    EXPECT_LT((PodRecord.x >> 9) + PodRecord.box.x, 0);
    FirePod();
    EXPECT_EQ(PodRecord.state, PodFiredAway);
    EXPECT_EQ(PodRecord.dx, -6200);
}

TEST_F(PodTest, FiredAwayLeavesAtTheRightEdgeWaitsAndFollows)
{
    StartAt(1000, kShipSx, kShipY, 1);
    FirePod();
    // From screen x 165 at 6200 per step the right edge (x + 53) reaches
    // 640 in step 35.
    for (int n = 1; n <= 34; ++n) {
        Step();
        ASSERT_EQ(PodRecord.state, PodFiredAway) << n;
        EXPECT_EQ(PodRecord.x, Fx(1165) + n * 6200);
    }
    Step();
    EXPECT_EQ(PodRecord.state, PodReturnRight);
    EXPECT_EQ(PodRecord.dx, 0);
    // It settles with its centre at screen x 500, at the height of the
    // ship's centre 29 steps earlier.
    Steps(200);
    EXPECT_EQ(PodRecord.state, PodReturnRight);
    EXPECT_EQ(PodCentreX(), 500);
    EXPECT_EQ((PodRecord.y >> 9) + pod_test::kPodH / 2, kShipY + pod_test::kShipH / 2);
    // The ship comes closer: it follows once both distances are strictly
    // inside 110 x 56 (the ship's centre is at 500 - 110 + 1 then).
    const int32_t shipCx0 = kShipSx + pod_test::kShipW / 2;
    int steps = 0;
    while (PodRecord.state == PodReturnRight && steps < 400) {
        Step(1, 0);
        ++steps;
    }
    EXPECT_EQ(steps, 500 - 109 - shipCx0);
    EXPECT_EQ(PodRecord.state, PodFollowFront);
    EXPECT_EQ(PodRecord.followLock, 0);
}

TEST_F(PodTest, SoakKeyDuringAReturnMakesItFollow)
{
    StartAt(1000, kShipSx, kShipY, 1);
    PodRecord.state = PodReturnRight;
    PodRecord.dx = 900;
    PodRecord.dy = 300;
    StopPodRecall();
    EXPECT_EQ(PodRecord.state, PodFollowFront);
    EXPECT_EQ(PodRecord.dx, 0);
    EXPECT_EQ(PodRecord.dy, 300);
    EXPECT_EQ(PodRecord.followLock, 180);
    PodRecord.state = PodReturnLeft;
    PodRecord.dx = 900;
    StopPodRecall();
    EXPECT_EQ(PodRecord.state, PodFollowBack);
    EXPECT_EQ(PodRecord.dx, 900);
    EXPECT_EQ(PodRecord.dy, 0);
    PodRecord.state = PodFiredAway;
    StopPodRecall();
    EXPECT_EQ(PodRecord.state, PodFiredAway);
}

TEST_F(PodTest, AFollowerThatCannotPassSwitchesSidesAfterElevenSteps)
{
    StartAt(1000, kShipSx, kShipY, 1);
    PodTweak.x_max_speed = {0, 0}; // it cannot move sideways
    Pod& pod = PodRecord;
    pod.state = PodFollowFront;
    pod.followLock = 0;
    // Centre on the ship's centre: behind the target, at or right of the
    // ship's left edge.
    pod.x = Ship.x + Fx(pod_test::kShipW / 2 - pod_test::kPodW / 2);
    pod.y = Ship.y;
    for (int n = 1; n <= 10; ++n) {
        Step(1, 0);
        ASSERT_EQ(pod.state, PodFollowFront) << n;
        EXPECT_EQ(pod.sideSwitchCounter, 3 * n);
    }
    Step(1, 0);
    EXPECT_EQ(pod.state, PodFollowBack);
    EXPECT_EQ(pod.sideSwitchCounter, 0);
}

TEST_F(PodTest, AFollowerFarFromTheShipReturnsOnceItsLockRunsOut)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Pod& pod = PodRecord;
    pod.state = PodFollowFront;
    pod.followLock = 2;
    pod.x = Fx(1000 + 400);
    pod.y = Ship.y;
    PodTweak.x_max_speed = {0, 0};
    Step();
    EXPECT_EQ(pod.state, PodFollowFront); // lock 2 when tested, then 1
    Step();
    EXPECT_EQ(pod.state, PodFollowFront); // lock 1, then 0
    Step();
    EXPECT_EQ(pod.state, PodReturnRight); // centre at screen 427: right half
}

TEST_F(PodTest, DockedPodsRideWithTheShip)
{
    StartAt(1000, kShipSx, kShipY, 1);
    AttachPod(false);
    EXPECT_EQ(PodRecord.state, PodAttachedBack);
    Step(5, -3, 1024);
    EXPECT_EQ(PodRecord.x, Ship.x - Fx(37));
    EXPECT_EQ(PodRecord.y, Ship.y - Fx(7));
    AttachPod(true);
    Step(-2, 4);
    EXPECT_EQ(PodRecord.state, PodAttachedFront);
    EXPECT_EQ(PodRecord.x, Ship.x + Fx(65));
    EXPECT_EQ(PodRecord.y, Ship.y - Fx(7));
}

TEST_F(PodTest, SliceHeatGrowsOnlyOnConsecutiveHitsAndDestroysAtTheMax)
{
    StartAt(1000, kShipSx, kShipY, 2);
    Ship.soaking = 1;
    // Hits on every other step: +15, then cooled by 45.
    for (int i = 0; i < 10; ++i) {
        Modules.addPodSlice(-1);
        Step();
        EXPECT_EQ(PodRecord.sliceMeter, 15);
        Step();
        EXPECT_EQ(PodRecord.sliceMeter, 0);
    }
    trace_.clear();
    EXPECT_EQ(Ship.sliceScoreFraction, 160); // 10 slices of 16
    for (int n = 1; n <= 66; ++n) {
        Modules.addPodSlice(-1);
        Step();
        ASSERT_EQ(PodRecord.sliceMeter, 15 * n);
        ASSERT_NE(PodRecord.state, PodNone);
    }
    EXPECT_TRUE(Trace("SpawnBlast").empty());
    Modules.addPodSlice(-1); // 1005
    EXPECT_EQ(PodRecord.state, PodNone);
    EXPECT_EQ(PodRecord.x, Fx(-80));
    EXPECT_EQ(Ship.soaking, 0);
    EXPECT_EQ(Ship.podLevel, 2);
    // The blast 38 px up-left of the centre, the sound at the centre.
    const int32_t cx = 1000 + kShipSx + 65 + pod_test::kPodW / 2;
    const int32_t cy = kShipY - 7 + pod_test::kPodH / 2;
    EXPECT_EQ(Trace("SpawnBlast"), (std::vector<std::string>{"SpawnBlast(" + std::to_string(cx - 38) + "," +
                                                             std::to_string(cy - 38) + ",5,0)"}));
    EXPECT_EQ(Trace("PlayExploSfx"), (std::vector<std::string>{"PlayExploSfx(" + std::to_string(cx) + ",256)"}));
    ASSERT_EQ(LiveBlastCount(), 1);
    EXPECT_EQ(Blasts.blasts[0].x, cx - 38);
    EXPECT_EQ(Blasts.blasts[0].y, cy - 38);
    // 77 slices of 16 in all: 1232 = two whole points and 208 left.
    EXPECT_EQ(Trace("AddScore"), (std::vector<std::string>{"AddScore(1)", "AddScore(1)"}));
    EXPECT_EQ(Ship.sliceScoreFraction, 208);
    // A second destroy does nothing.
    trace_.clear();
    DestroyPod();
    EXPECT_TRUE(Trace("SpawnBlast").empty());
}

TEST_F(PodTest, SliceBlinkDimsColourAInARiseAndFall)
{
    StartAt(1000, kShipSx, kShipY, 1);
    PodRecord.sliceMeter = 800;
    PodRecord.sliced = 1; // no cooling this step
    Step();
    EXPECT_EQ(PodRecord.sliceBlinkPhase, 26);
    EXPECT_EQ(PodRecord.colourA, 0xFFFFFFFFu - 0x0101u);
    PodRecord.sliceBlinkPhase = 300;
    PodRecord.sliced = 1;
    Step();
    const uint32_t v = 255 - (300 - 256);
    EXPECT_EQ(PodRecord.colourA, 0xFFFFFFFFu - (v << 8 | v));
    EXPECT_EQ(PodRecord.sliceBlinkPhase, 325);
    PodRecord.sliceBlinkPhase = 500;
    Step();
    EXPECT_EQ(PodRecord.sliceBlinkPhase, 0);
}

TEST_F(PodTest, APowerUpBringsADestroyedPodInFromTheLeftEdge)
{
    StartAt(1000, kShipSx, kShipY, 1);
    DestroyPod();
    BringInPod(PodRecord);
    const Pod& pod = PodRecord;
    EXPECT_EQ(pod.state, PodFollowFront);
    EXPECT_EQ(pod.followLock, 180);
    EXPECT_EQ(pod.x, Fx(1000 - pod_test::kPodW - 10));
    EXPECT_EQ(pod.y, Ship.y + Fx((pod_test::kShipH - pod_test::kPodH) / 2));
    EXPECT_EQ(pod.outOfPlay, 1);
    Step();
    EXPECT_EQ(pod.outOfPlay, 0);
    Steps(300);
    // In front of the ship: its centre 16 px ahead of the nose.
    EXPECT_EQ(pod.state, PodFollowFront);
    EXPECT_EQ(PodCentreX(), kShipSx + pod_test::kShipW + 16);
    EXPECT_EQ((pod.y >> 9) + pod_test::kPodH / 2, kShipY + pod_test::kShipH / 2);
}

TEST_F(PodTest, BringInAtPodLevelZeroThrows)
{
    StartAt(1000, kShipSx, kShipY, 0);
    EXPECT_THROW(BringInPod(PodRecord), Exception);
}

TEST_F(PodTest, FarLeftOfTheViewItReentersOrWaitsOutside)
{
    // At the level's start the probe lies left of the map: no fatal stop.
    StartAt(0, kShipSx, kShipY, 1);
    Pod& pod = PodRecord;
    pod.state = PodReturnLeft;
    pod.x = Fx(-200);
    Step();
    EXPECT_EQ(pod.state, PodReturnRight);
    EXPECT_EQ(pod.x, Fx(-pod_test::kPodW));
    // Further on, a wall at the place makes it wait 33 px further out.
    ClearDrawLists();
    StartAt(2000, kShipSx, kShipY, 1);
    pod.state = PodFollowBack;
    pod.followLock = 0;
    pod.x = Fx(2000 - 300);
    const int32_t y = kShipY + pod_test::kShipH / 2 - pod_test::kPodH / 2;
    ColMapSetRect(ActiveLevel, 2000 - pod_test::kPodW + pod.box.x, y + pod.box.y, 2, 2);
    Step();
    EXPECT_EQ(pod.x, Fx(2000 - pod_test::kPodW - 33));
    EXPECT_EQ(pod.outOfPlay, 1);
}

TEST_F(PodTest, PushOutOfAnObject)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Pod& pod = PodRecord;
    // Attached: nothing moves.
    const int32_t bx = (pod.x >> 9) + pod.box.x, by = (pod.y >> 9) + pod.box.y;
    GameObject* block = Bullet(bx + pod.box.w - 4, by + 10);
    const int32_t x0 = pod.x;
    PushPodOutOfObject(*block);
    EXPECT_EQ(pod.x, x0);
    EXPECT_EQ(pod.state, PodAttachedFront);
    // Fired away: the flight ends and it moves left out of the 4-px overlap.
    FirePod();
    PushPodOutOfObject(*block);
    EXPECT_EQ(pod.state, PodReturnRight);
    EXPECT_EQ(pod.dx, 6200 >> 1);
    EXPECT_EQ(pod.x, x0 - Fx(4));
    EXPECT_FALSE(TouchesPod(*block));
    // Right of it the object touches again.
    pod.x += Fx(1);
    EXPECT_TRUE(TouchesPod(*block));
}

namespace {

int g_podHits = 0;
int32_t g_podDamage = 0;
bool CountPodHit(GameObject&, Drawable& hitter, int32_t damage)
{
    if (&hitter == &PodRecord) {
        ++g_podHits;
        g_podDamage = damage;
    }
    return true;
}

} // namespace

TEST_F(PodTest, TheShotPassSlicesWithThePodThroughTheModuleTable)
{
    StartAt(1000, kShipSx, kShipY, 1);
    g_podHits = 0;
    RegisterTypeHandlers(ObjType::Glada, nullptr, nullptr, CountPodHit, nullptr);
    ASSERT_EQ(ObjectBankForLevel(ObjType::Glada, LevelIndex), ObjectBankForLevel(ObjType::Boga_Schuss, LevelIndex));
    SpawnRecord r;
    r.type = ObjType::Glada;
    GameObject* enemy = SpawnObject(Objects.tail, (PodRecord.x >> 9) + 20, (PodRecord.y >> 9) + 30, r);
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(ObjectsCollide(PodRecord, *enemy));
    trace_.clear();
    CollideShotsWithEnemies();
    EXPECT_EQ(g_podHits, 1);
    EXPECT_EQ(g_podDamage, 200); // docked: the contact strength
    EXPECT_EQ(PodRecord.sliceMeter, 15);
    EXPECT_EQ(PodRecord.sliced, 1);
    // Fired away it hits with its fired-away strength.
    FirePod();
    CollideShotsWithEnemies();
    EXPECT_EQ(g_podDamage, 300);
    EXPECT_EQ(PodRecord.sliceMeter, 30);
}

TEST_F(PodTest, BlockedSidewaysItSlidesTowardTheNearerGap)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Pod& pod = PodRecord;
    pod.state = PodReturnRight;
    pod.x = Fx(1000 + 300);
    pod.y = Fx(200);
    pod.dx = 1440;
    const int32_t right = 300 + pod.box.x + pod.box.w; // screen x of the column beyond the box
    // A wall right of the box over its lower part (rows 233..290; the box
    // covers 223..259): the probe column is free 7 steps of 4 px up, not
    // within 8 steps down.
    ColMapSetRect(ActiveLevel, 1000 + right, 233, 8, 58);
    Step();
    EXPECT_EQ(pod.slide, 1);
    EXPECT_EQ(pod.slideChosen, 1);
    EXPECT_EQ(pod.dx, 0);
    // While sliding the target is the top of the view: the pod climbs.
    const int32_t y0 = pod.y;
    Steps(5);
    EXPECT_LT(pod.y, y0);
    // A tie with no vertical motion chooses no slide.
    ClearDrawLists();
    StartAt(3000, kShipSx, kShipY, 1);
    pod.state = PodReturnRight;
    pod.x = Fx(3000 + 300);
    pod.y = Ship.yHistory[30] + Fx(pod_test::kShipH / 2 - pod_test::kPodH / 2); // level with its target
    pod.dx = 1440;
    pod.dy = 0;
    ColMapSetRect(ActiveLevel, 3000 + right, 0, 8, 480);
    Step();
    EXPECT_EQ(pod.slide, 0);
    EXPECT_EQ(pod.slideChosen, 1);
}
