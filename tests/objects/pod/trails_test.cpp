// The bounce and X-ray salvos: their shape from the docked pod and the
// ship's nose, the pool and budget limits, a head born in a wall, the
// bounce's reflection and stop with its segments on the same path, the
// X-ray's curve, reflections and stop, backward fire, the chain's removal
// off screen with the budget back to 0, and a refused salvo when no path
// buffer is free.
#include "trails/trails.h"
#include "pod_fixture.h"

namespace {

constexpr int32_t kShipSx = 100, kShipY = 200;

std::vector<PlayerShot*> List()
{
    std::vector<PlayerShot*> v;
    for (PlayerShot* s = Shots.head; s; s = s->next) {
        v.push_back(s);
    }
    return v;
}

std::vector<int> Rows()
{
    std::vector<int> r;
    for (PlayerShot* s : List()) {
        r.push_back(s->row);
    }
    return r;
}

} // namespace

class TrailTest : public PodTest {
protected:
    void SetUp() override
    {
        PodTest::SetUp();
        Modules.spawnPlayerShot.fn = pod_test::SpawnTrailShot;
        StartAt(1000, kShipSx, kShipY, 1);
    }
    // The shot pass: every live shot's update in list order.
    void UpdateShots()
    {
        for (PlayerShot* s : List()) {
            if (s->row != 0 && s->update) {
                s->update(*s);
            }
        }
    }
    static std::vector<int> ChainRows(int head, int segment, int funk, int n)
    {
        std::vector<int> r{head};
        r.insert(r.end(), n - 1, segment);
        r.push_back(funk);
        return r;
    }
    // Counts the path entries of the head with a reversal.
    static int Reversals(const PlayerShot& head)
    {
        const uint8_t* p = PathOf(head);
        int n = 0;
        for (int i = 0; p && i < kPathBufferBytes; ++i) {
            n += (p[i] != kPathEnd && (p[i] & 3)) ? 1 : 0;
        }
        return n;
    }
};

TEST_F(TrailTest, ABounceSalvoFromTheDockedPod)
{
    FireTrailWeapon(0);
    std::vector<int> want = ChainRows(7, 8, 13, 10);
    const std::vector<int> lower = want;
    want.insert(want.end(), lower.begin(), lower.end());
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(Ship.bounceBudget, 20);
    // From the pod's centre, 6 px apart on the diagonal back, lifted by 5.
    const int32_t ox = 1000 + kShipSx + 65 + pod_test::kPodW / 2;
    const int32_t yb = kShipY - 7 + pod_test::kPodH / 2 - 7;
    const std::vector<PlayerShot*> v = List();
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(v[k]->x >> 9, ox - 6 * k);
        EXPECT_EQ(v[k]->y >> 9, yb + 6 * k - 5);
        EXPECT_EQ(v[11 + k]->x >> 9, ox - 6 * k);
        EXPECT_EQ(v[11 + k]->y >> 9, yb - 6 * k + 5);
        EXPECT_EQ(v[k]->p1, 0);
        EXPECT_EQ(v[11 + k]->p1, 1);
        if (k > 0) {
            EXPECT_EQ(v[k]->link, ShotSlotOf(Shots, *v[k - 1]));
            EXPECT_EQ(v[k]->pathBorrowed, 1);
            EXPECT_EQ(PathOf(*v[k]), PathOf(*v[0]));
        }
    }
    EXPECT_EQ(v[10]->link, ShotSlotOf(Shots, *v[9]));
    EXPECT_EQ(v[10]->p3, 60);
    EXPECT_NE(PathOf(*v[0]), PathOf(*v[11]));
    // Heads up-right and down-right; frames 1 (upper) and 0 (lower).
    EXPECT_EQ(v[0]->dx, 512);
    EXPECT_EQ(v[0]->dy, -512);
    EXPECT_EQ(v[11]->dy, 512);
    EXPECT_EQ(v[0]->frameOffset, 1);
    EXPECT_EQ(v[11]->frameOffset, 0);
    EXPECT_EQ(v[0]->passStrength, 10);
    EXPECT_EQ(FreePathBufferCount(), 30);
}

