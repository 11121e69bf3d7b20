// The shot pool and the direct weapons.
#include "player_fixture.h"

#include "objects/object_type_ids.h"

#include "collision/shot_pass.h"
#include "objects/object_types.h"

using player_test::Count;
using player_test::ShotRows;

namespace {

int Slot(const PlayerShot* s) { return ShotSlotOf(Shots, *s); }

// Walks the list from the head, so the result is in list order, which need not be the order of the
// slots.
std::vector<int> ListSlots()
{
    std::vector<int> v;
    for (PlayerShot* s = Shots.head; s; s = s->next) {
        v.push_back(Slot(s));
    }
    return v;
}

constexpr uint8_t kGlada = ObjType::Glada; // an enemy of kind 3

} // namespace

// Fixture for the shot tests: a ship started at scroll 1000, which puts the view at 1000 to 1640
// px, and a helper that places enemies.
class ShotTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        StartAt(1000);
    }
    // A 32 x 32 object of the type with one full hit box at (x, y) px.
    GameObject* Enemy(uint8_t type, int32_t x, int32_t y)
    {
        const int32_t id = ObjectBankForLevel(type, LevelIndex);
        // A bank is loaded only if it has no slot yet, so a second enemy of the same type uses the
        // one already there. Each bank that is loaded gets its own fixture number, from 11
        // upwards.
        if (SlotOfBank(id) < 0) {
            spine_banks::LoadFixtureBank(11 + extraBanks_++, id, 0, 32);
        }
        SpawnRecord r;
        r.type = type;
        // New objects are appended at the tail, so the list keeps the order in which a test makes
        // them.
        GameObject* o = SpawnObject(Objects.tail, x, y, r);
        o->width = 32;
        o->height = 32;
        o->SetEnergy(1000);
        return o;
    }
    int extraBanks_ = 0;
};

