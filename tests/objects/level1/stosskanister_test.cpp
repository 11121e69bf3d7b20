// Level 1's Stosskanister and its level-6 twin in the headless world.
#include "object_world.h"

#include "level/colmap.h"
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

// RecordAward is a free function and reaches the running test only through this pointer. It must
// be set before anything pays a score, since RecordAward does not check it.
std::vector<uint32_t>* Awarded = nullptr;
void RecordAward(GameObject&, uint32_t points) { Awarded->push_back(points); }

// Positions and speeds in these tests count 1/512 px, while restY holds whole pixels. The Bully
// bank is there because the push test uses one as an obstacle.
class StosskanisterTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Stosskanister, {{"bully_bshot", 1, 16, 16}, {"stosskanist", 1, 64, 64}});
        BankFor(ObjType::Stosskanister_L6, {{"stosskanist", 1, 64, 64}});
        BankFor(ObjType::Bully, {{"bully", 15, 48, 80}, {"bully_bshot", 1, 16, 16}});
        Awarded = &awarded_;
        Modules.awardObjectScore.fn = RecordAward;
    }
    void TearDown() override
    {
        Awarded = nullptr;
        ObjectWorld::TearDown();
    }
    StosskanisterWork& W(GameObject& k) { return WorkB<StosskanisterWork>(k); }
    // A player shot of the row flying with dx, somewhere left of the canister.
    PlayerShot& Shot(uint8_t row, int16_t dx)
    {
        // One slot serves each call: a new shot overwrites the one returned before, so use it
        // before asking for the next.
        PlayerShot& s = Shots.shots[9];
        s.row = row;
        s.width = 16;
        s.height = 8;
        s.x = 60 << 9;
        s.y = 220 << 9;
        s.dx = dx;
        s.dy = 0;
        return s;
    }

    std::vector<uint32_t> awarded_;
};

TEST_F(StosskanisterTest, InitTakesItsGroupByTypeAndItsRestLine)
{
    StosskanisterL6Tweak.energy = 1234;
    StosskanisterL6Tweak.score = 7;
    struct Case {
        uint8_t type;
        uint8_t levelIndex;
        int32_t energy;
        uint32_t score;
    };
    // Type and level index are crossed to show that the type alone picks the tweak group: changing
    // the index from 0 to 5 leaves 600 and 10, or 1234 and 7, as they were.
    for (const Case c : {Case{ObjType::Stosskanister, 0, 600, 10}, Case{ObjType::Stosskanister_L6, 0, 1234, 7},
                         Case{ObjType::Stosskanister, 5, 600, 10}, Case{ObjType::Stosskanister_L6, 5, 1234, 7}}) {
        LevelIndex = c.levelIndex;
        GameObject* k = Spawn(c.type, 100, 150);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Energy(), c.energy) << int(c.type) << " " << int(c.levelIndex);
        EXPECT_EQ(KillScores[SlotOf(*k)], c.score);
        EXPECT_EQ(W(*k).restY, 150);
        EXPECT_EQ(W(*k).bobPhase, 128);
        EXPECT_EQ(W(*k).pushSpeed, 0);
        EXPECT_EQ(k->box.x, 4);
        EXPECT_EQ(k->box.y, 10);
        EXPECT_EQ(k->box.w, 56);
        EXPECT_EQ(k->box.h, 44);
        EXPECT_NE(k->obstacleIndex, kNotListed);
        EXPECT_EQ(LookupListA.entries[LookupListA.count - 1], k);
        RemoveObject(*k);
    }
}

TEST_F(StosskanisterTest, OneCreatedOnTheShipIsNotCreated)
{
    // The ship stands inside the 64 px square at (100, 150). The refused canister must leave no
    // entry in either list.
    PlaceShip(120, 170);
    Spawn(ObjType::Stosskanister, 100, 150);
    EXPECT_EQ(CountType(ObjType::Stosskanister), 0);
    EXPECT_EQ(LookupListA.count, 0u);
    EXPECT_EQ(ObstacleList.count, 0u);
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
}

