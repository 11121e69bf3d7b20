// Level 1's Bully and its chained back shot in the headless world.
#include "object_world.h"

#include "level/colmap.h"
#include "level1/bully_tweak.h"
#include "level1/level1.h"
#include "level1/stosskanister_tweak.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "player/player_shots.h"

using world::ObjectWorld;

namespace {

// The score hooks are plain functions and cannot reach the fixture, so they record through these
// file-level pointers. SetUp has to aim them at the fixture's vectors before a hook runs; between
// tests they are null.
std::vector<uint32_t>* Awarded = nullptr;
void RecordAward(GameObject&, uint32_t points) { Awarded->push_back(points); }
// Both soak hooks write into one list of strings, so a test can check the order of the score and
// meter calls as well as their values.
std::vector<std::string>* Soaked = nullptr;
void RecordSoakScore(GameObject&, uint32_t points) { Soaked->push_back(world::Format("SoakScore(%u)", points)); }
void RecordSoakMeter(int32_t energy) { Soaked->push_back(world::Format("SoakMeter(%d)", energy)); }

// Fixture for the Bully tests, also the base of the back shot tests. It replaces the score and
// soak hooks with recorders and builds ships, shots and pods at positions relative to a Bully, so
// the tests can state distances in pixels while the records hold 1/512 pixel units.
class BullyTest : public ObjectWorld {
protected:
    // The Bully: 48 x 80 px, its centre 40 px below its top.
    static constexpr int kW = 48;
    static constexpr int kH = 80;

    void SetUp() override
    {
        ObjectWorld::SetUp();
        LoadBanks();
        Awarded = &awarded_;
        Modules.awardObjectScore.fn = RecordAward;
        Soaked = &soaked_;
        Modules.awardSoakScore.fn = RecordSoakScore;
        Modules.addToSoakMeter.fn = RecordSoakMeter;
    }
    void TearDown() override
    {
        Awarded = nullptr;
        Soaked = nullptr;
        ObjectWorld::TearDown();
    }
    // The banks of the current level that are not loaded yet: "bully" (the
    // Bully in every level, its back shot in level 6), "enemies1_a" (the back
    // shot elsewhere, the canister) and "enemies6" (the level-6 canister).
    void LoadBanks()
    {
        // Which bank a type uses depends on LevelIndex, so a test that changes the level has to
        // call LoadBanks again before it spawns, as the level-6 tests do.
        LoadOnce(ObjType::Bully, {{"bully", 15, kW, kH}, {"bully_bshot", 1, 16, 16}});
        LoadOnce(ObjType::BullyBackshot, {{"bully_bshot", 1, 16, 16}, {"stosskanist", 1, 64, 64}});
        LoadOnce(ObjType::Stosskanister_L6, {{"stosskanist", 1, 64, 64}});
    }
    void LoadOnce(int type, const std::vector<world::AnimSpec>& anims)
    {
        // A negative slot means the bank for this type and level is not loaded yet. The check lets
        // LoadBanks run repeatedly without loading a bank twice.
        if (SlotOfBank(ObjectBankForLevel(type, LevelIndex)) < 0) {
            BankFor(type, anims);
        }
    }
    // The ship (32 x 32) at x with its centre dy px below the Bully's centre.
    void ShipAt(const GameObject& b, int32_t x, int32_t dy) { PlaceShip(x, (b.y >> 9) + kH / 2 + dy - 16); }
    BullyWork& W(GameObject& b) { return WorkB<BullyWork>(b); }

    // A player shot of the row flying with (dx, dy), its 16 x 8 px centred on (cx, cy).
    PlayerShot& Shot(uint8_t row, int32_t cx, int32_t cy, int16_t dx, int16_t dy)
    {
        // Every call reuses slot 5, so a new shot overwrites the previous one and a reference kept
        // from an earlier call sees the new values.
        PlayerShot& s = Shots.shots[5];
        s.row = row;
        s.width = 16;
        s.height = 8;
        s.x = (cx - 8) << 9;
        s.y = (cy - 4) << 9;
        s.dx = dx;
        s.dy = dy;
        return s;
    }
    // Unlike Shot, this takes the top left corner. With y 124 the 32 px pod has its centre on row
    // 140, level with a Bully at y 100.
    Pod& PodAt(int32_t x, int32_t y, int16_t dx, int16_t dy)
    {
        Pod& p = PodRecord;
        p.width = 32;
        p.height = 32;
        p.x = x << 9;
        p.y = y << 9;
        p.dx = dx;
        p.dy = dy;
        return p;
    }

