// The pod, orbs and trail weapons as the game installs them: the module
// table's entries, the weapon table's rows 7..20, the debug key that kills
// the ship, and salvos fired by the ship's own control step.
#include "../player/player_fixture.h"

#include "levelrun/pod_tweak.h"
#include "modules/game_modules.h"
#include "pod/pads.h"
#include "pod/pod.h"
#include "trails/trails.h"

using player_test::Count;

namespace {

class WiringTest : public PlayerTest { };

TEST_F(WiringTest, TheGameRunsThePodOrbAndTrailEntriesNotTheTablesDefaults)
{
    const GameModules& d = DefaultGameModules();
    EXPECT_EQ(Modules.initPod.fn, &InitPod);
    EXPECT_EQ(Modules.updatePod.fn, &UpdatePod);
    EXPECT_EQ(Modules.addPodSlice.fn, &AddPodSlice);
    EXPECT_EQ(Modules.destroyPod.fn, &DestroyPod);
    EXPECT_EQ(Modules.initPad.fn, &InitPad);
    EXPECT_EQ(Modules.padStep.fn, &PadStep);
    EXPECT_EQ(Modules.destroyPad.fn, &DestroyPad);
    EXPECT_EQ(Modules.bounceUpdateEnd.fn, &Bounce_UpdateEnd);
    EXPECT_EQ(Modules.xrayUpdateEnd.fn, &Xray_UpdateEnd);
    EXPECT_NE(Modules.bringInPod.fn, d.bringInPod.fn);
    EXPECT_NE(Modules.killShip.fn, d.killShip.fn);
    // The power-up's entry is the real BringInPod: from the left edge.
    StartAt(2000);
    Ship.podLevel = 2;
    Modules.bringInPod();
    EXPECT_EQ(PodRecord.state, PodFollowFront);
    EXPECT_EQ(PodRecord.x >> 9, 2000 - PodRecord.width - 10);
    EXPECT_EQ(PodRecord.followLock, PodTweak.follow_lock_time);
}

TEST_F(WiringTest, TheWeaponTablesTrailRowsCallTheTrailOperations)
{
    struct Row {
        int row;
        const char* name;
        uint8_t kind;
        ShotUpdateFn init, update;
    };
    const Row rows[] = {
        {7, "bounce", 3, Bounce_Init, Bounce_Update},
        {8, "bounce", 3, BounceTrail_Init, BounceTrail_Update},
        {9, "bounce", 3, Bounce_Init, Bounce_Update},
        {10, "bounce", 3, BounceTrail_Init, BounceTrail_Update},
        {11, "bounce", 3, Bounce_Init, Bounce_Update},
        {12, "bounce", 3, BounceTrail_Init, BounceTrail_Update},
        {13, "bouncefunk", 6, BounceFunk_Init, BounceFunk_Update},
        {14, "xray_up", 4, Xray_Init, Xray_Update},
        {15, "xray_up", 4, XrayTrail_Init, XrayTrail_Update},
        {16, "xray_up", 4, Xray_Init, Xray_Update},
        {17, "xray_up", 4, XrayTrail_Init, XrayTrail_Update},
        {18, "xray_up", 4, Xray_Init, Xray_Update},
        {19, "xray_up", 4, XrayTrail_Init, XrayTrail_Update},
        {20, "bouncefunk", 6, XrayFunk_Init, XrayFunk_Update},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        const WeaponType& w = WeaponRow(r.row);
        EXPECT_STREQ(w.name, r.name);
        EXPECT_EQ(w.kind, r.kind);
        EXPECT_EQ(w.blended, 0);
        EXPECT_EQ(w.init, r.init);
        EXPECT_EQ(w.update, r.update);
        EXPECT_EQ(w.init, TrailRowInit(r.row));
        EXPECT_EQ(w.update, TrailRowUpdate(r.row));
    }
}

TEST_F(WiringTest, TheKillKeyIsTheShipsFatalHit)
{
    StartAt(1000);
    Modules.killShip();
    EXPECT_EQ(Ship.dyingCounter, 1);
    EXPECT_EQ(Count(trace_, "PlaySfx(3,"), 1);
    // Once dying, or while flying in, it does nothing more.
    trace_.clear();
    Modules.killShip();
    EXPECT_EQ(Ship.dyingCounter, 1);
    EXPECT_EQ(Count(trace_, "PlaySfx("), 0);
    StartAt(1000);
    Ship.flyingIn = 1;
    Modules.killShip();
    EXPECT_EQ(Ship.dyingCounter, 0);
    // With the debug tuning's invincibility it counts as a hit but kills not.
    Ship.flyingIn = 0;
    DebugTweak.invincible = 1;
    Modules.killShip();
    EXPECT_EQ(Ship.dyingCounter, 0);
    DebugTweak.invincible = 0;
}

TEST_F(WiringTest, TheShipsFireKeyFiresBounceAndXraySalvosFromTheDockedPod)
{
    WeaponsTweakVars& w = WeaponsTweak;
    w.bounce_length = {10, 10, 10};
    w.xray_length = {10, 10, 10};
    w.bounce_num_prall = {2, 2, 2};
    w.xray_num_prall = {3, 3, 3};
    w.bounce_speed = w.xray_speed = 10;
    w.bounce_dy = 5;
    PlayerTweak.bounce_length_lock = PlayerTweak.xray_length_lock = 200;
    StartAt(1000);
    Ship.podLevel = 1;
    Ship.mainWeapon = 1; // the bounce
    Modules.initPod();
    ASSERT_EQ(PodRecord.state, PodAttachedFront);
    Step(ButtonA);
    EXPECT_EQ(Count(trace_, "FireTrailWeapon(bounce)"), 1);
    // The gun's shot, then two chains (upper, lower): head, nine segments,
    // sparkle.
    std::vector<int> chain{7};
    chain.insert(chain.end(), 9, 8);
    chain.push_back(13);
    std::vector<int> want{kRowSchuss};
    want.insert(want.end(), chain.begin(), chain.end());
    want.insert(want.end(), chain.begin(), chain.end());
    EXPECT_EQ(player_test::ShotRows(), want);
    EXPECT_EQ(Ship.bounceBudget, 20);
    EXPECT_EQ(Ship.bounceLock, PlayerTweak.bounce_lock - 1); // set, then counted down in the same step
    // The heads move by the table's update: 10 px a step on their diagonals.
    const PlayerShot* head = Shots.head->next;
    ASSERT_EQ(head->row, 7);
    const int32_t x0 = head->x, y0 = head->y;
    Step(0);
    EXPECT_EQ(head->x - x0, 10 * 512);
    EXPECT_EQ(head->y - y0, -10 * 512);
    // The X-ray once the lock has run out.
    Ship.mainWeapon = 2;
    Steps(PlayerTweak.xray_lock, 0);
    trace_.clear();
    Step(ButtonA);
    EXPECT_EQ(Count(trace_, "FireTrailWeapon(xray)"), 1);
    EXPECT_EQ(Ship.xrayBudget, 20);
    int heads = 0, segments = 0, sparkles = 0;
    for (const PlayerShot* s = Shots.head; s; s = s->next) {
        heads += s->row == 14 ? 1 : 0;
        segments += s->row == 15 ? 1 : 0;
        sparkles += s->row == 20 ? 1 : 0;
    }
    EXPECT_EQ(heads, 2);
    EXPECT_EQ(segments, 18);
    EXPECT_EQ(sparkles, 2);
}

} // namespace
