// The ship: set-up, fly-in, steering, clamps, tilt, the guns, walls, hits
// and the explosion.
#include "player_fixture.h"

#include "math/random.h"

using player_test::Count;
using player_test::ShotRows;

namespace {

// Positions, speeds and the fine scroll are in units of 1/512 px: * 512 converts pixels to units
// and >> 9 converts back. A speed of 2420 is therefore about 4.7 px a step.
constexpr int32_t kScroll = 1000;
constexpr int32_t kShipX = (kScroll + 120) * 512; // a start at 1000 places the ship at 1120 px
constexpr int32_t kShipY = 224 * 512;             // (480 - 32) / 2

} // namespace

// A start of 0 places the ship 64 px left of the level for the fly-in; the other starts give start
// + 120. On level 0 the height depends on the start too: 40 still gives y 140, while 41 gives the
// usual 224, so this pair pins the boundary.
TEST_F(PlayerTest, InitPlacesTheShipByStartAndLevel)
{
    struct Case {
        uint8_t level;
        int32_t start;
        int32_t x, y;
    } cases[] = {
        {2, 0, -64, 224}, {0, 0, -64, 140}, {0, 40, 160, 140}, {0, 41, 161, 224}, {2, 1000, 1120, 224},
    };
    for (const Case& c : cases) {
        LevelIndex = c.level;
        // The scroll gets the same start that InitPlayer receives, because scrollHistory is
        // expected to hold that value below.
        ActiveLevel.scrollXFine = c.start * 512;
        InitPlayer(c.start);
        EXPECT_EQ(Ship.x, c.x * 512) << int(c.level) << "/" << c.start;
        EXPECT_EQ(Ship.y, c.y * 512) << int(c.level) << "/" << c.start;
        EXPECT_EQ(Ship.flyingIn, 1);
        EXPECT_EQ(Ship.frameOffset, 15);
        EXPECT_EQ(Ship.box.x, 21);
        EXPECT_EQ(Ship.box.h, 15);
        EXPECT_EQ(Ship.soakMeter, 10000);
        EXPECT_EQ(Ship.chargeSoundSlot, -1);
        EXPECT_EQ(Ship.hudFade, 0xFF00);
        EXPECT_EQ(Ship.wallBlinkSpeed, 32);
        // The histories hold the start, not a previous life.
        EXPECT_EQ(Ship.xHistory[0], c.x * 512);
        // Index 29 here and 59 below lie deep in the histories, so a set-up that filled just the
        // first entries would fail.
        EXPECT_EQ(Ship.yHistory[29], c.y * 512);
        EXPECT_EQ(Ship.scrollHistory[59], c.start * 512);
        // The charge effect sits 50 px ahead of the ship.
        EXPECT_EQ(Ship.charge.centreX, c.x + 50);
        EXPECT_EQ(Ship.charge.centreY, c.y);
        EXPECT_EQ(Ship.charge.colourA, 0xFFC0FFFFu);
    }
}

// InitPlayer also runs on a restart, so what the player has earned must survive it while the state
// of the last life is cleared. Each field gets a non-zero value first; otherwise a kept field and
// a cleared one would look the same.
TEST_F(PlayerTest, InitKeepsScoreLivesAndWeapons)
{
    SetScoreDigitsValue(Ship.score, 4711);
    Ship.lives = 7;
    Ship.continues = 2;
    Ship.podLevel = 2;
    Ship.secondaryWeapon = 1;
    Ship.killChain.active = 1;
    Ship.dyingCounter = 99;
    InitPlayer(0);
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 4711);
    EXPECT_EQ(Ship.lives, 7);
    EXPECT_EQ(Ship.continues, 2);
    EXPECT_EQ(Ship.podLevel, 2);
    EXPECT_EQ(Ship.secondaryWeapon, 1);
    EXPECT_EQ(Ship.killChain.active, 0);
    EXPECT_EQ(Ship.dyingCounter, 0);
}

