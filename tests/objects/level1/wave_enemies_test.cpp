// Level 1's small enemies in the headless world: Glada, Boga and its shot,
// Cannon and Flyer, with the level-6 twins of the first three.
#include "object_world.h"

#include <set>

#include "collision/collision.h"
#include "common/common_objects.h"
#include "level1/level1.h"
#include "kit/work_fields.h"
#include "math/angles.h"
#include "level1/wave_enemies_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "objects/work_area.h"

using world::ObjectWorld;

namespace {

// Loads the sprite groups before each test spawns anything. Boga and its shot have no bank of
// their own here: their groups sit in Glada's, behind its 30 frames. Most tests set the tweaks and
// the ship first, spawn, step, then read the work area, the object list or the recorded calls.
class WaveEnemiesTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        Banks();
    }
    void Banks()
    {
        BankFor(ObjType::Glada, {{"glada", 30, 40, 40}, {"boga", 30, 48, 48}, {"schuss", 8, 38, 38}});
        BankFor(ObjType::Cannon, {{"egghead", 45, 58, 50}});
        BankFor(ObjType::Flyer, {{"flyer", 120, 72, 72}});
    }
    // Every object of the type that was not there before, in list order.
    std::vector<GameObject*> NewOfType(int type, std::set<GameObject*>& seen)
    {
        // The caller keeps the set from one call to the next, and it holds addresses. An object is
        // reported at its first sighting only, and one created at an address already in the set
        // would not be reported.
        std::vector<GameObject*> v;
        for (GameObject* o = Objects.head; o; o = o->next) {
            // The type is tested first, so objects of other types never enter the set.
            if (o->type == type && seen.insert(o).second) {
                v.push_back(o);
            }
        }
        return v;
    }
};

// ---- Glada ----------------------------------------------------------------------------------

TEST_F(WaveEnemiesTest, GladaP3BitsChooseFiringAndScoreAndOddP1StartsHalfAWaveLater)
{
    // Set before the spawn, because the kill score is checked right after it. The two values
    // differ to show which one was chosen.
    GladaTweak.score = 11;
    GladaTweak.early_score = 77;
    struct Case {
        uint8_t p1, p3;
        uint32_t score;
        uint16_t phase;
        int bullets; // after 60 steps
    };
    // Bit 0 of p3 turns firing off and bit 1 selects the early score; the last case sets both. An
    // odd p1 adds 8192 to the phase: at 32 units per angle step that is 256 of 512 steps, half a
    // wave.
    const Case cases[] = {
        {0, 0, 11, 0, 1},    {1, 0, 11, 8192, 1}, {0, 1, 11, 0, 0}, // never fires
        {0, 2, 77, 0, 1},                                           // pays the early score
        {3, 3, 77, 8192, 0},
    };
    for (const Case& c : cases) {
        // Takes away the last case's Glada and bullets, so the bullet counts start from zero.
        ResetObjects(Objects);
        GameObject* g = Spawn(ObjType::Glada, 400, 200, c.p1, 0, c.p3);
        EXPECT_EQ(KillScores[SlotOf(*g)], c.score);
        EXPECT_EQ(WorkB<GladaWork>(*g).phase, c.phase);
        EXPECT_EQ(WorkB<GladaWork>(*g).shootCountdown, 60);
        EXPECT_EQ(g->box.y, 11);
        EXPECT_EQ(g->box.h, 18);
        // The countdown of 60 runs out in the 60th step, so 59 steps must still show no bullet.
        Step(59);
        EXPECT_EQ(CountType(ObjType::Bullet), 0);
        Step();
        EXPECT_EQ(CountType(ObjType::Bullet), c.bullets) << int(c.p1) << "/" << int(c.p3);
        // One that fires has just reloaded. For one that does not, 60 would also fit a countdown
        // that never moved.
        EXPECT_EQ(WorkB<GladaWork>(*g).shootCountdown, 60);
    }
}