    std::vector<uint32_t> awarded_;
    std::vector<std::string> soaked_;
};

TEST_F(BullyTest, InitTakesItsEnergyRowFromP1AndJoinsTheLists)
{
    BullyTweak.energy = {1000, 2000, 3000};
    struct Case {
        uint8_t p1;
        int32_t energy;
    };
    // There are three energy rows; p1 = 7 lies beyond them and gets the last one, 3000.
    for (const Case c : {Case{0, 1000}, Case{1, 2000}, Case{2, 3000}, Case{7, 3000}}) {
        GameObject* b = Spawn(ObjType::Bully, 300, 100, c.p1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Energy(), c.energy) << int(c.p1);
        EXPECT_EQ(KillScores[SlotOf(*b)], 10u);
        // The box is cut by 10 px at the top and at the bottom: 80 - 20 = 60. A Bully at y 100
        // therefore collides from row 110 up to, but not including, row 170; the wall and canister
        // tests below build on these numbers.
        EXPECT_EQ(b->box.y, 10);
        EXPECT_EQ(b->box.h, kH - 20);
        EXPECT_EQ(b->box.w, kW); // as the animation gives
        EXPECT_NE(b->obstacleIndex, kNotListed);
        EXPECT_EQ(LookupListA.entries[LookupListA.count - 1], b);
    }
}

TEST_F(BullyTest, LevelOneAloneUsesTheLevelOneGroups)
{
    // The Bully's groups are chosen by LevelIndex == 0, so a Bully in
    // levels 2..6 takes the level-6 groups.
    BullyL6Tweak.energy = {777, 777, 777};
    BullyL6BackshotTweak.start_speed = 300;
    struct Case {
        uint8_t levelIndex;
        int32_t energy;
        int16_t shotSpeed;
    };
    // The first row expects the untouched level-1 values, 3000 and 1024. Index 1 shares its result
    // with index 5, so the choice is level 1 against the rest, not a group per level.
    for (const Case c : {Case{0, 3000, 1024}, Case{1, 777, 300}, Case{5, 777, 300}}) {
        LevelIndex = c.levelIndex;
        LoadBanks();
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        EXPECT_EQ(b->Energy(), c.energy) << int(c.levelIndex);
        GameObject* s = Spawn(ObjType::BullyBackshot, 300, 100);
        EXPECT_EQ(WorkB<BullyBackshotWork>(*s).speed, c.shotSpeed) << int(c.levelIndex);
        RemoveObject(*b);
    }
}

TEST_F(BullyTest, ChasesTheShipWithAccelerationBrakeAndTopSpeed)
{
    struct Case {
        int16_t speed; // before the step
        int32_t dy;    // ship centre y - Bully centre y, px
        int16_t after;
    };
    // Within 14 px of the ship's height the old speed is first braked to about 78 percent, then 75
    // is added toward the ship: 600 becomes 468, plus 75 is 543. At dy 0 the braking stands alone
    // and gives 468. From 15 px on there is no brake, and 600 + 75 = 675 is capped at 640.
    // Fractions drop toward zero, so 3 brakes to 2 and ends at 77, and -1 ends at 0.
    const Case cases[] = {
        {0, 100, 75},   {600, 100, 640},  {640, 100, 640}, {-640, -100, -640}, {-600, 100, -525},
        {600, 5, 543},  {-600, -5, -543}, {600, 0, 468},   {-600, 0, -468},    {600, 14, 543},
        {600, 15, 640}, {0, -1, -75},     {-1, 0, 0},      {3, 3, 77},
    };
    for (const Case& c : cases) {
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        W(*b).speed = c.speed;
        ShipAt(*b, 100, c.dy);
        Step();
        EXPECT_EQ(W(*b).speed, c.after) << c.speed << " " << c.dy;
        // The step moves by the speed just computed, not by the one it began with.
        EXPECT_EQ(b->y, (100 << 9) + c.after) << c.speed << " " << c.dy;
        RemoveObject(*b);
    }
}

TEST_F(BullyTest, AWallBelowStopsIt)
{
    DrawMap(296, 172, {std::string(16, '#')}); // 2 px below its box (bottom 170)
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    W(*b).speed = 640;
    // Two steps of 640 are 2.5 px, so the box now ends at row 171, directly above the wall. A
    // third would make 3.75 px and enter row 172.
    Step(2);
    EXPECT_EQ(b->y, (100 << 9) + 2 * 640);
    EXPECT_EQ(W(*b).speed, 640);
    Step(); // the next pixel is solid: it stays on the last clear one
    // The half pixel stays in the position: against the map the Bully is held where it was, not
    // aligned to a whole pixel.
    EXPECT_EQ(b->y, (100 << 9) + 2 * 640);
    EXPECT_EQ(W(*b).speed, 0);
}

TEST_F(BullyTest, LandsOnACanistersRestLineWhileTheCanisterBobs)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 290, 165); // box top at 175 px
    GameObject* b = Spawn(ObjType::Bully, 300, 100);         // box bottom at 170 px
    W(*b).speed = 640;
    // The gap is 5 px, or 2560 units, which four steps of 640 use up exactly. Touching the
    // canister does not yet cost any speed; the fifth step is the first one that is blocked.
    Step(4);
    EXPECT_EQ(b->y, (100 << 9) + 4 * 640); // box bottom exactly on the top
    EXPECT_EQ(W(*b).speed, 640);
    Step();
    EXPECT_EQ(b->y, (100 << 9) + 4 * 640);
    EXPECT_EQ(W(*b).speed, 0);
    // By now the canister has moved 5408 units down. The Bully keeps its height, so what carries
    // it is the canister's fixed rest line and not its present position; otherwise it would sink
    // along with the canister.
    Step(11);
    EXPECT_EQ(b->y, 105 << 9);
    EXPECT_EQ(W(*b).speed, 0);
    EXPECT_EQ(k->y, (165 << 9) + 5408); // the canister stands 10 px lower by now
}