TEST_F(PlayerTest, FlyInApproachesAndEndsPastOneHundredEighteenPixels)
{
    InitPlayer(0);
    std::vector<int32_t> xs;
    int steps = 0;
    // The limit of 400 keeps a ship that never arrives from hanging the run; the assertion after
    // the loop then reports it.
    while (Ship.flyingIn && steps < 400) {
        Step(0);
        xs.push_back(Ship.x);
        ++steps;
    }
    ASSERT_FALSE(Ship.flyingIn);
    // The approach never passes the maximum speed and stops past 118 px.
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_LE(xs[i] - xs[i - 1], 2100);
        EXPECT_GE(xs[i] - xs[i - 1], 0);
    }
    // The fly-in ends in the first step that brings the ship beyond 118 whole pixels. The final
    // 60934 units are 119 px and 6 units, and the position one step earlier must still read 118 or
    // less.
    EXPECT_GT((Ship.x >> 9), 118);
    EXPECT_LE((xs[xs.size() - 2] >> 9), 118);
    // Exact values pin the whole speed curve: 86 steps from -32768 to 60934 units, on average
    // about 1090 a step against the limit of 2100.
    EXPECT_EQ(steps, 86);
    EXPECT_EQ(Ship.x, 60934);
}

TEST_F(PlayerTest, RestartAtACheckpointHasNoFlyInMotion)
{
    // The fine and the whole-pixel scroll are two separate fields and must agree. With the scroll
    // at 880 the ship starts 120 px into the view, already past the 118 px mark, so the first step
    // ends the fly-in without moving it.
    ActiveLevel.scrollXFine = 880 * 512;
    ActiveLevel.scrollX = 880;
    InitPlayer(880); // the ship at the checkpoint, 1000 px
    Step(0);
    EXPECT_FALSE(Ship.flyingIn);
    EXPECT_EQ(Ship.x >> 9, 1000);
}

// A diagonal uses 1711 on each axis, which is 2420 divided by the square root of 2, so the ship
// covers the same distance in every direction. With opposite keys held, right beats left and down
// beats up, and the result is a full straight step, not a standstill.
TEST_F(PlayerTest, SteeringMovesByTheSpeedAndTheDiagonalFactor)
{
    struct Case {
        uint32_t held;
        int32_t dx, dy;
    } cases[] = {
        {ButtonRight | ButtonDown, 1711, 1711},
        {ButtonRight, 2420, 0},
        {ButtonLeft | ButtonUp, -1711, -1711},
        {ButtonUp, 0, -2420},
        {ButtonLeft | ButtonRight, 2420, 0},
        {ButtonUp | ButtonDown, 0, 2420},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh start, since the checks measure the distance from kShipX and
        // kShipY after exactly one step.
        StartAt(kScroll);
        Step(c.held);
        EXPECT_EQ(Ship.x - kShipX, c.dx) << c.held;
        EXPECT_EQ(Ship.y - kShipY, c.dy) << c.held;
        EXPECT_EQ(Ship.dx, c.dx);
        EXPECT_EQ(Ship.dy, c.dy);
    }
}

TEST_F(PlayerTest, TheViewClampsTheShip)
{
    StartAt(kScroll);
    // The step counts are generous. At 1711 units a step the left edge, 120 px away, takes 36
    // steps and the top, 224 px away, takes 68. The way back to the right and bottom limits takes
    // 173 and 135 of the 300.
    Steps(100, ButtonLeft | ButtonUp);
    EXPECT_EQ(Ship.x, kScroll * 512);
    EXPECT_EQ(Ship.y, 0);
    Steps(300, ButtonRight | ButtonDown);
    EXPECT_EQ(Ship.x, (kScroll + 576) * 512);
    EXPECT_EQ(Ship.y, (480 - 32) * 512);
    // The scroll carries the ship along.
    Step(0, 1408);
    // 1408 units are 2.75 px, but the whole-pixel scroll advances by 2. The ship at the right
    // limit is clamped against that whole value, so it ends on a full pixel and the remaining 0.75
    // px does not show in its position.
    EXPECT_EQ(ActiveLevel.scrollX, kScroll + 2);
    EXPECT_EQ(Ship.x, (kScroll + 2 + 576) * 512);
}