TEST_F(StosskanisterTest, BobsAboutItsRestLine)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    Step();
    // The sine is a speed added to y, not an offset from the line. The phase grows by 8 a step, so
    // a wave takes 64 steps; after 16 the sine is down to 0 and y stands 5408 / 512, about 10.5
    // px, below the line.
    EXPECT_EQ(k->y, (150 << 9) + 512); // sin(128) x 512 >> 9
    EXPECT_EQ(W(*k).bobPhase, 136);
    Step(15);
    EXPECT_EQ(k->y, (150 << 9) + 5408); // the lowest point
    Step(48);
    EXPECT_EQ(k->y, 150 << 9); // a whole wave: back on the line
    EXPECT_EQ(k->x, 100 << 9);
    EXPECT_EQ(W(*k).restY, 150);
}

TEST_F(StosskanisterTest, ShotsPushItRightByTheirDamageExceptThoseItIgnores)
{
    struct Case {
        const char* what;
        uint8_t row;
        int16_t dx;
        int32_t damage;
        int16_t push;
        int32_t energy;
        uint8_t flash;
    };
    // The expected pushes fit 8192 per whole 200 damage, with 8192 as the least: 399 gives one,
    // 400 and 599 give two. Bombs and their explosions damage without pushing; the last three rows
    // neither damage, push nor flash. A dx of 0 still counts as a hit, a negative one does not.
    const Case cases[] = {
        {"shot", kRowSchuss, 2048, 100, 8192, 500, 3},
        {"shot of 399", kRowSchuss, 2048, 399, 8192, 201, 3},
        {"shot of 400", kRowSchuss, 2048, 400, 16384, 200, 3},
        {"shot of 599", kRowSchuss, 2048, 599, 16384, 1, 3},
        {"standing shot", kRowSchuss, 0, 100, 8192, 500, 3},
        {"rocket", kRowRocketUpper, 2048, 100, 8192, 500, 3},
        {"bomb", kRowBombUpper, 2048, 100, 0, 500, 3},
        {"bomb", kRowBombLower, 2048, 100, 0, 500, 3},
        {"bomb explosion", kRowExploUpper, 0, 100, 0, 500, 3},
        {"bomb explosion", kRowExploLower, 0, 100, 0, 500, 3},
        {"flying left", kRowSchuss, -1, 100, 0, 600, 0},
        {"bounce", 7, 2048, 100, 0, 600, 0},
        {"x-ray", 14, 2048, 100, 0, 600, 0},
    };
    for (const Case& c : cases) {
        GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
        EXPECT_FALSE(Stosskanister_Hit(*k, Shot(c.row, c.dx), c.damage)) << c.what;
        EXPECT_EQ(W(*k).pushSpeed, c.push) << c.what;
        EXPECT_EQ(k->Energy(), c.energy) << c.what;
        EXPECT_EQ(k->FlashTimer(), c.flash) << c.what;
        RemoveObject(*k);
    }
    // The pod does nothing; a stand-in hitter (no row) pushes and damages.
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    EXPECT_FALSE(Stosskanister_Hit(*k, PodRecord, 100));
    EXPECT_EQ(k->Energy(), 600);
    Drawable standIn;
    EXPECT_FALSE(Stosskanister_Hit(*k, standIn, 100));
    EXPECT_EQ(W(*k).pushSpeed, 8192);
    EXPECT_EQ(k->Energy(), 500);
    // A weaker shot never lowers a push under way.
    W(*k).pushSpeed = 20000;
    Stosskanister_Hit(*k, Shot(kRowSchuss, 2048), 100);
    EXPECT_EQ(W(*k).pushSpeed, 20000);
}

TEST_F(StosskanisterTest, AHardHitPushesAtTopSpeedRightNeverLeft)
{
    StosskanisterTweak.energy = 100000;
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    Stosskanister_Hit(*k, Shot(kRowSchuss, 2048), 1000); // 5 x 8192 does not fit 16 bits
    // Unlimited, 5 x 8192 = 40960 would wrap to -24576 in 16 bits and throw the canister left, so
    // the push is held at 32767, the largest value that fits.
    EXPECT_EQ(W(*k).pushSpeed, 32767);
    Step();
    EXPECT_EQ(k->x, (100 << 9) + 32767);
}