TEST_F(BullyTest, RisingItStopsUnderACanistersBox)
{
    Spawn(ObjType::Stosskanister, 290, 0);          // box bottom at 54 px
    GameObject* b = Spawn(ObjType::Bully, 300, 60); // box top at 70 px
    // The ship far above keeps the chase pulling upward, so the speed stays at -640 until
    // something stops the Bully.
    PlaceShip(100, -500);
    W(*b).speed = -640;
    // The gap is 16 px. Twelve steps cover 15 px and the thirteenth would make 16.25, so the move
    // is cut to land exactly on the edge at y 44. Unlike the wall case, the position ends on a
    // whole pixel.
    Step(12);
    EXPECT_EQ(b->y, (60 << 9) - 12 * 640);
    EXPECT_EQ(W(*b).speed, -640);
    Step();
    EXPECT_EQ(b->y, 44 << 9);
    EXPECT_EQ(W(*b).speed, 0);
}

TEST_F(BullyTest, OnlyCanistersOverlappingItsColumnsStopIt)
{
    // d = Bully x - canister x; the canister counts for -48 < d < 64.
    struct Case {
        int32_t d;
        bool stops;
    };
    // The limits follow from the widths, 48 px for the Bully and 64 px for the canister's box. At
    // d = -48 the Bully's right side just meets the canister's left, and at d = 64 its left side
    // just meets the canister's right; touching sides do not count as overlap.
    for (const Case c : {Case{10, true}, Case{-47, true}, Case{-48, false}, Case{63, true}, Case{64, false}}) {
        GameObject* k = Spawn(ObjType::Stosskanister, 300 - c.d, 171); // box top at 181
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        W(*b).speed = 640;
        // The gap of 11 px takes nine steps at 1.25 px each, so 21 steps leave ample time for the
        // stop to show.
        Step(21);
        EXPECT_EQ(b->y == (111 << 9), c.stops) << c.d;
        EXPECT_EQ(W(*b).speed == 0, c.stops) << c.d;
        // Both objects go before the next case, or the old canister could stop the new Bully.
        RemoveObject(*b);
        RemoveObject(*k);
    }
}

TEST_F(BullyTest, FrameLeansTowardTheSpeedOneStepPer512)
{
    struct Case {
        int32_t animSpeed;
        uint8_t start;
        int steps;
        uint8_t frame;
        int16_t accumulator;
    };
    // Level flight: the target is 7.
    const Case cases[] = {
        {512, 0, 1, 1, 0},  {512, 0, 7, 7, 0},  {512, 0, 9, 7, 0},      {256, 0, 1, 0, 256},
        {256, 0, 2, 1, 0},  {256, 0, 14, 7, 0}, {256, 14, 1, 14, -256}, {256, 14, 2, 13, 0},
        {1024, 0, 3, 6, 0}, {1024, 0, 4, 7, 0}, {1536, 14, 2, 8, 0},    {1536, 14, 3, 7, 0},
    };
    for (const Case& c : cases) {
        BullyTweak.anim_change_speed = c.animSpeed;
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        // A ship at the same height keeps the speed at 0, which holds the target at the middle
        // frame for the whole case.
        ShipAt(*b, 100, 0);
        b->frameOffset = c.start;
        Step(c.steps);
        EXPECT_EQ(b->frameOffset, c.frame) << c.animSpeed << " " << int(c.start) << " " << c.steps;
        EXPECT_EQ(W(*b).animAccumulator, c.accumulator) << c.animSpeed << " " << int(c.start) << " " << c.steps;
        RemoveObject(*b);
    }
}

TEST_F(BullyTest, FrameTargetFollowsTheSpeedAndAZeroTopSpeedStaysInTheAnimation)
{
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    PlaceShip(100, 2000);
    // The target is 7 + speed * 7 / 640 with the fraction dropped: 150 gives 7 + 1 = 8, 600 gives
    // 7 + 6 = 13, 640 gives 14. The frame starts at 0 and turns by one a step, so it lags behind
    // and shows 9 after nine steps.
    Step(9); // speeds 75, 150, ..., 600, 640: targets 7, 8, 9, 10, 11, 11, 12, 13, 14
    EXPECT_EQ(W(*b).speed, 640);
    EXPECT_EQ(b->frameOffset, 9);
    Step(5);
    EXPECT_EQ(b->frameOffset, 14);
    Step(3);
    EXPECT_EQ(b->frameOffset, 14);

    // A top speed of 0 divides by 1: the target clamps to the last frame.
    BullyTweak.max_speed = 0;
    GameObject* c = Spawn(ObjType::Bully, 300, 100);
    W(*c).speed = 640;
    for (int i = 1; i <= 20; ++i) {
        Step();
        ASSERT_LE(c->frameOffset, 14) << i;
        EXPECT_EQ(c->frameOffset, std::min(i, 14)) << i;
    }
    EXPECT_EQ(W(*c).speed, 640);
}