TEST_F(PlayerTest, TiltClimbsToTwentyNineAndLevelsBackToFifteen)
{
    StartAt(kScroll);
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
        Step(ButtonUp);
        frames.push_back(Ship.frameOffset);
    }
    for (int i = 0; i < 4; ++i) {
        Step(0);
        frames.push_back(Ship.frameOffset);
    }
    for (int i = 0; i < 4; ++i) {
        Step(ButtonDown);
        frames.push_back(Ship.frameOffset);
    }
    // Frame 15 is level flight. The first step after a change of keys moves the tilt by 4 frames
    // and the following ones by 5: 15, 19, 24, 29 upwards and the same on the way back. The last
    // step down would pass 0 from frame 1 and is held at 0.
    EXPECT_EQ(frames, (std::vector<int>{19, 24, 29, 25, 20, 15, 15, 11, 6, 1, 0}));
}

TEST_F(PlayerTest, APressDuringTheShotLockFiresOnceWhenItRunsOut)
{
    StartAt(kScroll);
    std::vector<int> fired;
    // Press at 0, tap twice during the lock (3 and 5).
    const uint32_t script[] = {ButtonA, 0, 0, ButtonA, 0, ButtonA, 0, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t < 13; ++t) {
        // Clearing the trace in each step makes the count below belong to step t alone.
        trace_.clear();
        Step(script[t]);
        if (Count(trace_, "SpawnPlayerShot(1,") == 1) {
            fired.push_back(t);
        }
    }
    // The lock of the first shot runs out at step 10. Both taps fall inside it, yet they leave a
    // single queued shot, so the queue is a flag and not a counter; firing clears it again.
    EXPECT_EQ(fired, (std::vector<int>{0, 10}));
    EXPECT_EQ(Ship.shotQueued, 0);
}

// The press step itself does not count towards the charge, hence 1 + held steps. After 60 held
// steps the release fires the beam, after 59 it does not. Either way the press has fired one
// normal shot, and the release sets the counter back to 0.
TEST_F(PlayerTest, ReleasingOneStepBeforeFullChargeGivesNoBeam)
{
    for (int held : {59, 60}) {
        StartAt(kScroll);
        // Shots of the previous round would otherwise stay in the pool and take part in this one.
        Modules.resetShotPool();
        trace_.clear();
        Steps(1 + held, ButtonA); // the press, then held steps
        Step(0);
        EXPECT_EQ(Count(trace_, "SpawnPlayerShot(1,1170,250,"), 1) << held;
        EXPECT_EQ(Count(trace_, "SpawnPlayerShot(3,1173,237,0,0)"), held == 60 ? 1 : 0) << held;
        EXPECT_EQ(Ship.chargeCounter, 0);
    }
}

TEST_F(PlayerTest, AFullChargeReleasesABeamHeadWithThreeSegments)
{
    StartAt(kScroll);
    Steps(61, ButtonA);
    EXPECT_EQ(Ship.chargeCounter, 60);
    Step(0);
    // The shot of the press has left the view; the beam and its segments.
    ASSERT_EQ(ShotRows(), (std::vector<int>{3, 4, 4, 4}));
    PlayerShot* head = Shots.head;
    EXPECT_EQ(head->x, 1173 * 512);
    EXPECT_EQ(head->depthOffset, 32);
    // The head carries two strengths: 400 for a target that stops the beam, and 100 for one it
    // flies through. The segments have 0 for both, so the damage comes from the head alone.
    EXPECT_EQ(head->strength, 400);
    EXPECT_EQ(head->passStrength, 100);
    const uint32_t alpha[3] = {0xB0FFFFFFu, 0x80FFFFFFu, 0x50FFFFFFu};
    const int8_t depth[3] = {16, 0, -16};
    PlayerShot* s = head->next;
    for (int k = 0; k < 3; ++k, s = s->next) {
        EXPECT_EQ(s->colourA, alpha[k]);
        EXPECT_EQ(s->depthOffset, depth[k]);
        EXPECT_EQ(s->work[0], k + 1); // delay
        EXPECT_EQ(s->work[1], k + 1); // segment number
        EXPECT_EQ(s->strength, 0);
        EXPECT_EQ(s->passStrength, 0);
        // Head and segments refer to each other by slot number in the pool. KillBeamChain depends
        // on these entries to find the segments, so both directions must be filled when the beam
        // is fired.
        EXPECT_EQ(s->link, ShotSlotOf(Shots, *head));
        EXPECT_EQ(head->segments[k], ShotSlotOf(Shots, *s));
    }
}