TEST_F(StosskanisterTest, ThePushBrakesToAStandstill)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    Stosskanister_Hit(*k, Shot(kRowSchuss, 2048), 100);
    Step();
    EXPECT_EQ(k->x, (100 << 9) + 8192);
    // The move uses the speed from before the brake. The brake keeps 300/512 and rounds down: 8192
    // gives 4800, and 4800 gives 2812.
    EXPECT_EQ(W(*k).pushSpeed, 4800);
    Step();
    EXPECT_EQ(k->x, (100 << 9) + 8192 + 4800);
    EXPECT_EQ(W(*k).pushSpeed, 2812);
    // 8192, 4800, 2812, ..., 2, 1, then 0: a step from 1 would not change 0.
    Step(15);
    EXPECT_EQ(W(*k).pushSpeed, 0);
    Step(13);
    EXPECT_EQ(k->x, (100 << 9) + 19770);

    // A brake that keeps everything stops the push after its first step.
    StosskanisterTweak.brake_mult = 512;
    GameObject* m = Spawn(ObjType::Stosskanister, 300, 150);
    Stosskanister_Hit(*m, Shot(kRowSchuss, 2048), 100);
    Step();
    EXPECT_EQ(m->x, (300 << 9) + 8192);
    EXPECT_EQ(W(*m).pushSpeed, 0);
}

// A blocked push stops at 200 - 64 = 136, where the canister's right side meets the other's left;
// 30000 would otherwise carry it about 58 px, to 158. Setting pushSpeed directly allows distances
// that no hit gives.
TEST_F(StosskanisterTest, APushEndsAtTheLeftSideOfABullyOrCanisterOnItsRows)
{
    struct Case {
        const char* what;
        uint8_t type;
        int32_t x, y; // the other one
        int32_t startX;
        int16_t pushBefore;
        int32_t endX; // 1/512 px
        int16_t push; // after the step
    };
    // The other canister bobs 1 px down in its own update, before the test.
    const Case cases[] = {
        {"canister on the row", ObjType::Stosskanister, 200, 150, 100, 30000, 136 << 9, 0},
        {"level-6 canister on the row", ObjType::Stosskanister_L6, 200, 150, 100, 30000, 136 << 9, 0},
        {"Bully on the row", ObjType::Bully, 200, 140, 100, 30000, 136 << 9, 0},
        {"canister on other rows", ObjType::Stosskanister, 200, 250, 100, 30000, (100 << 9) + 30000, 17578},
        {"canister just below", ObjType::Stosskanister, 200, 203, 100, 30000, (100 << 9) + 30000, 17578},
        {"canister just touching the rows", ObjType::Stosskanister, 200, 202, 100, 30000, 136 << 9, 0},
        {"already inside: no step back", ObjType::Stosskanister, 200, 150, 150, 1000, 150 << 9, 0},
        {"short of it", ObjType::Stosskanister, 200, 150, 100, 1000, (100 << 9) + 1000, 585},
    };
    // The row limit in numbers: on its rest line the pushed canister's box covers rows 160 to 203.
    // An obstacle spawned at 202 has bobbed to 203 and shares the last row; one spawned at 203 is
    // at 204 and lets it pass.
    for (const Case& c : cases) {
        GameObject* other = Spawn(c.type, c.x, c.y);
        ASSERT_NE(other, nullptr) << c.what;
        GameObject* k = Spawn(ObjType::Stosskanister, c.startX, 150);
        W(*k).pushSpeed = c.pushBefore;
        Step();
        EXPECT_EQ(k->x, c.endX) << c.what;
        EXPECT_EQ(W(*k).pushSpeed, c.push) << c.what;
        EXPECT_EQ(other->x, c.x << 9) << c.what;
        RemoveObject(*k);
        RemoveObject(*other);
    }
}