TEST_F(BullyTest, ChargesWhileTheShipIsBehindAndFiresItsBackShotDirectlyBehindIt)
{
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    ShipAt(*b, 420, 0);
    Step(49);
    EXPECT_EQ(W(*b).chargeCounter, 49);
    EXPECT_EQ(CountType(ObjType::BullyBackshot), 0);
    // The fiftieth step in the zone fires and sets the counter back to 0 in the same step, so a
    // count of 50 is not seen from outside.
    Step();
    EXPECT_EQ(W(*b).chargeCounter, 0);
    ASSERT_EQ(CountType(ObjType::BullyBackshot), 1);
    // Behind the Bully in the update list: head, links 1, 2, 3, 4.
    GameObject* head = b->next;
    ASSERT_EQ(head->type, ObjType::BullyBackshot);
    // The shot starts 4 px right of the Bully's 48 px width and 36 px below its top. The Bully has
    // not moved, because the ship was level with it.
    EXPECT_EQ(head->x, 352 << 9);
    EXPECT_EQ(head->y, 136 << 9);
    EXPECT_EQ(head->p1, 0);
    GameObject* o = head;
    for (int k = 1; k <= 4; ++k) {
        o = o->next;
        ASSERT_EQ(o->type, ObjType::BullyBackshotSlave) << k;
        EXPECT_EQ(o->p1, k);
        EXPECT_EQ(o->p2, k);
        // The chain is linked both ways: the head's parts name the links in order, and each link
        // names the head as its owner.
        EXPECT_EQ(Resolve(head->parts[k - 1]), o);
        EXPECT_EQ(Resolve(o->owner), head);
    }
    EXPECT_EQ(o->next, nullptr);
    EXPECT_EQ(Objects.count, 6u);
}

TEST_F(BullyTest, ChargesOnlyInsideTheZoneBehindItAndDecaysOutside)
{
    // Right edge 347: the ship's centre x (x + 16) must reach it; |dy| < 30.
    struct Case {
        int32_t shipX;
        int32_t dy;
        uint8_t charge;
    };
    // For x 331 the ship's centre is at 347 and just reaches the edge; 330 gives 346 and misses
    // it. Vertically 29 px still counts and 30 does not, on both sides.
    for (const Case c :
         {Case{331, 0, 1}, Case{330, 0, 0}, Case{420, 29, 1}, Case{420, 30, 0}, Case{420, -29, 1}, Case{420, -30, 0}}) {
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        ShipAt(*b, c.shipX, c.dy);
        Step();
        EXPECT_EQ(W(*b).chargeCounter, c.charge) << c.shipX << " " << c.dy;
        RemoveObject(*b);
    }
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    ShipAt(*b, 420, 0);
    Step(10);
    EXPECT_EQ(W(*b).chargeCounter, 10);
    // The ship moves in front but stays at the Bully's height (24 = 40 - 16), so only the
    // horizontal condition fails. The charge then falls by one a step and stops at 0.
    PlaceShip(100, (b->y >> 9) + 24);
    Step(3);
    EXPECT_EQ(W(*b).chargeCounter, 7);
    Step(20);
    EXPECT_EQ(W(*b).chargeCounter, 0);
    EXPECT_EQ(CountType(ObjType::BullyBackshot), 0);
}

TEST_F(BullyTest, HitsCountFromBehindByTheTracedPathOrTheHittersRightEdge)
{
    // Bully at (300, 100), 48 x 80: right edge 347, rows 99 .. 180 count.
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    struct Case {
        const char* what;
        int32_t cx, cy;
        int16_t dx, dy;
        bool behind;
    };
    // A hitter must be flying left. Its centre is then traced back along its path to column 347:
    // from (320, 200) with equal dx and dy that is 27 px, giving row 200 - 27 = 173 for a shot
    // flying down and 153 + 27 = 180 for one flying up. Failing that, a shot whose last column
    // lies past 347 counts at any height: centre 341 reaches 348, centre 340 only 347.
    const Case cases[] = {
        {"flying right", 330, 140, 1024, 0, false},
        {"level, inside", 330, 140, -1024, 0, true},
        {"level, top row - 1", 330, 99, -1024, 0, true},
        {"level, above", 330, 98, -1024, 0, false},
        {"level, bottom row + 1", 330, 180, -1024, 0, true},
        {"level, below", 330, 181, -1024, 0, false},
        {"down-left, traced to 173", 320, 200, -512, 512, true},
        {"down-left, traced to 181", 320, 208, -512, 512, false},
        {"up-left, traced to 180", 320, 153, -512, -512, true},
        {"up-left, traced to 181", 320, 154, -512, -512, false},
        {"right edge at 348, far below", 341, 300, -1024, 0, true},
        {"right edge at 347, far below", 340, 300, -1024, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bully_HitFromBehind(*b, Shot(kRowSchuss, c.cx, c.cy, c.dx, c.dy)), c.behind) << c.what;
    }
    // The pod also needs its right edge at or right of the Bully's right edge.
    EXPECT_FALSE(Bully_HitFromBehind(*b, PodAt(315, 124, -512, 0)));
    // At x 316 the pod's last column is 316 + 31 = 347, which is enough; at 315 it ends at 346.
    // For shots the same column 347 is not enough.
    EXPECT_TRUE(Bully_HitFromBehind(*b, PodAt(316, 124, -512, 0)));
    EXPECT_FALSE(Bully_HitFromBehind(*b, PodAt(330, 124, 512, 0)));
    // A stand-in hitter has no velocity: never from behind.
    Drawable standIn;
    // Its place right of the Bully would pass the right-edge rule, so the refusal comes from the
    // lack of a velocity.
    standIn.x = 400 << 9;
    standIn.width = 8;
    EXPECT_FALSE(Bully_HitFromBehind(*b, standIn));
}