// The slot and the place in the list are independent. After the shot in slot 1 is killed, the next
// one reuses that slot but joins at the tail, giving 0, 2, 1. The bitmap has one bit per used
// slot, so slots 0 to 2 read as 7.
TEST_F(ShotTest, SlotsAreTakenLowestFirstAndNewShotsGoToTheTail)
{
    PlayerShot* a = FireShot(kRowSchuss, 1100, 100);
    PlayerShot* b = FireShot(kRowSchuss, 1100, 120);
    FireShot(kRowSchuss, 1100, 140);
    KillShot(*b);
    FireShot(kRowSchuss, 1100, 160);
    EXPECT_EQ(ListSlots(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Shots.count, 3u);
    EXPECT_EQ(Shots.bitmap[0], 0x7u);
    EXPECT_EQ(a->link, 0);
    // A killed shot keeps its own links.
    KillShot(*a);
    // A loop standing on a shot that is killed can therefore still step to the next one. Row 0
    // marks the slot as free.
    EXPECT_EQ(a->next, &Shots.shots[2]);
    EXPECT_EQ(Shots.head, &Shots.shots[2]);
    EXPECT_EQ(a->row, 0);
}

// The first kill sets the row to 0; a second kill of the same shot would release a slot it no
// longer owns, so it ends in fatal error 21.
TEST_F(ShotTest, KillingAFreeShotIsFatal21)
{
    PlayerShot* a = FireShot(kRowSchuss, 1100, 100);
    KillShot(*a);
    EXPECT_FATAL(KillShot(*a), 21, 0);
}

TEST_F(ShotTest, AFullPoolFiresNothing)
{
    for (int i = 0; i < kShotPoolSize; ++i) {
        ASSERT_NE(FireShot(kRowSchuss, 1100, 100), nullptr);
    }
    EXPECT_EQ(FireShot(kRowSchuss, 1100, 100), nullptr);
    EXPECT_EQ(Shots.count, 512u);
}

// A normal shot flies 16 px a step (8192 units) plus whatever the view scrolls. A wall cuts the
// move short: from 1218 px a full step would put the box's end beyond 1260, so the shot stops at
// 1233, where 1233 + 5 + 22 = 1260. The next step turns it into a blast and frees it.
TEST_F(ShotTest, ANormalShotMovesWithTheScrollAndBlastsAtAWallOneStepLater)
{
    PlayerShot* s = FireShot(kRowSchuss, 1200, 100);
    EXPECT_EQ(s->box.x, 5);
    EXPECT_EQ(s->box.w, 22);
    EXPECT_EQ(s->box.h, 10);
    EXPECT_EQ(s->strength, 200);
    Step(0, 1408);
    EXPECT_EQ(s->x, 1200 * 512 + 8192 + 1408);
    // A wall 40 px ahead: the shot is stopped there, the blast comes a step later.
    ColMapSetRect(ActiveLevel, 1260, 0, 40, 480);
    trace_.clear();
    Step(0);
    EXPECT_EQ(s->x >> 9, 1233); // its box ends at the wall
    EXPECT_EQ(s->row, kRowSchuss);
    EXPECT_EQ(Count(trace_, "SpawnBlast("), 0);
    const int32_t x = s->x >> 9, y = s->y >> 9;
    Step(0);
    EXPECT_EQ(s->row, 0);
    char blast[48];
    std::snprintf(blast, sizeof blast, "SpawnBlast(%d,%d,5,2)", x + 36, y - 11);
    EXPECT_EQ(Trace("SpawnBlast("), (std::vector<std::string>{blast}));
}

TEST_F(ShotTest, AShotLeavingTheViewIsKilled)
{
    PlayerShot* s = FireShot(kRowSchuss, 1600, 100);
    Steps(2, 0);
    EXPECT_EQ(s->row, kRowSchuss);
    Step(0); // 1648: past the view's right edge at 1640
    EXPECT_EQ(s->row, 0);
    EXPECT_EQ(Shots.count, 0u);
}

// The hyperbeam spawns its segments in its own first update, whereas the beam gets them when it is
// fired. They join at the tail of the list being walked, so the running pass still reaches them;
// the stamp, equal to passCounter, makes it skip them.
TEST_F(ShotTest, AShotSpawnedDuringThePassWaitsForTheNextPass)
{
    Ship.podLevel = 1;
    PlayerShot* head = FireShot(kRowHyperbeam, 1100, 100, 0);
    ASSERT_EQ(ShotRows(), (std::vector<int>{5}));
    UpdatePlayerShots();
    ASSERT_EQ(ShotRows(), (std::vector<int>{5, 6, 6, 6}));
    EXPECT_EQ(head->x, 1100 * 512 + 10240);
    PlayerShot* seg = head->next;
    EXPECT_EQ(seg->x, 1100 * 512);
    EXPECT_EQ(seg->stamp, Shots.passCounter);
    EXPECT_EQ(seg->depthOffset, 16);
    UpdatePlayerShots();
    // The first segment (delay 0) moves now, the others wait one and two passes.
    EXPECT_EQ(seg->x, 1100 * 512 + 10240);
    EXPECT_EQ(seg->next->x, 1100 * 512);
    UpdatePlayerShots();
    EXPECT_EQ(seg->next->x, 1100 * 512 + 10240);
    EXPECT_EQ(seg->next->next->x, 1100 * 512);
}

// The shot still stands at its muzzle position after the step that fired it, and its update is not
// the one for delayed shots, so it flies from the following step on.
TEST_F(ShotTest, AShotFiredByTheShipMovesInTheNextPass)
{
    Step(ButtonA);
    PlayerShot* s = Shots.head;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 1170 * 512);
    EXPECT_EQ(s->update != StartDelayedShot, true);
    Step(0);
    EXPECT_EQ(s->x, 1170 * 512 + 8192);
}