// With the pod attached at level 2, one press gives three hypershots, two steps apart, in place of
// the normal shot, and a full charge gives the hyperbeam. The fourth spawn argument is the weapon
// level counted from 0, so podLevel 2 shows up as 1.
TEST_F(PlayerTest, HypershotBurstAndHyperbeamWithThePodAtLevelTwo)
{
    StartAt(kScroll);
    Ship.podLevel = 2;
    Ship.mainWeapon = 0;
    PodRecord.state = PodAttachedFront;
    std::vector<int> at;
    for (int t = 0; t < 8; ++t) {
        trace_.clear();
        // The key is down in step 0 only; the shots of steps 2 and 4 come from the burst that this
        // press started.
        Step(t == 0 ? ButtonA : 0);
        if (Count(trace_, "SpawnPlayerShot(2,1170,234,1,0)") == 1) {
            at.push_back(t);
        }
        EXPECT_EQ(Count(trace_, "SpawnPlayerShot(1,"), 0);
    }
    EXPECT_EQ(at, (std::vector<int>{0, 2, 4}));
    trace_.clear();
    Steps(61, ButtonA);
    Step(0);
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(5,1120,158,1,0)"), 1);
    // Without a pod: one normal shot and a plain beam.
    PodRecord.state = PodNone;
    Ship.podLevel = 0;
    trace_.clear();
    Steps(61, ButtonA);
    Step(0);
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(1,"), 1);
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(2,"), 0);
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(3,1173,237,0,0)"), 1);
}

// Each start entry launches one pair, rows 21 and 22. Level 1 uses entry 0, level 2 entries 1 and
// 2, level 3 entries 3 to 5, and each entry starts 2 px further ahead than the one before: 1154 +
// 2 * 5 = 1164 for the last.
TEST_F(PlayerTest, RocketsUseTheStartEntriesOfTheirLevel)
{
    struct Case {
        uint8_t level;
        std::vector<std::string> spawns;
    } cases[] = {
        {1, {"SpawnPlayerShot(21,1154,228,0,0)", "SpawnPlayerShot(22,1154,232,0,0)"}},
        {2,
         {"SpawnPlayerShot(21,1156,228,1,1)", "SpawnPlayerShot(22,1156,232,1,1)", "SpawnPlayerShot(21,1158,228,1,2)",
          "SpawnPlayerShot(22,1158,232,1,2)"}},
        {3,
         {"SpawnPlayerShot(21,1160,228,2,3)", "SpawnPlayerShot(22,1160,232,2,3)", "SpawnPlayerShot(21,1162,228,2,4)",
          "SpawnPlayerShot(22,1162,232,2,4)", "SpawnPlayerShot(21,1164,228,2,5)", "SpawnPlayerShot(22,1164,232,2,5)"}},
    };
    for (const Case& c : cases) {
        StartAt(kScroll);
        Modules.resetShotPool();
        Ship.secondaryWeapon = 0;
        Ship.secondaryLevel = c.level;
        trace_.clear();
        Step(ButtonA);
        // The prefix matches rows 21 and 22 but leaves out the normal shot, row 1, which the same
        // press fires.
        std::vector<std::string> rockets = Trace("SpawnPlayerShot(2");
        EXPECT_EQ(rockets, c.spawns) << int(c.level);
        EXPECT_EQ(Ship.rocketLock, 44); // 45, counted down once in the same step
    }
}

// One press drops the three pairs together. From pair to pair the start moves 16 px ahead and 8 px
// further out, up for row 23 and down for row 24; the last argument is the number of the pair.
TEST_F(PlayerTest, BombsFireThreePairs)
{
    StartAt(kScroll);
    Ship.secondaryWeapon = 1;
    Ship.secondaryLevel = 1;
    Step(ButtonA);
    EXPECT_EQ(Trace("SpawnPlayerShot(2"),
              (std::vector<std::string>{"SpawnPlayerShot(23,1128,205,0,0)", "SpawnPlayerShot(24,1128,240,0,0)",
                                        "SpawnPlayerShot(23,1144,197,0,1)", "SpawnPlayerShot(24,1144,248,0,1)",
                                        "SpawnPlayerShot(23,1160,189,0,2)", "SpawnPlayerShot(24,1160,256,0,2)"}));
    EXPECT_EQ(Ship.bombLock, 24);
}

// A volley is fired whole or not at all. The pool has 512 slots and level 3 needs six: 505 shots
// plus the normal one leave six free, so all three pairs go. With 506 just five are left, no
// rocket starts and the lock stays at 0.
TEST_F(PlayerTest, RocketsNeedRoomForTheWholeVolley)
{
    for (int prefill : {505, 506}) {
        StartAt(kScroll);
        Modules.resetShotPool();
        for (int i = 0; i < prefill; ++i) {
            FireShot(kRowSchuss, 1200, 100);
        }
        Ship.secondaryLevel = 3;
        trace_.clear();
        Step(ButtonA);
        // The normal shot comes first and takes one slot.
        EXPECT_EQ(Count(trace_, "SpawnPlayerShot(21,"), prefill == 505 ? 3 : 0) << prefill;
        EXPECT_EQ(Ship.rocketLock, prefill == 505 ? 44 : 0) << prefill;
    }
}

// A wall is felt through the ship's box enlarged by 4 px on each side, before the box itself
// overlaps it. Here the box starts at row 62, clear of the ceiling that ends at 59, but the
// enlarged one starts at 58. The count must reach 25 without a gap.
TEST_F(PlayerTest, TwentyFiveStepsAtAWallKillTheShipAndOneFreeStepResetsTheCount)
{
    ColMapSetRect(ActiveLevel, 1000, 0, 400, 60); // a ceiling: y 0..59
    StartAt(kScroll);
    Ship.y = 40 * 512; // box 62..76, enlarged 58..80: touching
    Steps(24, 0);
    EXPECT_EQ(Ship.wallContact, 24);
    EXPECT_EQ(Ship.dyingCounter, 0);
    EXPECT_NE(Ship.wallBlinkPhase, 0);
    EXPECT_NE(Ship.colourB, 0u);
    // One step away from the wall clears the count completely, so the ship then survives another
    // 24 steps of contact.
    Ship.y = 200 * 512;
    Step(0);
    EXPECT_EQ(Ship.wallContact, 0);
    Ship.y = 40 * 512;
    Steps(24, 0);
    EXPECT_EQ(Ship.dyingCounter, 0);
    trace_.clear();
    // This is contact step 25. The ship dies through HitPlayer, with the explosion sound at 1152,
    // 32 px right of its x.
    Step(0);
    EXPECT_EQ(Ship.dyingCounter, 1);
    EXPECT_EQ(Trace("HitPlayer"), (std::vector<std::string>{"HitPlayer"}));
    EXPECT_EQ(Count(trace_, "PlaySfx(3,1152,255)"), 1);
}

// The return value tells whether the hit counted, which is not the same as dying: an invincible
// ship returns true but keeps its charge, its burst and its soaking. A hit that kills clears those
// three and sets dyingCounter to 1.
TEST_F(PlayerTest, HitPlayerCountsOnlyWhenTheShipIsVulnerable)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing and change globals
        // only.
        void (*set)();
        bool counts;
        bool dies;
    } cases[] = {
        {"vulnerable", [] {}, true, true},
        {"flying in", [] { Ship.flyingIn = 1; }, false, false},
        {"dying", [] { Ship.dyingCounter = 5; }, false, false},
        {"stage clear", [] { StageEndState = 1; }, false, false},
        {"boss defeated", [] { BossDefeated = 1; }, false, false},
        {"invincible", [] { DebugTweak.invincible = 1; }, true, false},
    };
    for (const Case& c : cases) {
        StartAt(kScroll);
        // These globals still hold what the previous case set, so they are cleared before the case
        // applies its own condition.
        StageEndState = 0;
        BossDefeated = 0;
        DebugTweak.invincible = 0;
        Ship.hypershotLeft = 3;
        Ship.chargeCounter = 30;
        Ship.soaking = 1;
        c.set();
        // Read after set(), so that the ship already dying at 5 is compared with 5 and not with
        // the value of a fresh start.
        const uint8_t dyingBefore = Ship.dyingCounter;
        EXPECT_EQ(HitPlayer(), c.counts) << c.what;
        EXPECT_EQ(Ship.dyingCounter, c.dies ? 1 : dyingBefore) << c.what;
        EXPECT_EQ(Ship.hypershotLeft, c.dies ? 0 : 3) << c.what;
        EXPECT_EQ(Ship.chargeCounter, c.dies ? 0 : 30) << c.what;
        EXPECT_EQ(Ship.soaking, c.dies ? 0 : 1) << c.what;
    }
}

