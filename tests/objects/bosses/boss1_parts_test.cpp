// Boss 1's parts and weapons: the ball's hits and the pod, the pod slice
// between the closed pincers, the knob brightness, the pictures the parts
// draw, the homing shots and their chain, and the homing lasers' aim.
#include "boss1_fixture.h"

#include "modules/game_modules.h"
#include "render/render_passes.h"

namespace boss1_test {
namespace {

// Tries the boss's parts and weapons one behaviour at a time by setting up a state by hand,
// stepping a few frames and comparing what came out. The input is the core's picture frame, the
// pod, the ship or a part's energy; the output is read from object fields, recorded draws and
// sounds, and the logs filled by the hooks. SpawnBoss() has to come before Ball(), Part() and
// HitBall(), since these reach the parts through core_. Values written by hand take effect in the
// next Frame(), so the order is write, step, read. The homing shot tests mostly spawn a lone shot
// without the boss.
class Boss1Parts : public Boss1World {
protected:
    // The base set-up comes first because it builds the world that the pod's bank is loaded into.
    // Restart() reaches this override through the virtual SetUp(), so every case that restarts
    // also begins with no pod and an empty slice log.
    void SetUp() override
    {
        Boss1World::SetUp();
        world::LoadBank(4, 4, {{"pod", 1, 16, 16}});
        PodRecord.bankSlot = 4;
        PodRecord.firstFrame = 0;
        PodRecord.frameOffset = 0;
        PodRecord.width = 16;
        PodRecord.height = 16;
        // With PodNone the pod takes no part in a test until PlacePod() gives it a state.
        PodRecord.state = PodNone;
        slices_.clear();
        // The lambda captures nothing, which is why slices_ has to be a static member, and why it
        // is cleared by hand above.
        Modules.addPodSlice.fn = [](int amount) { slices_.push_back(amount); };
    }
    // Takes whole pixels for the top left corner and stores them with 9 fraction bits: 310 becomes
    // 158720.
    void PlacePod(int32_t x, int32_t y, uint8_t state)
    {
        PodRecord.x = x << 9;
        PodRecord.y = y << 9;
        PodRecord.state = state;
    }
    // Calls the ball's hit entry in the type table directly, so no collision test and no frame
    // lies between the hit and its result. Returns whether the hit counted.
    bool HitBall(Drawable& hitter, int32_t damage)
    {
        return ObjectTypeTable[ObjType::Boss1_Kugel].hit(*Ball(), hitter, damage);
    }
    static inline std::vector<int> slices_;
};

// ---- the ball --------------------------------------------------------------------------

TEST_F(Boss1Parts, ThePodCannotHurtTheBallBehindTheClosedPincers)
{
    struct Case {
        bool pod;
        uint8_t coreFrame;
        bool counts;
    };
    // Frames 28 and 29 are the ones that shield the ball, and from the pod alone: 27 and 30 on
    // either side let it through, and a shot counts at 28 and 29 as well.
    const Case cases[] = {{true, 27, true}, {true, 28, false}, {true, 29, false},
                          {true, 30, true}, {false, 28, true}, {false, 29, true}};
    SpawnBoss();
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pod ? "pod" : "shot") << " at frame " << int(c.coreFrame));
        core_->frameOffset = c.coreFrame;
        // Refilled for each case so that a counted hit reads 1000 - 200 = 800. The value lies
        // below the 40 % switch (1800 of 4500), but no frame runs in this loop, so the core does
        // not react to it.
        Ball()->SetEnergy(1000);
        // The pod and a shot are different types, so both branches are cast to their common base
        // to give the conditional one type.
        Drawable& hitter = c.pod ? static_cast<Drawable&>(PodRecord) : static_cast<Drawable&>(Shots.shots[0]);
        EXPECT_EQ(HitBall(hitter, 200), c.counts);
        EXPECT_EQ(Ball()->Energy(), c.counts ? 800 : 1000);
    }
}