TEST_F(TrailTest, TheBudgetAndThePoolLimitSalvos)
{
    PlayerTweak.bounce_length_lock = 30;
    FireTrailWeapon(0);
    EXPECT_EQ(Shots.count, 22u);
    FireTrailWeapon(0); // 20 + 20 > 30
    EXPECT_EQ(Shots.count, 22u);
    EXPECT_EQ(Ship.bounceBudget, 20);
    // The X-ray has its own budget; but the pool needs room for 2n + 2.
    ShotSpawn filler;
    filler.row = 1;
    while (Shots.count < kShotPoolSize - 21) {
        DefaultGameModules().spawnPlayerShot.fn(Shots.tail, 0, 0, filler);
    }
    FireTrailWeapon(1);
    EXPECT_EQ(Ship.xrayBudget, 0);
    Modules.killShot(*Shots.tail);
    FireTrailWeapon(1);
    EXPECT_EQ(Ship.xrayBudget, 20);
    EXPECT_EQ(Shots.count, uint32_t(kShotPoolSize));
}

TEST_F(TrailTest, AHeadBornInAWallFiresOnlyTheOtherChain)
{
    const int32_t ox = 1000 + kShipSx + 65 + pod_test::kPodW / 2;
    const int32_t yb = kShipY - 7 + pod_test::kPodH / 2 - 7;
    ColMapSetRect(ActiveLevel, ox + 5, yb - 5 + 5, 4, 4); // the upper head's box
    FireTrailWeapon(0);
    EXPECT_EQ(Rows(), ChainRows(7, 8, 13, 10));
    EXPECT_EQ(List()[0]->p1, 1);
    EXPECT_EQ(Ship.bounceBudget, 10);
    EXPECT_EQ(FreePathBufferCount(), 31);
}

TEST_F(TrailTest, ABounceReflectsOnceAndStopsAtItsSecondContactWithItsSegmentsOnItsPath)
{
    // From the ship's nose (no pod): a ceiling 40 px above, a floor 60 px
    // below the start.
    DestroyPod();
    const int32_t ox = 1000 + kShipSx + 47, oy = kShipY + pod_test::kShipH / 2;
    ColMapSetRect(ActiveLevel, ox - 100, oy - 7 - 5 - 40 - 8, 400, 8);
    ColMapSetRect(ActiveLevel, ox - 100, oy + 60, 400, 8);
    FireTrailWeapon(0);
    const std::vector<PlayerShot*> all = List();
    PlayerShot* head = all[0];
    const std::vector<PlayerShot*> segments(all.begin() + 1, all.begin() + 10);
    std::vector<std::pair<int32_t, int32_t>> stops(9, {0, 0});
    int32_t headStopX = 0, headStopY = 0;
    bool headStopped = false;
    for (int step = 0; step < 60 && head->row == 7; ++step) {
        UpdateShots();
        if (!headStopped && head->update == Bounce_UpdateEnd) {
            headStopped = true;
            headStopX = head->x;
            headStopY = head->y;
            EXPECT_EQ(Reversals(*head), 2); // the reflection and the stopping contact
        }
        for (int k = 0; k < 9; ++k) {
            if (segments[k]->row == 8 && segments[k]->update == Trail_UpdateHidden && stops[k].first == 0) {
                stops[k] = {segments[k]->x, segments[k]->y};
            }
        }
    }
    ASSERT_TRUE(headStopped);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(stops[k].first, headStopX);
        EXPECT_EQ(stops[k].second, headStopY);
    }
    // Then the chain is gone with its budget.
    EXPECT_EQ(head->row, 0);
}

TEST_F(TrailTest, TheXrayFollowsItsCurveThenReflectsAndStops)
{
    FireTrailWeapon(1);
    PlayerShot* head = List()[0];
    const int32_t x0 = head->x, y0 = head->y;
    EXPECT_EQ(head->frameOffset, 2);
    for (int i = 0; i < 7; ++i) {
        UpdateShots();
    }
    // 70 sub-steps up-right; the code at 69 (6) shows frame 8.
    EXPECT_EQ(head->x - x0, 70 * 512);
    EXPECT_EQ(head->y - y0, -70 * 512);
    EXPECT_EQ(head->frameOffset, 8);
    UpdateShots();
    // The code 7 at 70 levels it out after that sub-step's move.
    EXPECT_EQ(head->x - x0, 80 * 512);
    EXPECT_EQ(head->y - y0, -71 * 512);
    EXPECT_EQ(head->dy, 0);
    EXPECT_EQ(head->frameOffset, 14);
    // The lower chain mirrors it vertically.
    PlayerShot* lower = List()[11];
    EXPECT_EQ(lower->dy, 0);
    // A corridor: the head reflects between a ceiling and a floor and stops
    // at the fourth contact after the first one.
    const int32_t hx = head->x >> 9, hy = head->y >> 9;
    ColMapSetRect(ActiveLevel, hx + 30, hy - 200, 8, 400);
    ColMapSetRect(ActiveLevel, hx - 400, hy + 13 - 30, 800, 4);
    ColMapSetRect(ActiveLevel, hx - 400, hy + 13 + 6 + 30, 800, 4);
    for (int step = 0; step < 100 && head->update == Xray_Update; ++step) {
        UpdateShots();
    }
    EXPECT_EQ(head->update, Xray_UpdateEnd);
    EXPECT_EQ(Reversals(*head), 1 + 3);
}