TEST_F(PlayerTest, TheExplosionPlacesSpacedBlastsAndRunsToTheWait)
{
    StartAt(kScroll);
    // The blast positions are random. Restarting the generators from their seed makes the first
    // one computable below.
    ResetRandomGenerators();
    ASSERT_TRUE(HitPlayer());
    trace_.clear();
    int steps = 0;
    int firstBlastStep = -1;
    while (Ship.dyingCounter < 140 && steps < 200) {
        const int before = Count(trace_, "SpawnBlast(");
        Step(ButtonRight); // no control while dying
        ++steps;
        if (firstBlastStep < 0 && Count(trace_, "SpawnBlast(") > before) {
            firstBlastStep = steps;
        }
    }
    // HitPlayer leaves the counter at 1 and each step adds one, so 140 is reached after 139 steps.
    EXPECT_EQ(steps, 139);
    EXPECT_EQ(Ship.x, kShipX);
    EXPECT_EQ(firstBlastStep, 5);
    const std::vector<std::string> blasts = Trace("SpawnBlast(");
    EXPECT_EQ(blasts.size(), 10u);
    // The first blast: two draws of generator A, size 0 on the ship's layer.
    const uint32_t r1 = kRandomSeed * 273u + 341u;
    const uint32_t r2 = r1 * 273u + 341u;
    char first[64];
    std::snprintf(first, sizeof first, "SpawnBlast(%d,%d,5,0)", 1120 + int(r2 % 64) - 30, 224 + 8 + int(r1 % 16) - 30);
    EXPECT_EQ(blasts[0], first);
    // Hidden after the last step of blasts and flicker.
    EXPECT_EQ(Ship.colourA, 0u);
}