TEST_F(Boss1Parts, AHitFlashesTheBallRedAndBlinksTheWholeBoss)
{
    SpawnBoss();
    Frame();
    EXPECT_TRUE(HitBall(Shots.shots[0], 10));
    EXPECT_EQ(Traced("PlayEnemyHitSfx").size(), 1u);
    // One line per frame: the ball, the upper pincer half, the lower side. Reading three parts
    // shows that the blink spreads over the body, with the ball in full red and the others at 4D,
    // about 30 % of it.
    Lines seen;
    for (int i = 0; i < 4; ++i) {
        Frame();
        seen.push_back(world::Format("%06X %06X %06X", Ball()->colourB, Part(kBoss1PincerUpper)->colourB,
                                     Part(kBoss1SideLower)->colourB));
    }
    // The flash lasts three frames and is gone in the fourth.
    EXPECT_EQ(seen,
              (Lines{"FF0000 4D0000 4D0000", "FF0000 4D0000 4D0000", "FF0000 4D0000 4D0000", "000000 000000 000000"}));
}

TEST_F(Boss1Parts, TheLastHitEmptiesTheBallWithoutAHitSound)
{
    SpawnBoss();
    Frame();
    // 50 - 80 would be -30; the energy stops at 0. The hit still counts, but the death takes over
    // from the hit sound, and one frame later the core is in its death state with the ball
    // unhittable.
    Ball()->SetEnergy(50);
    EXPECT_TRUE(HitBall(Shots.shots[0], 80));
    EXPECT_EQ(Ball()->Energy(), 0);
    EXPECT_TRUE(Traced("PlayEnemyHitSfx").empty());
    Frame();
    EXPECT_EQ(W().state, 9);
    EXPECT_EQ(Ball()->hittable, 0);
}

TEST_F(Boss1Parts, APodFiredIntoTheBallIsSentBack)
{
    struct Case {
        int16_t dx;
        int recallState;
    };
    // A pod moving right goes back to the right; standing still counts with moving left. The ball
    // covers x 333 to 429 and y 192 to 288 here, so the 16 px pod at 350,220 lies wholly inside
    // it.
    for (const Case c : {Case{600, PodReturnRight}, Case{0, PodReturnLeft}, Case{-300, PodReturnLeft}}) {
        SCOPED_TRACE(c.dx);
        Restart();
        world::LoadBank(4, 4, {{"pod", 1, 16, 16}});
        SpawnBoss();
        Frame();
        PlacePod(350, 220, PodFiredAway);
        PodRecord.dx = c.dx;
        // Any value but 0, so that the check below shows the vertical speed being cleared too.
        PodRecord.dy = 77;
        Frame();
        EXPECT_EQ(PodRecord.dx, 0);
        EXPECT_EQ(PodRecord.dy, 0);
        // The hook logs the pod's state at the moment of the call, so the return state has to be
        // set before the recall is stopped, and the call has to come exactly once.
        EXPECT_EQ(recallStates_, (std::vector<int>{c.recallState}));
    }
}

TEST_F(Boss1Parts, APodFollowingTheShipIsNotSentBack)
{
    SpawnBoss();
    Frame();
    // Same place and speed as a pod that is sent back; the state alone makes the difference.
    PlacePod(350, 220, PodFollowFront);
    PodRecord.dx = 600;
    Frame();
    EXPECT_EQ(PodRecord.state, PodFollowFront);
    EXPECT_EQ(PodRecord.dx, 600);
    EXPECT_TRUE(recallStates_.empty());
}

// ---- the pincers ----------------------------------------------------------------------

// The closed pincers (core frame 29) slice a pod in the rectangle
// (core x + 155, 160, 35 x 160).
TEST_F(Boss1Parts, ClosedPincersSliceAPodInTheirRectangle)
{
    struct Case {
        int32_t x, y;
        uint8_t frame;
        uint8_t state;
        size_t slices;
    };
    // With the core at 146 the rectangle runs from x 301 to 336 and y 160 to 320. Touching edges
    // do not count: a 16 px pod at x 285 ends at 301 and is spared, at 286 it overlaps by one
    // pixel and is sliced. Likewise 335 is in and 336 out, y 144 out and 145 in, 319 in and 320
    // out.
    const Case cases[] = {
        {310, 300, 29, PodFollowFront, 1}, {285, 300, 29, PodFollowFront, 0},  {286, 300, 29, PodFollowFront, 1},
        {335, 300, 29, PodFollowFront, 1}, {336, 300, 29, PodFollowFront, 0},  {310, 144, 29, PodFollowFront, 0},
        {310, 145, 29, PodFollowFront, 1}, {310, 319, 29, PodAttachedBack, 1}, {310, 320, 29, PodFollowFront, 0},
        {310, 300, 28, PodFollowFront, 0}, {310, 300, 29, PodNone, 0},
    };
    SpawnBoss();
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " frame " << int(c.frame));
        slices_.clear();
        PlacePod(c.x, c.y, c.state);
        // The cases run in frames 2 to 12, during the initial wait that lasts until frame 52, so
        // the attacks do not yet overwrite the frame set here.
        core_->frameOffset = c.frame;
        Frame();
        EXPECT_EQ(slices_.size(), c.slices);
        if (!slices_.empty()) {
            EXPECT_EQ(slices_[0], 100);
        }
    }
}