TEST_F(TrailTest, FiredFromAPodDockedAtTheBackBothWeaponsFlyLeftWithMirroredFrames)
{
    AttachPod(false);
    FireTrailWeapon(0);
    PlayerShot* b = List()[0];
    EXPECT_EQ(b->dx, -512);
    EXPECT_EQ(b->frameOffset, 0);
    EXPECT_EQ(List()[11]->frameOffset, 1);
    EXPECT_EQ(List()[1]->x >> 9, (b->x >> 9) + 6);
    FireTrailWeapon(1);
    PlayerShot* x = List()[22];
    EXPECT_EQ(x->row, 14);
    EXPECT_EQ(x->dx, -512);
    EXPECT_EQ(x->frameOffset, 27);
    for (int i = 0; i < 7; ++i) {
        UpdateShots();
    }
    EXPECT_EQ(x->frameOffset, 21); // 8 mirrored: (27 - 8) + 2
}

TEST_F(TrailTest, AChainThatLeavesTheViewIsRemovedWithItsBudget)
{
    trace_.clear();
    FireTrailWeapon(0);
    FireTrailWeapon(1);
    EXPECT_EQ(Ship.bounceBudget, 20);
    EXPECT_EQ(Ship.xrayBudget, 20);
    for (int step = 0; step < 200 && Shots.count > 0; ++step) {
        UpdateShots();
    }
    EXPECT_EQ(Shots.count, 0u);
    EXPECT_EQ(Ship.bounceBudget, 0);
    EXPECT_EQ(Ship.xrayBudget, 0);
    EXPECT_EQ(FreePathBufferCount(), kPathBufferCount);
    EXPECT_EQ(Trace("KillTrailChain").size(), 4u);
}

TEST_F(TrailTest, NoFreePathBufferRefusesTheChain)
{
    ShotSpawn holder;
    holder.row = 1;
    for (int i = 0; i < kPathBufferCount - 1; ++i) {
        PlayerShot* h = DefaultGameModules().spawnPlayerShot.fn(Shots.tail, 0, 0, holder);
        ASSERT_TRUE(AllocPathBuffer(*h));
    }
    PlayerShot outside; // not a shot of the pool: no buffer
    EXPECT_FALSE(AllocPathBuffer(outside));
    EXPECT_EQ(FreePathBufferCount(), 1);
    FireTrailWeapon(0); // one buffer: the upper chain only
    std::vector<int> rows = Rows();
    rows.erase(rows.begin(), rows.begin() + (kPathBufferCount - 1));
    EXPECT_EQ(rows, ChainRows(7, 8, 13, 10));
    EXPECT_EQ(Ship.bounceBudget, 10);
    EXPECT_EQ(Trace("TrailChainRefused"), (std::vector<std::string>{"TrailChainRefused(1)"}));
    FireTrailWeapon(0);
    EXPECT_EQ(Shots.count, 11u + kPathBufferCount - 1);
    EXPECT_EQ(Ship.bounceBudget, 10);
}

TEST_F(TrailTest, AHeadRemovedOnItsOwnGivesBackItsBufferAndItsSegmentsEnd)
{
    FireTrailWeapon(0);
    EXPECT_EQ(FreePathBufferCount(), kPathBufferCount - 2);
    const std::vector<PlayerShot*> v = List();
    Modules.killShot(*v[0]); // as a pool reset or a plain kill would
    EXPECT_EQ(FreePathBufferCount(), kPathBufferCount - 1);
    EXPECT_EQ(PathOf(*v[1]), nullptr);
    // A new salvo takes the buffer; the old segments do not read it.
    FireTrailWeapon(0);
    UpdateShots();
    EXPECT_EQ(v[1]->update, Trail_UpdateHidden);
    EXPECT_EQ(v[1]->colourA, 0u);
    EXPECT_EQ(v[12]->update, BounceTrail_Update); // the lower chain flies on
}