// Removal moves the last entry into the gap, so the order of the pushers is not kept: taking a out
// of {a, b} leaves b at index 0. An object that is not in the list changes nothing.
TEST_F(PlayerTest, RemovePusherReplacesByTheLastAndIgnoresStrangers)
{
    GameObject* a = AllocObject();
    GameObject* b = AllocObject();
    GameObject* c = AllocObject();
    a->type = b->type = c->type = 1;
    Ship.pushers[0] = RefOf(*a);
    Ship.pushers[1] = RefOf(*b);
    Ship.pusherCount = 2;
    RemovePusher(*c);
    EXPECT_EQ(Ship.pusherCount, 2);
    RemovePusher(*a);
    EXPECT_EQ(Ship.pusherCount, 1);
    EXPECT_EQ(Ship.pushers[0], RefOf(*b));
}

// The depth is the layer, 6, shifted up by 12 bits plus a running value that grows by 8 per shot.
// AssignShotDepths returns the next free value, here 40 + 2 * 8 = 56, and it has to be handed to
// AssignPlayerDepths so that ship and charge are numbered after the shots.
TEST_F(PlayerTest, DepthsFollowTheShotsAndPutTheChargeInFrontOfTheShip)
{
    StartAt(kScroll);
    FireShot(kRowSchuss, 1200, 100);
    FireShot(kRowSchuss, 1300, 100);
    const int32_t v = AssignShotDepths(40);
    EXPECT_EQ(v, 56);
    EXPECT_EQ(Shots.head->depth, (6 << 12) + 40);
    EXPECT_EQ(Shots.tail->depth, (6 << 12) + 48);
    AssignPlayerDepths(v);
    EXPECT_EQ(Ship.depth, (6 << 12) + 56);
    EXPECT_EQ(Ship.charge.depth, (6 << 12) + 64);
    EXPECT_EQ(PodRecord.charge1.depth, (6 << 12) + 88);
    EXPECT_EQ(PodRecord.charge2.depth, (6 << 12) + 104);
}