// While closing the pincers stop the pod's recall at each step; while the
// opening pincers move left, every frame a pod touches one.
TEST_F(Boss1Parts, PincersStopThePodsRecall)
{
    SpawnBoss();
    RunTo(843); // the 29th closing step
    // One call as the attack begins, then one per closing step, 21 frames apart: 255, 276 and so
    // on to 255 + 21 * 28 = 843. There is no pod during this time, so these calls do not depend on
    // one.
    std::vector<int> closing = {204};
    for (int k = 0; k < 29; ++k) {
        closing.push_back(255 + 21 * k);
    }
    EXPECT_EQ(recallFrames_, closing);
    recallFrames_.clear();
    // The pod covers y 100 to 116, above the lower half that starts at 240. The opening pincers
    // reach it in frame 1587, and from then on there is one call a frame.
    PlacePod(1300, 100, PodFollowFront); // in the upper half only
    RunTo(1590);
    EXPECT_EQ(recallFrames_, (std::vector<int>{1587, 1588, 1589, 1590}));
}

TEST_F(Boss1Parts, KnubbelBrightnessRisesWhileThePincersShootAndFalls)
{
    struct Case {
        uint16_t from;
        uint8_t on;
        uint16_t to;
    };
    // Up by 7 and down by 6 a frame, held within 0 to 256: 250 + 7 stops at 256, and 5 - 6 stops
    // at 0 where the unsigned value would otherwise wrap round.
    const Case cases[] = {{0, 1, 7}, {250, 1, 256}, {256, 1, 256}, {5, 0, 0}, {256, 0, 250}, {0, 0, 0}};
    SpawnBoss();
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.on ? " on" : " off"));
        KnubbelBrightness = c.from;
        W().knobBrightening = c.on;
        Frame();
        EXPECT_EQ(KnubbelBrightness, c.to);
    }
}

TEST_F(Boss1Parts, TheSalvoBrightensTheKnobs)
{
    SpawnBoss();
    RunTo(914);
    EXPECT_EQ(KnubbelBrightness, 0);
    Frame();
    EXPECT_EQ(KnubbelBrightness, 7);
    // Frames 915 to 950 are 36 steps of 7, giving 252; the next would give 259 and is held at 256.
    RunTo(950);
    EXPECT_EQ(KnubbelBrightness, 252);
    Frame();
    EXPECT_EQ(KnubbelBrightness, 256);
}

TEST_F(Boss1Parts, PincerHalvesDrawTheirTwoPictures)
{
    SpawnBoss();
    Frame();
    struct Case {
        int part;
        uint8_t coreFrame;
        Lines want;
    };
    // The upper half draws pictures 62 + frame and 93 + frame, the second 125 px further right;
    // the lower half uses the pictures 31 higher, at y 240. At frame 5 that is 67 and 98, then 98
    // and 129. At frame 30, the burnt one, the first picture is left out: 93 + 30 = 123 and 124 +
    // 30 = 154, the last of the bank's 155.
    const Case cases[] = {
        {kBoss1PincerUpper, 5, {"Blit(67,146,0,FFFFFFFF,000000,z1000)", "Blit(98,271,0,FFFFFFFF,000000,z1000)"}},
        {kBoss1PincerLower, 5, {"Blit(98,146,240,FFFFFFFF,000000,z1000)", "Blit(129,271,240,FFFFFFFF,000000,z1000)"}},
        {kBoss1PincerUpper, 30, {"Blit(123,271,0,FFFFFFFF,000000,z1000)"}},
        {kBoss1PincerLower, 30, {"Blit(154,271,240,FFFFFFFF,000000,z1000)"}},
    };
    for (const Case& c : cases) {
        core_->frameOffset = c.coreFrame;
        // The halves take over the core's frame in their own update, so a step is needed before
        // drawing; the log is cleared after it to keep this one part's draws.
        Frame();
        rec_.draws.clear();
        GameObject& p = *Part(c.part);
        p.drawA(p);
        EXPECT_EQ(rec_.draws, c.want) << c.part << " " << int(c.coreFrame);
    }
    GameObject& upper = *Part(kBoss1PincerUpper);
    // A part with a colour of 0 draws nothing at all.
    upper.colourA = 0;
    rec_.draws.clear();
    upper.drawA(upper);
    EXPECT_TRUE(rec_.draws.empty());
}