TEST_F(BullyTest, HitsFromBehindDoubleAndThePodFromBehindKillsAtOnce)
{
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    EXPECT_TRUE(Bully_Hit(*b, Shot(kRowSchuss, 330, 140, 1024, 0), 100));
    EXPECT_EQ(b->Energy(), 2900);
    EXPECT_EQ(b->FlashTimer(), 3);
    EXPECT_EQ(W(*b).hitFromBehind, 0);
    EXPECT_TRUE(Bully_Hit(*b, Shot(kRowSchuss, 330, 140, -1024, 0), 100));
    // The damage of 100 counts twice from behind: 2900 - 200 = 2700.
    EXPECT_EQ(b->Energy(), 2700);
    EXPECT_EQ(W(*b).hitFromBehind, 1);
    EXPECT_EQ(Traced("PlayEnemyHitSfx").size(), 2u);
    EXPECT_TRUE(awarded_.empty());
    Step();
    EXPECT_EQ(W(*b).hitFromBehind, 0); // cleared at the start of every update

    // The pod deals 200, or 400 if doubled, far less than the 2700 left. The energy drops to 0 all
    // the same, so this kill does not depend on the damage. The count of hit sounds stays at 2, as
    // a killing hit plays none here.
    EXPECT_TRUE(Bully_Hit(*b, PodAt(320, 124, -512, 0), 200));
    EXPECT_EQ(b->Energy(), 0);
    EXPECT_EQ(b->DeathCounter(), 1);
    EXPECT_EQ(b->hittable, 0);
    EXPECT_EQ(W(*b).releasePowerUps, 1);
    EXPECT_EQ(awarded_, std::vector<uint32_t>{100}); // score_hinten
    EXPECT_EQ(Traced("PlayEnemyHitSfx").size(), 2u);
}

TEST_F(BullyTest, KilledFromBehindItPaysMoreAndReleasesItsPowerUpsOnce)
{
    BullyTweak.energy = {150, 150, 150};
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    // Without doubling the Bully would survive with 50; the 200 from behind exceed its 150.
    EXPECT_TRUE(Bully_Hit(*b, Shot(kRowSchuss, 330, 140, -1024, 0), 100)); // 200 from behind
    EXPECT_EQ(awarded_, std::vector<uint32_t>{100});
    Step();
    ASSERT_EQ(CountType(ObjType::Powerupper), 5);
    for (GameObject* o = Objects.head; o; o = o->next) {
        if (o->type == ObjType::Powerupper) {
            EXPECT_EQ(o->p1, 10); // score power-ups of kind 9 + soak_uppers_type
        }
    }
    // On a circle of soak_uppers_radius about its frame's centre (324, 140),
    // the first at angle 0.
    const GameObject* first = FirstOfType(ObjType::Powerupper);
    EXPECT_EQ((first->x >> 9) + first->width / 2, 324 + 35);
    EXPECT_EQ((first->y >> 9) + first->height / 2, 140);
    EXPECT_EQ(b->DeathCounter(), 2);
    Step();
    EXPECT_EQ(CountType(ObjType::Powerupper), 5); // on the first death step only
    // The death takes 79 steps from the killing hit: the two above and these 76 make 78, with the
    // Bully still present, and the next one removes it.
    Step(76);
    EXPECT_EQ(CountType(ObjType::Bully), 1);
    Step();
    EXPECT_EQ(CountType(ObjType::Bully), 0);
}

TEST_F(BullyTest, KilledFromTheFrontItPaysItsKillScoreAndReleasesNothing)
{
    BullyTweak.energy = {150, 150, 150};
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    // Damage equal to the energy is enough to kill. The award is the 10 that Init put into
    // KillScores, not the 100 for a kill from behind.
    EXPECT_TRUE(Bully_Hit(*b, Shot(kRowSchuss, 290, 140, 1024, 0), 150));
    EXPECT_EQ(awarded_, std::vector<uint32_t>{10});
    EXPECT_EQ(W(*b).releasePowerUps, 0);
    Step(79);
    EXPECT_EQ(CountType(ObjType::Powerupper), 0);
    EXPECT_EQ(CountType(ObjType::Bully), 0);
    // Its death: the blasts of the sequence and its explosion sounds.
    EXPECT_FALSE(Traced("SpawnBlast").empty());
}