TEST_F(ShotTest, ABeamAtAWallEndsInFiveBlastsAndTakesItsSegments)
{
    ColMapSetRect(ActiveLevel, 1400, 0, 40, 480);
    FireShot(kRowBeam, 1100, 100);
    ASSERT_EQ(ShotRows(), (std::vector<int>{3, 4, 4, 4}));
    PlayerShot* head = Shots.head;
    for (int steps = 0; steps < 20; ++steps) {
        const int32_t before = head->x;
        UpdatePlayerShots();
        // The first pass that moves the head by less than a full 20 px is the one that met the
        // wall. From 1100 the gap is 181 px: nine full passes, then a last move of 1 px.
        if (head->x - before != 10240) {
            break;
        }
    }
    // Stopped at the wall (x + 9 + 110 reaches 1400); the blasts come at the next pass.
    EXPECT_EQ(head->row, kRowBeam);
    const int32_t x = head->x >> 9;
    EXPECT_EQ(x + 9 + 110, 1400);
    trace_.clear();
    UpdatePlayerShots();
    // The blasts form a cross with arms of 3 px, the centre coming last. The segments vanish with
    // the head, which leaves the pool empty.
    EXPECT_EQ(Trace("SpawnBlast("), (std::vector<std::string>{"SpawnBlast(" + std::to_string(x + 118) + ",103,5,2)",
                                                              "SpawnBlast(" + std::to_string(x + 124) + ",103,5,2)",
                                                              "SpawnBlast(" + std::to_string(x + 121) + ",100,5,2)",
                                                              "SpawnBlast(" + std::to_string(x + 121) + ",106,5,2)",
                                                              "SpawnBlast(" + std::to_string(x + 121) + ",103,5,2)"}));
    EXPECT_EQ(Shots.count, 0u);
    EXPECT_EQ(Shots.head, nullptr);
}

// With 510 slots taken, the head gets slot 510 and its first segment slot 511; the other two
// entries become kNoShot. The extra shot then stands right behind the chain in the list, so
// killing the chain by position instead of by the head's slot entries would take it along.
TEST_F(ShotTest, ABeamHeadWithoutRoomForItsSegmentsKillsOnlyItsOwn)
{
    for (int i = 0; i < kShotPoolSize - 2; ++i) {
        FireShot(kRowSchuss, 1100, 100);
    }
    PlayerShot* head = FireShot(kRowBeam, 1100, 100);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->segments[0], kShotPoolSize - 1);
    EXPECT_EQ(head->segments[1], kNoShot);
    EXPECT_EQ(head->segments[2], kNoShot);
    // An unrelated shot behind the chain, in a slot freed before.
    KillShot(Shots.shots[5]);
    PlayerShot* other = FireShot(kRowSchuss, 1100, 300);
    ASSERT_EQ(Shots.tail, other);
    KillBeamChain(*head);
    EXPECT_EQ(other->row, kRowSchuss);
    EXPECT_EQ(Shots.count, static_cast<uint32_t>(kShotPoolSize - 2));
    EXPECT_EQ(Shots.shots[kShotPoolSize - 1].row, 0);
}

TEST_F(ShotTest, ABeamHeadStopsAtABlockAndSlicesThroughOthersInThePass)
{
    // Through the shot pass: kind 3 takes the slice strength and the beam
    // flies on; a kind-5 block takes the full strength and ends it.
    std::vector<std::pair<int, int32_t>> hits;
    // The handler is passed as a plain function and cannot capture the local vector, so it reaches
    // it through this static pointer.
    static std::vector<std::pair<int, int32_t>>* g_hits = nullptr;
    g_hits = &hits;
    RegisterTypeHandlers(
        kGlada, nullptr, nullptr,
        [](GameObject& o, Drawable&, int32_t d) {
            g_hits->push_back({o.type, d});
            return true;
        },
        nullptr);
    GameObject* soft = Enemy(kGlada, 1130, 100);
    FireShot(kRowBeam, 1100, 100);
    CollideShotsWithEnemies();
    // There is one hit with the pass strength; the three segments add none.
    EXPECT_EQ(hits, (std::vector<std::pair<int, int32_t>>{{kGlada, 100}}));
    EXPECT_EQ(Shots.head->row, kRowBeam);
    // The soft target has to go, so that the same beam, still in the pool, meets the block alone
    // in the second pass.
    RemoveObject(*soft);
    // The same type as a block (kind 5).
    const uint8_t oldKind = ObjectTypeTable[kGlada].kind;
    ObjectTypeTable[kGlada].kind = 5;
    Enemy(kGlada, 1130, 100);
    hits.clear();
    trace_.clear();
    CollideShotsWithEnemies();
    // The type table is shared by the whole program, so the kind is put back as soon as the pass
    // is done.
    ObjectTypeTable[kGlada].kind = oldKind;
    EXPECT_EQ(hits, (std::vector<std::pair<int, int32_t>>{{kGlada, 400}}));
    EXPECT_EQ(Count(trace_, "SpawnBlast("), 5);
    EXPECT_EQ(Shots.count, 0u);
}