TEST_F(Boss1Parts, SlavesAndExtensionsMirrorTheirPincerHalf)
{
    SpawnBoss();
    core_->frameOffset = 12;
    Frame();
    // The list order is half, slave, extension, each after the one it copies, so a single frame
    // carries the core's frame 12 down to the extension. The next pointers here rely on that order
    // of creation.
    GameObject& upperSlave = *Part(kBoss1PincerUpper)->next;
    GameObject& upperExt = *upperSlave.next;
    GameObject& lowerSlave = *Part(kBoss1PincerLower)->next;
    GameObject& lowerExt = *lowerSlave.next;
    EXPECT_EQ(upperSlave.frameOffset, 12);
    EXPECT_EQ(lowerExt.frameOffset, 12 + 31);
    EXPECT_EQ(upperSlave.hittable, 0);
    rec_.draws.clear();
    upperExt.drawA(upperExt);
    lowerExt.drawA(lowerExt);
    EXPECT_EQ(rec_.draws, (Lines{"Blit(12,558,0,FFFFFFFF,000000,z1000)", "Blit(12,365,82,FFFFFFFF,000000,z1000)",
                                 "Blit(43,558,240,FFFFFFFF,000000,z1000)", "Blit(43,365,348,FFFFFFFF,000000,z1000)"}));
}

// ---- the homing shots --------------------------------------------------------------------

TEST_F(Boss1Parts, HomingShotsFlyLeftUpLeftOrDownLeft)
{
    struct Case {
        int32_t direction, vx, vy;
    };
    // A full turn has 512 units, 256 being left and 320 down-left, with y growing downwards. Each
    // axis gets 2 px (1024) or nothing, so a diagonal shot is faster than a straight one.
    for (const Case c : {Case{192, -1024, -1024}, Case{256, -1024, 0}, Case{320, -1024, 1024}, Case{64, 1024, -1024}}) {
        int32_t vx = 0, vy = 0;
        Boss1_HomingshotVelocity(c.direction, vx, vy);
        EXPECT_EQ(vx, c.vx) << c.direction;
        EXPECT_EQ(vy, c.vy) << c.direction;
    }
}

TEST_F(Boss1Parts, AHomingShotStartsDownLeftFromAboveAndUpLeftFromBelow)
{
    SpawnBoss();
    GameObject* upper = Boss1_SpawnHomingshots(*core_, true);
    GameObject* lower = Boss1_SpawnHomingshots(*core_, false);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*upper).direction, 320);
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*lower).direction, 192);
    // The shot is 50 px wide, so adding 25 to its corner gives its centre.
    EXPECT_EQ((upper->x >> 9) + 25, kCoreX + 237); // centred on the muzzle
    EXPECT_EQ((upper->y >> 9) + 25, 107);
    EXPECT_EQ((lower->y >> 9) + 25, 373);
    EXPECT_EQ(upper->width, 50);
    EXPECT_EQ(upper->Energy(), 5);
    EXPECT_EQ(KillScores[SlotOf(*upper)], 5u);
    EXPECT_EQ(upper->hittable, 0);
    EXPECT_EQ(upper->depthLayer, 5);
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*upper).life, 360);
}

TEST_F(Boss1Parts, AHomingShotOtherThanUpperOrLowerStopsTheGame)
{
    // p1 is 0 for the upper shot and 1 for the lower. 2 is the first value past them, and the head
    // and the segment each refuse a bad one.
    EXPECT_FATAL(Spawn(ObjType::Boss1_Homingshot_Big, 500, 300, 2), 30, 0);
    EXPECT_FATAL(Spawn(ObjType::Boss1_Homingshot_Small, 500, 300, 255), 30, 0);
}