TEST_F(BullyTest, AHitFromBehindEarlierInTheStepStillReleasesOnAFrontKill)
{
    BullyTweak.energy = {300, 300, 300};
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    Bully_Hit(*b, Shot(kRowSchuss, 330, 140, -1024, 0), 100); // 200 from behind, survives
    // The score goes by the direction of the killing hit, hence 10. The release goes by
    // hitFromBehind, which the first hit set and no update has cleared yet.
    Bully_Hit(*b, Shot(kRowSchuss, 290, 140, 1024, 0), 100);  // the kill, from the front
    EXPECT_EQ(awarded_, std::vector<uint32_t>{10});
    EXPECT_EQ(W(*b).releasePowerUps, 1);

    // With an update between, the flag has been cleared.
    GameObject* c = Spawn(ObjType::Bully, 300, 300);
    Bully_Hit(*c, Shot(kRowSchuss, 330, 340, -1024, 0), 100);
    Step();
    Bully_Hit(*c, Shot(kRowSchuss, 290, 340, 1024, 0), 100);
    EXPECT_EQ(c->DeathCounter(), 1);
    EXPECT_EQ(WorkB<BullyWork>(*c).releasePowerUps, 0);
}

TEST_F(BullyTest, PowerUpKindFollowsSoakUppersTypeClampedIntoTheThreeKinds)
{
    struct Case {
        int32_t type;
        int count;
        uint8_t kind;
    };
    for (const Case c : {Case{0, 5, 9}, Case{2, 5, 11}, Case{7, 5, 11}, Case{-9, 0, 0}}) {
        BullyTweak.soak_uppers_type = c.type;
        GameObject* b = Spawn(ObjType::Bully, 300, 100);
        // These two fields are what a kill from behind leaves, so the next step is the first death
        // step and releases the power-ups without a hit being needed.
        W(*b).releasePowerUps = 1;
        b->DeathCounter() = 1;
        Step();
        EXPECT_EQ(CountType(ObjType::Powerupper), c.count) << c.type;
        // The type -9 row releases nothing, so its kind is not compared.
        if (GameObject* p = FirstOfType(ObjType::Powerupper)) {
            EXPECT_EQ(p->p1, c.kind) << c.type;
        }
        for (GameObject* o = Objects.head; o;) {
            // The successor is read before the removal, since the object's own link can no longer
            // be relied on afterwards.
            GameObject* n = o->next;
            RemoveObject(*o);
            o = n;
        }
    }
}

TEST_F(BullyTest, InLevelSixAKillFromBehindPaysNothingExtra)
{
    LevelIndex = 5;
    LoadBanks();
    BullyL6Tweak.energy = {100, 100, 100};
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    Bully_Hit(*b, Shot(kRowSchuss, 330, 140, -1024, 0), 100);
    // The award hook is still called once, with 0 points, so the list holds one entry and is not
    // empty. The power-ups are released as in level 1.
    EXPECT_EQ(awarded_, std::vector<uint32_t>{0});
    EXPECT_EQ(W(*b).releasePowerUps, 1);
}

TEST_F(BullyTest, LeavesWhenTenPxPastTheLeftEdge)
{
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    ShipAt(*b, 100, 0);
    ActiveLevel.scrollX = 358; // 300 + 48 + 10 is not below it
    Step();
    EXPECT_EQ(CountType(ObjType::Bully), 1);
    ActiveLevel.scrollX = 359;
    Step();
    EXPECT_EQ(CountType(ObjType::Bully), 0);
}

TEST_F(BullyTest, TouchingTheShipHitsIt)
{
    GameObject* b = Spawn(ObjType::Bully, 300, 100);
    ShipAt(*b, 310, 0);
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
}

// ---- the back shot ----------------------------------------------------------------------

class BullyBackshotTest : public BullyTest {
protected:
    GameObject* Head(int32_t x = 100, int32_t y = 200) { return Spawn(ObjType::BullyBackshot, x, y); }
    // Returns the head's links from front to back. References that no longer resolve are left out,
    // so a size of 4 shows that the whole chain is alive.
    std::vector<GameObject*> Links(GameObject& head)
    {
        std::vector<GameObject*> v;
        for (const ObjectRef& r : head.parts) {
            if (GameObject* o = Resolve(r)) {
                v.push_back(o);
            }
        }
        return v;
    }
    BullyBackshotWork& SW(GameObject& o) { return WorkB<BullyBackshotWork>(o); }
};