TEST_F(WaveEnemiesTest, GladaWavesWithItsPhaseAndShowsTheFrameOfIt)
{
    GameObject* g = Spawn(ObjType::Glada, 400, 200);
    Step();
    // Phase step 0: no vertical move, then the phase advances by 384; 0.5 px left.
    EXPECT_EQ(g->y, 200 << 9);
    // Positions carry 9 fractional bits, 512 to the pixel, so 256 is the half pixel.
    EXPECT_EQ(g->x, (400 << 9) - 256);
    EXPECT_EQ(WorkB<GladaWork>(*g).phase, 384);
    EXPECT_EQ(g->frameOffset, 29);
    Step();
    // Step 12 of the wave: dy = -(sin(12) x 1820 >> 9).
    EXPECT_EQ(g->y, (200 << 9) - ((Sine(12) * 1820) >> 9));
    // The second step uses the phase left by the first, 384 / 32 = 12. The frame is 29 - (348 >>
    // 8) = 28.
    EXPECT_EQ(g->frameOffset, 29 - ((12 * 29) >> 8));
}

TEST_F(WaveEnemiesTest, GladaWaveHeightBeyondTheTenRowsTakesTheLast)
{
    // Gives the last row a height of its own. Wave heights 9 and 200 must then move alike, while
    // row 0 moves differently.
    GladaTweak.y_speed[9] = 4000;
    GameObject* a = Spawn(ObjType::Glada, 300, 200, 0, 9);
    GameObject* b = Spawn(ObjType::Glada, 400, 200, 0, 200);
    GameObject* c = Spawn(ObjType::Glada, 500, 200, 0, 0);
    Step(10);
    EXPECT_EQ(a->y, b->y);
    EXPECT_NE(a->y, c->y);
}