// The head adds its three segments in its first three homing events, each
// centred on the last link a quarter frame of travel back, one depth step
// behind it, and the segments already there move up the depth order.
TEST_F(Boss1Parts, TheHeadGrowsAChainOfThreeSegments)
{
    GameObject* head = Spawn(ObjType::Boss1_Homingshot_Big, 500, 300, 1);
    RunTo(3);
    Lines chain;
    // Each link holds a checked reference to the next in parts[0]; the walk ends at the link whose
    // reference resolves to nothing.
    for (GameObject* l = head; l; l = Resolve(l->parts[0])) {
        chain.push_back(world::Format("%d@%d,%d %dx%d f%d d%d dir%d", l->type, l->x >> 9, l->y >> 9, l->width,
                                      l->height, l->frameOffset, l->depthOffset,
                                      WorkB<Boss1HomingshotWork>(*l).direction));
    }
    // After three frames at 2 px the head is at 494,294. Segments are 38 px wide, so the first is
    // centred at 500 + 19 = 519, the same pixel as the head's 494 + 25, and the other two trail by
    // 2 px each, down-right of a chain flying up-left. Their depth steps are 24 apart.
    EXPECT_EQ(chain, (Lines{"150@494,294 50x50 f0 d0 dir192", "151@500,300 38x38 f1 d0 dir192",
                            "151@502,302 38x38 f1 d-24 dir192", "151@504,304 38x38 f1 d-48 dir192"}));
    // The segments follow each other behind the head in the update list.
    EXPECT_EQ(head->next, Resolve(head->parts[0]));
    // Long past the third event, to show that the chain stops growing at three.
    RunTo(20);
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Small), 3);
}

TEST_F(Boss1Parts, AHomingShotLivesThreeHundredSixtyFrames)
{
    // From x 5000 the shot is still beyond 4280 after 360 frames at 2 px, so its age ends it and
    // not the left edge. The segments go in the same frame as the head.
    Spawn(ObjType::Boss1_Homingshot_Big, 5000, 300, 0);
    RunTo(359);
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Big), 1);
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Small), 3);
    Frame();
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Big), 0);
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Small), 0);
}

TEST_F(Boss1Parts, SoakingTheHeadTakesTheWholeChain)
{
    // Static so that the two hooks can reach it without a capture, and cleared because it outlives
    // the test.
    static std::vector<std::string> soaked;
    soaked.clear();
    Modules.awardSoakScore.fn = [](GameObject&, uint32_t score) { soaked.push_back("score " + std::to_string(score)); };
    Modules.addToSoakMeter.fn = [](int32_t energy) { soaked.push_back("meter " + std::to_string(energy)); };
    GameObject* head = Spawn(ObjType::Boss1_Homingshot_Big, 500, 300, 0);
    RunTo(5);
    ASSERT_EQ(CountType(ObjType::Boss1_Homingshot_Small), 3);
    EXPECT_TRUE(ObjectTypeTable[ObjType::Boss1_Homingshot_Big].soak(*head));
    // The head's energy and score are credited once; the three segments vanish without adding
    // anything.
    EXPECT_EQ(soaked, (Lines{"score 5", "meter 5"}));
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Big), 0);
    EXPECT_EQ(CountType(ObjType::Boss1_Homingshot_Small), 0);
}

TEST_F(Boss1Parts, AHomingShotTouchingTheShipHitsIt)
{
    Spawn(ObjType::Boss1_Homingshot_Big, 500, 300, 1);
    // The ship's lower right corner overlaps the shot's upper left one by a few pixels, which is
    // enough for one hit in the single frame.
    PlaceShip(470, 270);
    Frame();
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
}