// The wall at 1200 neither stops the beam nor causes a blast. Head and segments leave one at a
// time: 1100 + 27 * 20 = 1640 frees the head in pass 27, and the segments, each a pass behind the
// piece before, follow in passes 28 to 30.
TEST_F(ShotTest, AHyperbeamPassesWallsAndLeavesPieceByPiece)
{
    ColMapSetRect(ActiveLevel, 1200, 0, 40, 480);
    FireShot(kRowHyperbeam, 1100, 100, 2);
    PlayerShot* head = Shots.head;
    EXPECT_EQ(head->height, 96);
    EXPECT_EQ(head->depthLayer, 6);
    EXPECT_EQ(head->passStrength, 120);
    std::vector<uint32_t> counts;
    for (int i = 0; i < 40 && Shots.count; ++i) {
        UpdatePlayerShots();
        counts.push_back(Shots.count);
    }
    // 20 px per pass: the head reaches 1640 after 27 passes; each segment
    // follows one pass later.
    EXPECT_EQ(counts.size(), 30u);
    EXPECT_EQ(counts[0], 4u);
    EXPECT_EQ(counts[25], 4u);
    EXPECT_EQ(counts[26], 3u);
    EXPECT_EQ(counts[27], 2u);
    EXPECT_EQ(counts[28], 1u);
    EXPECT_EQ(counts[29], 0u);
    EXPECT_EQ(Count(trace_, "SpawnBlast("), 0);
}

// Each level has its own animation length. After 12 steps the frame stands at the last one of its
// level: 5, 7 or 10.
TEST_F(ShotTest, HypershotsAnimateToTheirLastFrame)
{
    const uint8_t last[3] = {5, 7, 10};
    for (uint8_t level : {0, 1, 2}) {
        Modules.resetShotPool();
        PlayerShot* s = FireShot(kRowHypershot, 1100, 100, level);
        EXPECT_EQ(s->height, 32);
        EXPECT_EQ(s->strength, WeaponsTweak.hypershot_strength[level]);
        Steps(12, 0);
        EXPECT_EQ(s->frameOffset, last[level]);
    }
}

// For an explosion the fourth argument is its strength, not a level, so 33 arrives in
// passStrength. Frames 0 to 19 take 40 passes, two each, and the explosion hurts only while its
// frame is below explosion_hit_time, which covers the first 16.
TEST_F(ShotTest, ExplosionsHurtForSixteenStepsAndEndAfterFrameNineteen)
{
    PlayerShot* e = FireShot(kRowExploUpper, 1100, 100, 33);
    EXPECT_EQ(e->bankSlot, 2);
    EXPECT_EQ(e->passStrength, 33);
    int hurting = 0, alive = 0;
    while (e->row && alive < 100) {
        if (e->frameOffset < WeaponsTweak.explosion_hit_time) {
            ++hurting;
        }
        UpdatePlayerShots();
        ++alive;
    }
    EXPECT_EQ(hurting, 16);
    EXPECT_EQ(alive, 40);
}