TEST_F(StosskanisterTest, AWallOnItsRestLineStopsThePushWhileItBobsBelow)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 200); // box rows 210..253 on the rest line
    DrawMap(164, 208, {"#", "#"});                           // rows 208..215 only
    // Sixteen steps reach the lowest point, where the box covers rows 220 to 263, clear of the
    // wall. The push must test the rest line instead, or it would go the full 16 px to 116.
    Step(16);
    ASSERT_EQ(k->y >> 9, 210); // bobbed 10 px down: its box there would pass under the wall
    Stosskanister_Hit(*k, Shot(kRowSchuss, 2048), 100);
    Step();
    // 104 + 4 + 56 = 164: the box ends at pixel 163, and the wall starts at 164.
    EXPECT_EQ(k->x, 104 << 9); // on the last clear pixel before the wall
    EXPECT_EQ(W(*k).pushSpeed, 0);
}

TEST_F(StosskanisterTest, MarksTwoCrossedRectanglesOnItsRestLineInTheStepMap)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 200);
    // The probes are short horizontal lines at the rectangles' limits: the upright's last row is
    // 212 + 40 - 1 = 251, the crossbar's 220 + 24 - 1 = 243. The one at (116, 216) lies beside the
    // upright and above the crossbar, in an open corner.
    struct Probe {
        int32_t x, w, y;
        bool solid;
    };
    // (120, 212, 24, 40) and (112, 220, 40, 24): corners stay open.
    const Probe probes[] = {
        {120, 24, 212, true},  {120, 4, 216, true}, {116, 4, 216, false}, {112, 4, 212, false}, {112, 40, 220, true},
        {108, 4, 230, false},  {148, 4, 230, true}, {152, 4, 230, false}, {120, 24, 251, true}, {120, 24, 252, false},
        {120, 24, 208, false}, {112, 4, 243, true}, {112, 4, 244, false},
    };
    for (int round = 0; round < 2; ++round) {
        // Clearing first leaves only the marks of this step. The same probes must hold in round 1,
        // after 16 steps in all, which shows that the cross follows restY and not the bobbing y.
        ClearStepColMap(ActiveLevel);
        Step();
        for (const Probe& p : probes) {
            EXPECT_EQ(ColMapTestHLineStep(p.x, p.w, p.y), p.solid) << round << ": " << p.x << "," << p.y;
        }
        if (round == 0) {
            Step(14); // the second round: bobbed 10 px below the line
        }
    }
    EXPECT_EQ(k->y >> 9, 210);
}

TEST_F(StosskanisterTest, DestroyedItPaysLeavesTheLookupListAndBurnsForExplodeTime)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    // Damage equal to the starting energy of 600 kills. The hit itself pays, starts the counter
    // and ends hittability, but the lookup list still holds the canister until its next update.
    EXPECT_FALSE(Stosskanister_Hit(*k, Shot(kRowSchuss, 2048), 600));
    EXPECT_EQ(awarded_, std::vector<uint32_t>{10});
    EXPECT_EQ(k->DeathCounter(), 1);
    EXPECT_EQ(k->hittable, 0);
    EXPECT_EQ(LookupListA.count, 1u);
    Step();
    EXPECT_EQ(LookupListA.count, 0u);
    EXPECT_EQ(k->x, (100 << 9) + 24576); // the killing shot still pushes it
    EXPECT_EQ(k->DeathCounter(), 2);
    Step(27);
    EXPECT_EQ(CountType(ObjType::Stosskanister), 1);
    // While it burns it remains listed as an obstacle; the 29th step after the hit takes it out of
    // the pool and that list.
    EXPECT_NE(k->obstacleIndex, kNotListed);
    Step();
    EXPECT_EQ(CountType(ObjType::Stosskanister), 0);
    EXPECT_EQ(ObstacleList.count, 0u);
}

TEST_F(StosskanisterTest, LeavesOffTheLeftEdgeAndHitsTheShipOnContact)
{
    GameObject* k = Spawn(ObjType::Stosskanister, 100, 150);
    // The canister covers pixels 100 to 163, so at scroll 163 its last column is still in view and
    // at 164 it is gone.
    ActiveLevel.scrollX = 163; // right edge 163
    Step();
    EXPECT_EQ(CountType(ObjType::Stosskanister), 1);
    PlaceShip(150, 160);
    Step();
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
    ActiveLevel.scrollX = 164;
    Step();
    EXPECT_EQ(CountType(ObjType::Stosskanister), 0);
    EXPECT_EQ(k->type, 0);
}

} // namespace