TEST_F(BullyBackshotTest, HeadAndLinksStartWithTheirAlphasDepthsAndPulse)
{
    GameObject* head = Head();
    const std::vector<GameObject*> links = Links(*head);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(head->depthOffset, 32);
    EXPECT_EQ(head->colourA, 0xFF80BFBFu); // phase 0: a = 0x80, c = 0xBF
    // Colour B is each part of colour A's RGB divided by 4: 0x80 gives 0x20 and 0xBF gives 0x2F.
    EXPECT_EQ(head->colourB, 0x202F2Fu);
    EXPECT_EQ(head->box.x, 7);
    EXPECT_EQ(head->box.y, 7);
    EXPECT_EQ(head->box.w, 2);
    EXPECT_EQ(head->box.h, 2);
    EXPECT_EQ(head->hittable, 0);
    EXPECT_EQ(head->Energy(), 20);
    EXPECT_EQ(KillScores[SlotOf(*head)], 5u);
    EXPECT_EQ(SW(*head).speed, 1024);
    // Alpha falls by 0x2C and depth by 16 from link to link, so the tail is the faintest and lies
    // furthest down in depth.
    const uint32_t alpha[] = {0xA4, 0x78, 0x4C, 0x20};
    const int depth[] = {16, 0, -16, -32};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(links[k]->colourA, (alpha[k] << 24) | 0x80BFBFu) << k;
        EXPECT_EQ(links[k]->colourB, 0x202F2Fu) << k;
        EXPECT_EQ(links[k]->depthOffset, depth[k]) << k;
        EXPECT_EQ(links[k]->hittable, 0) << k;
        EXPECT_EQ(links[k]->x, head->x);
        // For a link, parts[0] names the piece in front of it: the head for the first link,
        // otherwise the link before.
        EXPECT_EQ(Resolve(links[k]->parts[0]), k == 0 ? head : links[k - 1]);
    }
    EXPECT_EQ(head->next, links[0]);
    EXPECT_EQ(links[3]->next, nullptr);
    // A link ignores hits.
    Drawable hitter;
    EXPECT_FALSE(ObjectTypeTable[ObjType::BullyBackshotSlave].hit(*links[0], hitter, 100));
}

TEST_F(BullyBackshotTest, ThePulseRunsWithTheBlinkPhase)
{
    GameObject* head = Head();
    // The phase grows by 30 a step. Red is 0x80 + phase, green and blue are 0xBF - phase / 2: at
    // 30 that gives 0x9E and 0xB0, at 90 it gives 0xDA and 0x92. Links share the colour and keep
    // their own alpha.
    Step(); // phase 30
    EXPECT_EQ(head->colourA, 0xFF9EB0B0u);
    EXPECT_EQ(head->colourB, 0x272C2Cu);
    Step(2); // phase 90
    EXPECT_EQ(head->colourA, 0xFFDA9292u);
    EXPECT_EQ(head->colourB, 0x362424u);
    EXPECT_EQ(Links(*head)[0]->colourA, 0xA4DA9292u);
}

TEST_F(BullyBackshotTest, HeadAcceleratesAndTheLinksTrailItOneStepApart)
{
    GameObject* head = Head();
    const std::vector<GameObject*> links = Links(*head);
    std::vector<int32_t> headPx{100};
    for (int i = 0; i < 6; ++i) {
        Step();
        headPx.push_back(head->x >> 9);
    }
    // The head moves before it accelerates, so the six moves use 1024 plus 0 to 5 times 80, and 0
    // + 1 + ... + 5 = 15.
    EXPECT_EQ(head->x, (100 << 9) + 6 * 1024 + 80 * 15);
    EXPECT_EQ(SW(*head).speed, 1024 + 6 * 80);
    for (int k = 1; k <= 4; ++k) {
        // Link k stands where the head was k steps ago, in whole pixels with the fraction dropped;
        // after six steps link 4 is at the head's place after step 2.
        EXPECT_EQ(links[k - 1]->x, headPx[6 - k] << 9) << k;
        EXPECT_EQ(links[k - 1]->y, 200 << 9) << k;
    }
    EXPECT_EQ(head->y, 200 << 9);
}

TEST_F(BullyBackshotTest, ASoakDissolvesTheChainInFiveStepsAndRemovesItInTheSixth)
{
    GameObject* head = Head();
    const std::vector<GameObject*> links = Links(*head);
    Step(3);
    const int32_t x = head->x;
    EXPECT_TRUE(BullyBackshot_Soak(*head));
    EXPECT_EQ(soaked_, (std::vector<std::string>{"SoakScore(5)", "SoakMeter(20)"}));
    EXPECT_FALSE(BullyBackshot_Soak(*head)); // already dissolving
    EXPECT_EQ(soaked_.size(), 2u);
    EXPECT_EQ(head->DeathCounter(), 1);
    for (int k = 0; k < 4; ++k) {
        // Each piece gets a countdown one longer than the piece before it, so the chain vanishes
        // from the front to the tail, one piece a step.
        EXPECT_EQ(links[k]->DeathCounter(), k + 2);
        EXPECT_EQ(links[k]->update, BullyBackshot_UpdateDissolve);
    }
    for (int step = 1; step <= 5; ++step) {
        Step();
        EXPECT_EQ(head->x, x) << step; // the head stands while the links close up
        EXPECT_EQ(head->colourA, 0u) << step;
        for (int k = 0; k < 4; ++k) {
            // Link k + 1 is hidden from dissolve step k + 2 on; until then its
            // colour B is its colour A's RGB in full.
            if (step >= k + 2) {
                EXPECT_EQ(links[k]->colourA, 0u) << step << " " << k;
            } else {
                EXPECT_NE(links[k]->colourA, 0u) << step << " " << k;
                EXPECT_EQ(links[k]->colourB, links[k]->colourA & 0xFFFFFFu) << step << " " << k;
            }
        }
    }
    // The counter is a byte that has gone from 1 down through 0: 1 - 5 = -4, which reads 0xFC. The
    // links are all hidden by now but stay in the list until the next step removes the whole
    // chain.
    EXPECT_EQ(head->DeathCounter(), 0xFC);
    EXPECT_EQ(CountType(ObjType::BullyBackshotSlave), 4);
    Step();
    EXPECT_EQ(CountType(ObjType::BullyBackshot), 0);
    EXPECT_EQ(CountType(ObjType::BullyBackshotSlave), 0);
    EXPECT_EQ(BulletCount, 0);
}