TEST_F(WaveEnemiesTest, GladaLeavesOnlyAfterItWasOnScreenAndExplodesWhenBlocked)
{
    GameObject* off = Spawn(ObjType::Glada, 700, 200); // right of the view: waits
    Step(3);
    EXPECT_EQ(CountType(ObjType::Glada), 1);
    EXPECT_EQ(WorkB<GladaWork>(*off).beenOnScreen, 0);
    ResetObjects(Objects);
    // A wall 20 cells high across the spawn point, so the Glada is blocked in its very first step.
    DrawMap(380, 180,
            {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    Spawn(ObjType::Glada, 384, 200);
    Step();
    EXPECT_EQ(CountType(ObjType::Glada), 0);
    // 404 is the start x of 384 plus half the 40 px sprite. The blast below lies 18 px left of and
    // above the start, at 366 and 182.
    EXPECT_EQ(Traced("PlayExploSfx"), (std::vector<std::string>{"PlayExploSfx(404,256)"}));
    EXPECT_EQ(Traced("SpawnBlast"), (std::vector<std::string>{"SpawnBlast(366,182,5,0)"}));
}

// ---- Boga -----------------------------------------------------------------------------------

TEST_F(WaveEnemiesTest, OnlyTheLeftBogaOfARowFiresItsSalvoFromOnePlaceAlongOneAngle)
{
    PlaceShip(100, 300);
    GameObject* left = Spawn(ObjType::Boga, 400, 200);
    // In the same row and 70 px to the right, so it must stay silent; its salvo index is checked
    // at the end.
    GameObject* right = Spawn(ObjType::Boga, 470, 200);
    std::set<GameObject*> seen;
    struct Shot {
        int step;
        int32_t x, y;
        uint8_t p1;
    };
    std::vector<Shot> shots;
    int32_t aim = -1;
    for (int step = 1; step <= 90; ++step) {
        if (step == 32) {
            // The aim is taken from (x px - 1, centre y px) to the ship's centre, in this step's position.
            aim = GetAngle(((left->x - 512) >> 9) - 1, 224, 116, 316) & 511;
        }
        Step();
        for (GameObject* s : NewOfType(ObjType::Boga_Schuss, seen)) {
            shots.push_back({step, s->x, s->y, s->p1});
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    // The shots come 24 steps apart: 32, 56 and 80, all inside the 90 steps run.
    EXPECT_EQ(shots[0].step, 32);
    EXPECT_EQ(shots[1].step, 56);
    EXPECT_EQ(shots[2].step, 80);
    for (const Shot& s : shots) {
        // The same level position and angle for all three.
        EXPECT_EQ(s.x, shots[0].x);
        EXPECT_EQ(s.y, shots[0].y);
        // Half the angle fits the 8 bits of p1; the shot doubles it again, which loses the lowest
        // bit.
        EXPECT_EQ(s.p1, aim >> 1);
    }
    EXPECT_EQ(WorkB<BogaWork>(*left).salvoIndex, 3);
    EXPECT_EQ(WorkB<BogaWork>(*right).salvoIndex, 0);
}

TEST_F(WaveEnemiesTest, BogaAimOutsideItsWindowWaitsForTheNextPeriod)
{
    PlaceShip(600, 200); // behind it: angle 0
    GameObject* b = Spawn(ObjType::Boga, 400, 200);
    Step(32);
    EXPECT_EQ(CountType(ObjType::Boga_Schuss), 0);
    // A refused aim costs a whole period of 64 steps. It is not tried again in the next step, so
    // moving the ship into the window helps only 64 steps later.
    EXPECT_EQ(WorkB<BogaWork>(*b).shootCountdown, 64);
    PlaceShip(100, 200);
    Step(63);
    EXPECT_EQ(CountType(ObjType::Boga_Schuss), 0);
    Step();
    EXPECT_EQ(CountType(ObjType::Boga_Schuss), 1);
}

TEST_F(WaveEnemiesTest, BogaSalvoGoesOnAfterTheBogaLeftTheScreen)
{
    PlaceShip(0, 210);
    GameObject* b = Spawn(ObjType::Boga, 140, 200);
    Step(32);
    ASSERT_EQ(CountType(ObjType::Boga_Schuss), 1);
    ActiveLevel.scrollX = 0;
    ActiveLevel.cameraY = 400; // the Boga is out of the view now, not yet off the left edge
    // The camera row is held twice, in pixels and with 9 fractional bits, and both must agree.
    ActiveLevel.cameraYFine = 400 << 9;
    EXPECT_FALSE(IsOnScreen(*b));
    EXPECT_EQ(WorkB<BogaWork>(*b).salvoIndex, 1);
    // Each 24 steps add one shot although the Boga is out of view. After the third the salvo
    // countdown rests at 0.
    Step(24);
    EXPECT_EQ(WorkB<BogaWork>(*b).salvoIndex, 2);
    Step(24);
    EXPECT_EQ(WorkB<BogaWork>(*b).salvoIndex, 3);
    EXPECT_EQ(WorkB<BogaWork>(*b).salvoCountdown, 0);
}

TEST_F(WaveEnemiesTest, LevelSixBogaUsesItsGroupAndFiresItsOwnShot)
{
    LevelIndex = 5;
    // The level-6 Boga also finds its frames in the Glada bank of its level.
    BankFor(ObjType::Glada_L6, {{"glada", 30, 40, 40}, {"boga", 30, 48, 48}, {"schuss", 8, 38, 38}});
    BogaL6Tweak.score = 31;
    // Must be in place before the spawn; it brings the first shot forward from step 32 to step 5.
    BogaL6Tweak.shoot_period_start = 5;
    PlaceShip(100, 210);
    GameObject* b = Spawn(ObjType::Boga_L6, 400, 200);
    EXPECT_EQ(KillScores[SlotOf(*b)], 31u);
    GladaL6Tweak.score = 41;
    GameObject* g = Spawn(ObjType::Glada_L6, 300, 100);
    EXPECT_EQ(KillScores[SlotOf(*g)], 41u);
    Step(5);
    EXPECT_EQ(CountType(ObjType::Boga_Schuss_L6), 1);
    EXPECT_EQ(CountType(ObjType::Boga_Schuss), 0);
}

TEST_F(WaveEnemiesTest, BogaShotFliesAlongDoubleItsP1AndDrawsItsTrailQuads)
{
    // Set before the spawn, since the shot already carries the ship's colour when it is checked,
    // before any step.
    Ship.soakColourA = 0xFF405060;
    GameObject* s = Spawn(ObjType::Boga_Schuss, 300, 200, 128); // angle 256: left
    // Angle 256 is half of the 512-step turn, so all the speed goes into x: 3600 / 512, about 7 px
    // per step.
    EXPECT_EQ(WorkB<BogaSchussWork>(*s).dx, -3600);
    EXPECT_EQ(WorkB<BogaSchussWork>(*s).dy, 0);
    EXPECT_EQ(s->box.x, 14);
    EXPECT_EQ(s->box.w, 11);
    EXPECT_EQ(s->Energy(), 5);
    EXPECT_EQ(s->colourA, 0xFF405060u);
    Step();
    EXPECT_EQ(s->x, (300 << 9) - 3600);
    // Drops what was recorded so far, so that the last entry comes from the direct draw call
    // below.
    rec_.draws.clear();
    s->drawA(*s);
    ASSERT_FALSE(rec_.draws.empty());
    // The bullet itself: centre (x + 19, y + 19), 14 px along the flight, 13 across.
    const int32_t x = (s->x >> 9), y = (s->y >> 9);
    const std::string last =
        world::Format("Quad(798,229,29,27;%d,%d %d,%d %d,%d %d,%d;FF405060,000000)", x + 19 + 14, y + 19 + 13,
                      x + 19 - 14, y + 19 + 13, x + 19 + 14, y + 19 - 13, x + 19 - 14, y + 19 - 13);
    EXPECT_EQ(rec_.draws.back(), last);
}

TEST_F(WaveEnemiesTest, BogaShotTrailDrawsItsAfterimagesOldestFirstOneDepthStepEach)
{
    Ship.soakColourA = 0xFF405060;
    for (uint8_t& a : Ship.soakTrail) {
        a = 0x80;
    }
    // A zero alpha drops that afterimage's quad altogether, so a trail of 3 leaves only two to
    // draw.
    Ship.soakTrail[3] = 0; // the second afterimage of a trail of 3 is invisible
    GameObject* s = Spawn(ObjType::Boga_Schuss, 400, 200, 128);
    Step(4);
    rec_.draws.clear();
    rec_.z = 1000;
    s->drawA(*s);
    ASSERT_EQ(rec_.draws.size(), 3u); // two afterimages and the bullet
    EXPECT_EQ(rec_.z, 1003);
    // The oldest of the three positions before the newest: after the first step.
    const int32_t oldest = ((400 << 9) - 3600) >> 9;
    // 23 characters reach just past the first corner's x, here 392 + 33 = 425. The cut fits only
    // while that x has three digits.
    EXPECT_EQ(rec_.draws[0].substr(0, 23), world::Format("Quad(798,229,29,27;%d,", oldest + 19 + 14));
    // The afterimage takes its alpha from the trail table, 80, and keeps the ship's 405060.
    EXPECT_NE(rec_.draws[0].find(";80405060,"), std::string::npos);
}

TEST_F(WaveEnemiesTest, BogaShotWithoutSoakForceIsFatal21)
{
    BogaTweak.bullet_soak_force = 0;
    // The spawn itself goes through; the error is raised by the first step.
    Spawn(ObjType::Boga_Schuss, 300, 200, 128);
    EXPECT_FATAL(Step(), 21, 0);
}

TEST_F(WaveEnemiesTest, BogaShotSparesTheShipWhilePullIsActive)
{
    PlaceShip(280, 200);
    Spawn(ObjType::Boga_Schuss, 300, 200, 128);
    // The same shot is used for both halves: spared in the first step, it is still there to hit in
    // the second.
    Ship.pullActive = 1;
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
    Ship.pullActive = 0;
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
}

// ---- Cannon ---------------------------------------------------------------------------------

TEST_F(WaveEnemiesTest, FiringCannonLocksItsNearestRowNeighboursWithin100Px)
{
    PlaceShip(220, 40);
    // a and b stand 80 px apart and lock each other; c is 220 px from b, out of reach, and fires
    // as if alone.
    GameObject* a = Spawn(ObjType::Cannon, 100, 300, 1);
    GameObject* b = Spawn(ObjType::Cannon, 180, 300, 1);
    GameObject* c = Spawn(ObjType::Cannon, 400, 300, 1);
    int firedAt[3] = {0, 0, 0};
    GameObject* all[3] = {a, b, c};
    for (int step = 1; step <= 40; ++step) {
        Step();
        for (int i = 0; i < 3; ++i) {
            // Keeps the first firing step only, with 0 meaning not yet. The fired flag drops again
            // once a cannon has cooled.
            if (!firedAt[i] && WorkB<CannonWork>(*all[i]).fired) {
                firedAt[i] = step;
            }
        }
        if (step == 20) {
            // The locked one waits at full charge.
            EXPECT_EQ(WorkB<CannonWork>(*b).charge, 512);
            // The second mounting's frames start at 15, and full charge shows the last of its 15.
            EXPECT_EQ(b->frameOffset, 15 + 14);
        }
    }
    // 30 per step reaches 512 in the 18th; the middle one waits out 15 steps of lock.
    EXPECT_EQ(firedAt[0], 18);
    EXPECT_EQ(firedAt[1], 32);
    EXPECT_EQ(firedAt[2], 18);
}

TEST_F(WaveEnemiesTest, CannonMountingsAndTheRowBeyondThem)
{
    struct Case {
        uint8_t p1;
        int frame;
    };
    // Each mounting owns 15 of the 45 frames. A p1 beyond the third, such as 7, takes the third.
    for (const Case& c : {Case{0, 0}, Case{1, 15}, Case{2, 30}, Case{7, 30}}) {
        GameObject* o = Spawn(ObjType::Cannon, 300, 200, c.p1);
        EXPECT_EQ(o->frameOffset, c.frame) << int(c.p1);
        EXPECT_EQ(o->depthLayer, 3);
        RemoveObject(*o);
    }
}

TEST_F(WaveEnemiesTest, CannonCoolsCompletelyAfterFiring)
{
    PlaceShip(220, 40);
    GameObject* a = Spawn(ObjType::Cannon, 200, 300, 1);
    Step(18);
    ASSERT_EQ(WorkB<CannonWork>(*a).fired, 1);
    EXPECT_EQ(CountType(ObjType::Bullet), 1);
    Step(17);
    // Cooling also runs at 30 per step: 512 - 17 x 30 = 2. The next step stops at 0 instead of
    // going negative, and only then is the fired flag cleared.
    EXPECT_EQ(WorkB<CannonWork>(*a).charge, 2);
    EXPECT_EQ(WorkB<CannonWork>(*a).fired, 1);
    Step();
    EXPECT_EQ(WorkB<CannonWork>(*a).charge, 0);
    EXPECT_EQ(WorkB<CannonWork>(*a).fired, 0);
}

TEST_F(WaveEnemiesTest, DyingCannonLeavesALittleExploder)
{
    GameObject* a = Spawn(ObjType::Cannon, 200, 300, 1);
    // A counter of 1 runs out in the next step, which removes the cannon and puts the exploder in
    // its place.
    a->DeathCounter() = 1;
    Step();
    EXPECT_EQ(CountType(ObjType::Cannon), 0);
    EXPECT_EQ(CountType(ObjType::Little_exploder), 1);
    EXPECT_EQ(Traced("PlayExploSfx"), (std::vector<std::string>{"PlayExploSfx(229,256)"}));
}

// ---- Flyer ----------------------------------------------------------------------------------

TEST_F(WaveEnemiesTest, FlyerFollowersStartNextDistApartDirectlyBehindTheLeader)
{
    // p2 asks for three followers, four Flyers in all. The followers get p2 0, so they bring no
    // followers of their own.
    GameObject* lead = Spawn(ObjType::Flyer, 300, 200, 0, 3);
    ASSERT_EQ(CountType(ObjType::Flyer), 4);
    // Each follower was linked directly behind the leader: the last one first.
    std::vector<int> countdowns;
    for (GameObject* f = lead->next; f; f = f->next) {
        countdowns.push_back(WorkB<FlyerWork>(*f).flyCountdown);
        EXPECT_EQ(f->x, lead->x);
        EXPECT_EQ(f->p2, 0);
    }
    // 60 x 512 x (i + 1) / 1600, truncated.
    EXPECT_EQ(countdowns, (std::vector<int>{57, 38, 19}));
    EXPECT_EQ(WorkB<FlyerWork>(*lead).flyCountdown, 0);
    EXPECT_EQ(lead->box.x, 24);
    EXPECT_EQ(lead->box.w, 24);
    EXPECT_EQ(lead->depthLayer, 3);
}

TEST_F(WaveEnemiesTest, FlyerVariantFourWaitsForTheShipAndOneReleasesThemAll)
{
    FlyerTweak.time_before_fly[4] = 10;
    GameObject* a = Spawn(ObjType::Flyer, 300, 200, 4);
    GameObject* b = Spawn(ObjType::Flyer, 400, 200, 4);
    GameObject* other = Spawn(ObjType::Flyer, 500, 200, 0);
    FlyerTweak.time_before_fly[0] = 0;
    Step(5);
    EXPECT_EQ(WorkB<FlyerWork>(*a).flyCountdown, 10);
    EXPECT_EQ(WorkB<FlyerWork>(*b).flyCountdown, 10);
    // The release is one flag shared by the level, so both waiting Flyers start counting in the
    // same step.
    PlaceShip(4240, 200);
    Step();
    EXPECT_EQ(WorkB<FlyerWork>(*a).flyCountdown, 9);
    EXPECT_EQ(WorkB<FlyerWork>(*b).flyCountdown, 9);
    PlaceShip(0, 200); // the release holds for the rest of the run
    Step();
    EXPECT_EQ(WorkB<FlyerWork>(*a).flyCountdown, 8);
    EXPECT_EQ(LevelObjects.flyerFromBehind, 1);
    (void)other;
    // Resetting the objects clears the flag too; otherwise a new run would begin already released.
    ResetObjects(Objects);
    EXPECT_EQ(LevelObjects.flyerFromBehind, 0);
}

TEST_F(WaveEnemiesTest, FlyerStartHeadingsAndTurnSenseByVariant)
{
    for (int i = 0; i < kFlyerVariants; ++i) {
        // A different speed for each variant lets the turn value show which row was read: 13 can
        // only be row 3.
        FlyerTweak.angle_speed[i] = 10 + i;
    }
    struct Case {
        uint8_t p1;
        uint16_t heading;
        int16_t turn;
    };
    const Case cases[] = {{0, 384 * 32, -10}, {1, 128 * 32, 11}, {2, 448 * 32, -12}, {3, 64 * 32, 13},
                          {4, 448 * 32, 14},  {5, 128 * 32, 15}, {6, 384 * 32, -16}, {7, 128 * 32, 17},
                          {8, 384 * 32, -18}, {9, 0, 18},        {255, 0, 18}};
    for (const Case& c : cases) {
        GameObject* f = Spawn(ObjType::Flyer, 300, 200, c.p1);
        EXPECT_EQ(WorkB<FlyerWork>(*f).heading, c.heading) << int(c.p1);
        EXPECT_EQ(WorkB<FlyerWork>(*f).turnSpeed, c.turn) << int(c.p1);
        RemoveObject(*f);
    }
}

TEST_F(WaveEnemiesTest, FlyerFramesCoverHalfATurn)
{
    // Headings are angle steps times 32, and 64 steps make 30 frames, falling as the heading
    // grows. Right and left are the exception to the half-turn rule: 59 and 60.
    EXPECT_EQ(FlyerFrameOfHeading(0), 59);
    EXPECT_EQ(FlyerFrameOfHeading(128 * 32), 0);
    EXPECT_EQ(FlyerFrameOfHeading(256 * 32), 60);
    EXPECT_EQ(FlyerFrameOfHeading(384 * 32), 0);
    EXPECT_EQ(FlyerFrameOfHeading(64 * 32), 30);
    // Half a turn apart, the same frame.
    EXPECT_EQ(FlyerFrameOfHeading(320 * 32), 30);
    EXPECT_EQ(FlyerFrameOfHeading(192 * 32), 90);
    EXPECT_EQ(FlyerFrameOfHeading(448 * 32), 90);
    EXPECT_EQ(FlyerFrameOfHeading(511 * 32), 61);
}

TEST_F(WaveEnemiesTest, FlyerTurnsDownToLeftAndStopsThere)
{
    FlyerTweak.time_before_rot[0] = 2;
    FlyerTweak.roehre_pre_blink_time = 0;
    FlyerTweak.angle_speed[0] = 1024; // 32 steps per step
    GameObject* f = Spawn(ObjType::Flyer, 300, 100, 0);
    Step(2);
    EXPECT_EQ(WorkB<FlyerWork>(*f).heading, 384 * 32);
    Step();
    EXPECT_EQ(WorkB<FlyerWork>(*f).heading, 384 * 32 - 1024);
    // The turn goes from 12288 to 8192 in four parts of 1024, the first already done. Three of
    // these steps finish it, and the fourth would reach 7168 if the turn did not stop.
    Step(4);
    EXPECT_EQ(WorkB<FlyerWork>(*f).heading, 0x2000);
    EXPECT_EQ(WorkB<FlyerWork>(*f).doneTurning, 1);
    Step(3);
    EXPECT_EQ(WorkB<FlyerWork>(*f).heading, 0x2000);
}

TEST_F(WaveEnemiesTest, FlyerBlinksItsTubeBeforeItLeaves)
{
    BankFor(ObjType::Roehre, {{"roehre", 30, 40, 40}});
    FlyerTweak.roehre_pre_blink_time = 3;
    // The tube has to exist before the Flyer, whose tube number is checked straight after its
    // spawn.
    GameObject* tube = Spawn(ObjType::Roehre, 320, 220);
    GameObject* f = Spawn(ObjType::Flyer, 300, 200, 0);
    EXPECT_EQ(WorkB<FlyerWork>(*f).tube, WorkB<RoehreWork>(*tube).tubeNumber);
    const int32_t y0 = f->y;
    Step(3);
    EXPECT_EQ(f->y, y0); // blinking, not flying
    EXPECT_EQ(WorkB<FlyerWork>(*f).blinkCountdown, 0);
    Step();
    EXPECT_EQ(f->y, y0 + 1600); // heading down at 1600
}

TEST_F(WaveEnemiesTest, FlyerAlreadyInTheObstacleListIsFatal21)
{
    GameObject* f = Spawn(ObjType::Flyer, 300, 200, 0);
    // The spawn has already run this once and listed the Flyer, so the second call meets its own
    // entry.
    EXPECT_FATAL(Flyer_Init(*f), 21, 0);
}

TEST_F(WaveEnemiesTest, WorldHashesWithRegisteredCallbacksOnly)
{
    PlaceShip(100, 260);
    Spawn(ObjType::Glada, 400, 200);
    Spawn(ObjType::Boga, 420, 240);
    Spawn(ObjType::Cannon, 300, 300, 1);
    Spawn(ObjType::Flyer, 500, 100, 1, 2);
    // Counting starts after the spawns, so only the steps and the hashing below can raise it.
    ResetUnregisteredCallbackCount();
    for (int i = 0; i < 60; ++i) {
        Step();
        (void)EngineStateHash();
    }
    EXPECT_GT(CountType(ObjType::Boga_Schuss), 0);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

} // namespace