// Where the pod is decides the side it docks at, not its state: one following in front still docks
// at the back when it is found there. The state decides whether it may dock at all, as the last
// two cases show by repeating positions that dock in the first two.
TEST_F(PlayerTest, TheReturningPodDocksWhereItsPointMeetsAnArea)
{
    struct Case {
        uint8_t state;
        int32_t podX, podY;
        std::vector<std::string> calls;
    } cases[] = {
        {PodFollowFront, 1090, 180, {"AttachPod(back)"}},
        {PodReturnLeft, 1165, 180, {"AttachPod(front)"}},
        {PodFollowBack, 1165, 230, {}}, // too low
        {PodFollowBack, 1130, 180, {}}, // between the areas
        {PodFiredAway, 1090, 180, {}},  // not coming back
        {PodAttachedFront, 1165, 180, {}},
    };
    for (const Case& c : cases) {
        StartAt(kScroll);
        PodRecord.state = c.state;
        PodRecord.x = c.podX * 512;
        PodRecord.y = c.podY * 512;
        PodRecord.width = 64;
        PodRecord.height = 120;
        trace_.clear();
        Step(0);
        EXPECT_EQ(Trace("AttachPod("), c.calls) << int(c.state) << " " << c.podX << "," << c.podY;
    }
}

TEST_F(PlayerTest, TheFireKeyCommandsThePodAndADetachedPodFiresToo)
{
    StartAt(kScroll);
    PodRecord.state = PodAttachedBack;
    trace_.clear();
    Step(ButtonS);
    EXPECT_EQ(Trace("FirePod"), (std::vector<std::string>{"FirePod"}));
    PodRecord.state = PodReturnRight;
    // The key has to be released for a step, because the next command needs a new press.
    Step(0);
    trace_.clear();
    Step(ButtonS);
    EXPECT_EQ(Trace("StopPodRecall"), (std::vector<std::string>{"StopPodRecall"}));
    // Detached and in play: one normal shot from the pod as well.
    PodRecord.state = PodFiredAway;
    PodRecord.x = 1300 * 512;
    PodRecord.y = 100 * 512;
    PodRecord.outOfPlay = 0;
    trace_.clear();
    Step(ButtonA);
    // The ship's shot comes first, then the pod's, which starts 24 px right of and 33 px below the
    // pod's position.
    EXPECT_EQ(Trace("SpawnPlayerShot(1,"),
              (std::vector<std::string>{"SpawnPlayerShot(1,1170,250,0,0)", "SpawnPlayerShot(1,1324,133,0,0)"}));
}