TEST_F(BullyBackshotTest, AWallDissolvesIt)
{
    DrawMap(124, 180, std::vector<std::string>(20, "####"));
    GameObject* head = Head(); // box 107..108: the wall's first column is 16 px away
    // Six steps move 7344 units, 14 px and a fraction, which leaves the box one column short of
    // the wall. The seventh would reach 17 px and is stopped after 15.
    Step(6);
    EXPECT_EQ(SW(*head).dissolving, 0);
    Step();
    EXPECT_EQ(SW(*head).dissolving, 1);
    EXPECT_EQ(head->update, BullyBackshot_UpdateDissolve);
    EXPECT_EQ((head->x >> 9) + 7 + 2, 124); // stopped against the wall
}

TEST_F(BullyBackshotTest, ObstaclesDissolveItOnlyFromItsTwentiethStep)
{
    // With no speed the shot stays on the obstacle from the start, so only its age decides when it
    // dissolves. The values must be set before Head(), which reads the speed at spawn.
    BullyBackshotTweak.start_speed = 0;
    BullyBackshotTweak.accel = 0;
    Spawn(ObjType::Stosskanister, 80, 180); // an obstacle under the shot
    GameObject* head = Head(100, 200);
    Step(19);
    EXPECT_EQ(SW(*head).dissolving, 0);
    EXPECT_EQ(SW(*head).age, 19);
    Step();
    EXPECT_EQ(SW(*head).age, 20);
    EXPECT_EQ(SW(*head).dissolving, 1);
}

TEST_F(BullyBackshotTest, TheShipIsHitAndTheShotDissolvesUnlessThePullIsActive)
{
    PlaceShip(110, 195);
    Ship.pullActive = 1;
    GameObject* head = Head();
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
    EXPECT_EQ(SW(*head).dissolving, 0);
    Ship.pullActive = 0;
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
    EXPECT_EQ(SW(*head).dissolving, 1);
}

TEST_F(BullyBackshotTest, ASoakForceOfZeroStopsTheGame)
{
    BullyBackshotTweak.soak_force = 0;
    Head();
    EXPECT_FATAL(Step(), 21, 0);
}

TEST_F(BullyBackshotTest, TheWholeChainFitsOrNoneIsMade)
{
    std::vector<GameObject*> taken;
    // The pool holds 512 objects. At 508 the head is number 509 and four links would need 513, so
    // the head is given up as well and the count returns to 508.
    while (Objects.count < 508) {
        taken.push_back(AllocObject());
        ASSERT_NE(taken.back(), nullptr);
    }
    Head(); // 509 with the head: four more would not fit
    EXPECT_EQ(Objects.count, 508u);
    // Allocating a slot does not enter the object into the update list, so an empty list shows
    // that no piece of the refused chain was left behind.
    EXPECT_EQ(Objects.head, nullptr);
    EXPECT_EQ(BulletCount, 0);
    FreeObjectSlot(Objects, *taken.back());
    GameObject* head = Head(); // 508 with the head: the chain fills the pool
    EXPECT_EQ(Objects.count, 512u);
    EXPECT_EQ(Links(*head).size(), 4u);
    // A chain counts as one bullet: the head is counted, its links are not.
    EXPECT_EQ(BulletCount, 1);
}

TEST_F(BullyBackshotTest, ALinkWhoseFrontIsGoneLeaves)
{
    GameObject* head = Head();
    const std::vector<GameObject*> links = Links(*head);
    RemoveObject(*head); // as a clearing of the bullets would
    // One step clears all four links, although only the first had the removed head directly in
    // front of it.
    Step();
    EXPECT_EQ(CountType(ObjType::BullyBackshotSlave), 0);
}

TEST_F(BullyBackshotTest, ALinkOfAnotherChainNeverFollowsAReusedSlot)
{
    GameObject* head = Head();
    const std::vector<GameObject*> links = Links(*head);
    const int headSlot = SlotOf(*head);
    RemoveObject(*head);
    // The lowest free slot is the head's: a new object takes it.
    GameObject* other = Spawn(ObjType::Stosskanister, 400, 300);
    ASSERT_EQ(SlotOf(*other), headSlot);
    Step();
    EXPECT_EQ(CountType(ObjType::BullyBackshotSlave), 0);
    EXPECT_EQ(other->x, 400 << 9);
}

} // namespace