// The head first steers in its eighth homing event (frame 9 with the
// defaults): straight left when level with the ship, else up-left or
// down-left by the eighth the ship lies in.
TEST_F(Boss1Parts, TheHeadSteersTowardTheShipAfterItsStraightRounds)
{
    struct Case {
        int32_t dx, dy; // the ship's centre from the head's centre at frame 9
        int direction;
    };
    // Each direction owns the eighth centred on it, 22.5 degrees to either side. 100 down over 300
    // across is about 18 degrees and still counts as straight left; 300 over 300 is 45 and turns
    // diagonal.
    const Case cases[] = {
        {-300, 0, 256}, {-300, 23, 256}, {-300, -23, 256}, {-300, -300, 192}, {-300, 300, 320}, {-300, 100, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        Restart();
        GameObject* head = Spawn(ObjType::Boss1_Homingshot_Big, 500, 100, 0); // down-left
        // Nine frames at 2 px make 18 px left and down, and 25 is half the shot's size: 507,143.
        // PlaceShip() takes a corner, hence the 16 taken off below.
        const int32_t cx = 500 - 18 + 25, cy = 100 + 18 + 25;                 // its centre at frame 9
        PlaceShip(cx + c.dx - 16, cy + c.dy - 16);
        RunTo(8);
        // Until its eighth event the head keeps its starting direction, wherever the ship is.
        EXPECT_EQ(WorkB<Boss1HomingshotWork>(*head).direction, 320);
        Frame();
        EXPECT_EQ(WorkB<Boss1HomingshotWork>(*head).direction, c.direction);
    }
}

TEST_F(Boss1Parts, TheChainTakesTheHeadsNewDirectionOneEventLater)
{
    GameObject* head = Spawn(ObjType::Boss1_Homingshot_Big, 500, 100, 0);
    PlaceShip(500 - 18 + 25 - 300 - 16, 100 + 18 + 25 - 16); // level with the head at frame 9
    RunTo(9);
    GameObject* first = Resolve(head->parts[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*head).direction, 256);
    // The segment is updated after the head, yet does not see the turn in the same frame. A turn
    // moves down the chain by one link per homing event: the first segment has it in frame 11,
    // while the second still flies the old way.
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*first).direction, 320);
    RunTo(10); // no event in frame 10
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*first).direction, 320);
    Frame();
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*first).direction, 256);
    EXPECT_EQ(WorkB<Boss1HomingshotWork>(*Resolve(first->parts[0])).direction, 320);
}

// ---- the homing lasers --------------------------------------------------------------------

// Two salvos of three: each aims at the ship from its muzzle once and keeps
// that aim for its three lasers.
TEST_F(Boss1Parts, HomingLaserSalvosAimOncePerSalvo)
{
    // Shifts the muzzles to 146 + 197 = 343. The vertical shift is mirrored: 3 down for the upper
    // muzzle to 61, 3 up for the lower to 418.
    Boss1TaktikHominglaser.dx = 5;
    Boss1TaktikHominglaser.dy = 3;
    SpawnBoss();
    Watch({ObjType::Laser_Aufladung});
    // Enters the repeating last sequence at its second place, the homing laser, so the test need
    // not play through the fight and the pre-move.
    W().sequence = 4;
    W().position = 1;
    EXPECT_EQ(Boss1_SelectAttack(*core_, -1), 6);
    // Aims use 256 units to a turn, so left is 128 and straight up is 64.
    PlaceShip(100 - 16, 61 - 16); // level with the upper muzzle (343, 61), left of it
    RunTo(60);
    // Moved between the first and second laser of a salvo: those of frames 73 and 94 still fly at
    // 128. The move at frame 170 does the same to the second salvo, which keeps its 64.
    PlaceShip(343 - 16, 358 - 16); // straight above the lower muzzle (343, 418)
    RunTo(170);
    PlaceShip(100 - 16, 418 - 16);
    RunTo(280);
    EXPECT_EQ(spawns_, (Lines{"52:6:p8,128:343,61", "73:6:p8,128:343,61", "94:6:p8,128:343,61", "166:6:p8,64:343,418",
                              "187:6:p8,64:343,418", "208:6:p8,64:343,418"}));
    // The attack follows itself after 280 frames. The state number stays 6, so Frame() notices the
    // new round by the step falling back.
    EXPECT_EQ(states_, (States{{280, 6}}));
    for (GameObject* o = Objects.head; o; o = o->next) {
        if (o->type == ObjType::Laser_Aufladung) {
            EXPECT_EQ(o->depthLayer, 4);
        }
    }
}

} // namespace
} // namespace boss1_test