// A rocket first drifts along its start direction until both speeds are 0 after 20 passes, then
// picks a target. The choice lands in work[2], 1 for down and 2 for up, and the speed follows one
// pass later. The nearest object is passed over here because it is not hittable.
TEST_F(ShotTest, ARocketStartsThenHomesOnTheNearestTargetBelow)
{
    Enemy(kGlada, 1200, 160);                      // ahead, below, 82 px
    GameObject* far = Enemy(kGlada, 1220, 110);    // 102 px, above
    GameObject* hidden = Enemy(kGlada, 1180, 110); // nearer but not hittable
    hidden->hittable = 0;
    (void)far;
    PlayerShot* r = FireShot(kRowRocketLower, 1100, 120, 0, 0);
    EXPECT_EQ(r->dx, 256);
    EXPECT_EQ(r->dy, 850);
    EXPECT_EQ(r->box.w, 37);
    for (int i = 0; i < 20; ++i) {
        UpdatePlayerShots();
    }
    EXPECT_EQ(r->dx, 0);
    EXPECT_EQ(r->dy, 0);
    UpdatePlayerShots(); // the retarget
    EXPECT_EQ(r->work[2], 1);
    UpdatePlayerShots();
    EXPECT_EQ(r->dx, 256);
    EXPECT_EQ(r->dy, 96);
    // Without the nearest one the rocket turns up toward the other.
    RemoveObject(*Objects.head);
    for (int i = 0; i < 10; ++i) {
        UpdatePlayerShots();
    }
    EXPECT_EQ(r->work[2], 2);
}

TEST_F(ShotTest, AnUpperRocketStartsUpwardAndExplodesAtAWall)
{
    // The last argument is the start entry. This rocket sets off 2 units faster on both axes than
    // the one of entry 0 above, and the negative dy sends it upwards.
    PlayerShot* r = FireShot(kRowRocketUpper, 1100, 200, 1, 2);
    EXPECT_EQ(r->dx, 258);
    EXPECT_EQ(r->dy, -852);
    ColMapSetRect(ActiveLevel, 1000, 0, 400, 180);
    trace_.clear();
    for (int i = 0; i < 30 && r->row; ++i) {
        UpdatePlayerShots();
    }
    EXPECT_EQ(r->row, 0);
    // The explosion is itself a shot in the pool: the rocket frees its slot and one new shot takes
    // over, carrying the rocket's explosion strength.
    ASSERT_EQ(Shots.count, 1u);
    EXPECT_EQ(Shots.head->row, kRowExploUpper);
    EXPECT_EQ(Shots.head->passStrength, 30);
}

TEST_F(ShotTest, ABombFallsAfterItsStartAndExplodesOnTheFloor)
{
    // Fixed fall values make the run independent of the tuned ones: 64 units more each pass, up to
    // 2048, which is 4 px a pass.
    WeaponsTweak.bomb_y_accel = 64;
    WeaponsTweak.bomb_y_max_speed = 2048;
    ColMapSetRect(ActiveLevel, 1000, 300, 400, 180);
    PlayerShot* b = FireShot(kRowBombLower, 1100, 200, 2, 0);
    EXPECT_EQ(b->frameOffset, 1);
    EXPECT_EQ(b->box.h, 28);
    int steps = 0;
    while (b->row && steps < 200) {
        UpdatePlayerShots();
        ++steps;
    }
    EXPECT_EQ(b->row, 0);
    ASSERT_EQ(Shots.count, 1u);
    EXPECT_EQ(Shots.head->row, kRowExploLower);
    EXPECT_EQ(Shots.head->passStrength, 41);
}

// The table ends at row 27. A higher row number gives an empty row of kind kWeaponNone instead of
// reading beyond the end, both directly behind the table and far past it.
TEST_F(ShotTest, WeaponRowsPastTheTableReadAsEmpty)
{
    EXPECT_EQ(WeaponRow(27).kind, kWeaponPod);
    EXPECT_EQ(WeaponRow(28).kind, kWeaponNone);
    EXPECT_EQ(WeaponRow(200).kind, kWeaponNone);
    EXPECT_STREQ(WeaponRow(25).name, "explo");
    EXPECT_EQ(WeaponRow(4).blended, 1);
}
