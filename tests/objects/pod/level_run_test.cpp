// The pod, the orbs and soaking through the real level run with the real
// ship: a generated 20,000 px level, scripted live keys per frame on a fake
// clock, synthetic objects placed by the test at fixed logic steps, level
// 1's kind-10 bullets (Boga-Schuss) as the enemy fire, and recorded runs
// played back from a fresh and from a dirty state.
#include "../player/level_run_fixture.h"
#include "pod_fixture.h"

#include <filesystem>

#include "level1/wave_enemies_tweak.h"
#include "objects/callback_ids.h"
#include "startup/main_flow.h"

using player_test::Count;

namespace {

constexpr uint8_t kGlada = ObjType::Glada;        // kind 3: the test's synthetic objects
constexpr uint8_t kBullet = ObjType::Boga_Schuss; // kind 10
constexpr int32_t kScrollStep = 1408;             // the level's scroll, 1/512 px a step

struct StepRecord {
    int32_t shipX, shipY, scrollX, scrollXFine;
    uint8_t dying;
    uint8_t podState;
    int32_t podX, podY;
    int16_t slice;
    int32_t padX[2], padY[2];
    uint8_t padActive[2];
    int32_t soakMeter, soakPower;
    uint8_t soaking, soakLevel;
    int64_t score;
    int8_t lives;
    uint8_t podBlink, padBlink[2];
    uint8_t padOwned[2];
};

StepRecord TakeStep()
{
    const Pod& p = PodRecord;
    return {Ship.x,
            Ship.y,
            ActiveLevel.scrollX,
            ActiveLevel.scrollXFine,
            Ship.dyingCounter,
            p.state,
            p.x,
            p.y,
            p.sliceMeter,
            {Pads[0].x, Pads[1].x},
            {Pads[0].y, Pads[1].y},
            {Pads[0].active, Pads[1].active},
            Ship.soakMeter,
            Ship.soakPower,
            Ship.soaking,
            Ship.soakLevel,
            GetScoreDigitsValue(Ship.score),
            Ship.lives,
            p.absorbBlink,
            {Pads[0].absorbBlink, Pads[1].absorbBlink},
            {Ship.upperPadOwned, Ship.lowerPadOwned}};
}

using Log = player_test::RunLog<StepRecord, TakeStep>;
std::function<void(uint32_t step)>& g_onStep = Log::onStep;
std::vector<StepRecord>& g_steps = Log::steps;
std::vector<uint64_t>& g_hashes = Log::hashes;

// The synthetic object of the contact tests: it sits on the pod every step
// and its energy never runs out, so that each step is one more slice; it
// goes with the pod.
void RiderUpdate(GameObject& o)
{
    if (PodRecord.state == PodNone) {
        RemoveObject(o);
        return;
    }
    o.x = PodRecord.x;
    o.y = PodRecord.y;
    o.SetEnergy(30000);
}

// The synthetic object that destroys the orbs it touches.
void OrbBreakerUpdate(GameObject& o) { ExplodeOrbsOnContact(o); }

int32_t Px(int32_t v) { return v >> 9; }

GameObject* Spawn(uint8_t type, int32_t x, int32_t y, uint8_t p1 = 0)
{
    SpawnRecord r;
    r.type = type;
    r.p1 = p1;
    return SpawnObject(Objects.tail, x, y, r);
}

// Boga-Schuss angles: p1 is half the angle of a 512-step circle.
constexpr uint8_t kLeft = 128, kDown = 192;

} // namespace

class PodLevelRunTest : public player_test::LevelRunTest<Log> {
protected:
    void SetUp() override
    {
        LevelRunTest::SetUp();
        zarn_writers::LevelFileSpec spec(20000);
        // A low ledge that only the docked pod reaches (the ship flies
        // above it), and a wall column further on.
        spec.SetSolid(700, 167, 16, 8);
        spec.SetSolid(4000, 0, 64, 480);
        files_.Write(0, spec, {});
        Fresh();
    }
    // The state of a new game, as the game start leaves it, with a ship as
    // tall as the game's (64 px): its docking areas are ship height - 48 and
    // - 40 high, and a flat ship never docks its pod.
    void Fresh()
    {
        ClearGame();
        player_test::LoadPlayerBanks(64);
        PrepareRun();
    }
    // A new game after whatever ran before: only what the game start sets.
    void Dirty()
    {
        int level = 0;
        uint32_t checkpoint = 0;
        NewGameSetUp(level, checkpoint);
        PrepareRun();
    }
    void PrepareRun()
    {
        player_test::SetTuningFixture();
        SetPodTuning();
        PrepareNewGame(RiderUpdate);
        Ship.podLevel = 1;
    }
    // The pod tests' pod and soak, with one speed at every level and a
    // weaker fired-away hit; the orbs flash a step longer; level 1's
    // bullets.
    static void SetPodTuning()
    {
        pod_test::SetPodTuning();
        PodTweakVars& t = PodTweak;
        t.anim_speed = {192, 192, 192};
        t.x_max_speed = {1440, 1440};
        t.y_max_speed = {720, 720};
        t.fired_away_strength = 200;
        PlayerTweak.pad_absorb_blink_time = 5;
        BogaTweakVars& b = BogaTweak;
        b.bullet_speed = 3600;
        b.bullet_soak_force = 400;
        b.bullet_soak_add = 50;
        b.bullet_soak_score = 3;
        b.bullet_soak_len = 3;
    }
};

namespace {

// The pod's excursion: S while the docked pod lies in the ledge (refused),
// S clear of it (fired away); the ship flies right to the waiting pod,
// which follows and docks at the front; the ship backs off to the left; a
// rider slices the pod to destruction;
// a weapon power-up brings it back from the left edge, and it docks again.
std::vector<uint32_t> ExcursionScript()
{
    std::vector<uint32_t> script(1100, 0);
    script[180] = ButtonS;
    script[230] = ButtonS;
    for (int t = 330; t < 420; ++t) {
        script[t] = ButtonRight;
    }
    for (int t = 470; t < 490; ++t) {
        script[t] = ButtonLeft;
    }
    return script;
}

void ExcursionEvents(uint32_t step)
{
    if (step == 560) {
        GameObject* o = Spawn(kGlada, Px(PodRecord.x), Px(PodRecord.y));
        ASSERT_NE(o, nullptr);
        o->SetEnergy(30000);
    }
    if (step == 700) {
        CollectPowerUp(1);
    }
}

int FirstStep(int from, const std::function<bool(const StepRecord&)>& pred)
{
    for (size_t i = static_cast<size_t>(from); i < g_steps.size(); ++i) {
        if (pred(g_steps[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int32_t ScreenX(int32_t x, const StepRecord& r) { return Px(x) - r.scrollX; }

} // namespace

TEST_F(PodLevelRunTest, ThePodsExcursionFromRefusedFireToItsReturnByAPowerUp)
{
    g_onStep = ExcursionEvents;
    Run(ExcursionScript());
    ASSERT_GT(g_steps.size(), 1090u);
    const auto glued = [](const StepRecord& r) { return r.podX == r.shipX + 65 * 512 && r.podY == r.shipY - 7 * 512; };
    // Docked at the front from the start; S at step 180 finds the pod's
    // box in the ledge (level x 700..715): it stays docked.
    for (int t : {0, 179, 180, 181, 229}) {
        EXPECT_EQ(g_steps[t].podState, PodAttachedFront) << t;
        EXPECT_TRUE(glued(g_steps[t])) << t;
    }
    EXPECT_LE(g_steps[180].scrollX + ScreenX(g_steps[180].podX, g_steps[180]) + 13, 715);
    EXPECT_GE(g_steps[180].scrollX + ScreenX(g_steps[180].podX, g_steps[180]) + 13 + 27, 700);
    // S at step 230: fired away, 6200 a step on top of the scroll.
    EXPECT_EQ(g_steps[230].podState, PodFiredAway);
    EXPECT_EQ(g_steps[231].podX - g_steps[230].podX, 6200 + g_steps[231].scrollXFine - g_steps[230].scrollXFine);
    EXPECT_EQ(g_steps[231].podY, g_steps[230].podY);
    // It leaves at the right edge: state 4 in the step its right edge
    // reaches screen x 640.
    const int left = FirstStep(230, [](const StepRecord& r) { return r.podState != PodFiredAway; });
    ASSERT_GT(left, 230);
    EXPECT_EQ(g_steps[left].podState, PodReturnRight);
    EXPECT_GE(ScreenX(g_steps[left].podX, g_steps[left]) + 42 - 1, 640);
    EXPECT_LT(ScreenX(g_steps[left - 1].podX, g_steps[left - 1]) + 42 - 1, 640);
    // It waits with its centre at screen x 500 plus the scroll that the
    // move adds after the approach (2.75 px), at the height of the ship's
    // centre.
    for (int t = left + 60; t < 380; t += 7) {
        const StepRecord& r = g_steps[t];
        EXPECT_EQ(r.podState, PodReturnRight) << t;
        EXPECT_GE(ScreenX(r.podX, r) + 21, 502) << t;
        EXPECT_LE(ScreenX(r.podX, r) + 21, 503) << t;
        EXPECT_EQ(Px(r.podY) + 31, Px(r.shipY) + 32) << t;
    }
    // The ship comes within 110 px (strict) of its centre: it follows.
    const int follow = FirstStep(left, [](const StepRecord& r) { return r.podState == PodFollowFront; });
    ASSERT_GT(follow, 330);
    const auto centreGap = [](const StepRecord& r) { return (Px(r.podX) + 21) - (Px(r.shipX) + 32); };
    EXPECT_LT(centreGap(g_steps[follow]), 110);
    EXPECT_GE(centreGap(g_steps[follow - 1]), 110);
    // ... and docks at the front, glued to the ship from then on.
    const int docked = FirstStep(follow, [](const StepRecord& r) { return r.podState == PodAttachedFront; });
    ASSERT_GT(docked, follow);
    EXPECT_LT(docked, follow + 20);
    for (int t = docked; t < 560; t += 13) {
        EXPECT_EQ(g_steps[t].podState, PodAttachedFront) << t;
        EXPECT_TRUE(glued(g_steps[t])) << t;
    }
    EXPECT_EQ(g_steps[559].slice, 0);
    // The rider from step 560 on: 15 heat for each step of contact, no
    // cooling; the 67th slice (1005) destroys the pod at step 627; every
    // 32 slices (16 / 512 each) score 1.
    EXPECT_EQ(g_steps[561].slice, 15);
    EXPECT_EQ(g_steps[600].slice, 40 * 15);
    EXPECT_EQ(g_steps[626].slice, 66 * 15);
    EXPECT_EQ(g_steps[626].podState, PodAttachedFront);
    EXPECT_EQ(g_steps[627].podState, PodNone);
    EXPECT_EQ(g_steps[627].slice, 1005);
    EXPECT_EQ(g_steps[591].score, 0);
    EXPECT_EQ(g_steps[592].score, 1);
    EXPECT_EQ(g_steps[623].score, 1);
    EXPECT_EQ(g_steps[624].score, 2);
    EXPECT_EQ(Count(trace_, "AddPodSlice(-1)"), 67);
    // Destroyed: parked at (-80, -80) px with its blast and sound at its
    // last centre; the meter cools from then on; the level is kept.
    // (the shot pass slices it before the ship and the pod move in the step)
    const int32_t cx = Px(g_steps[626].shipX + 65 * 512) + 21;
    EXPECT_EQ(g_steps[627].podX, -80 * 512);
    EXPECT_EQ(g_steps[627].podY, -80 * 512);
    EXPECT_EQ(Count(trace_, "PlayExploSfx(" + std::to_string(cx) + ",256)"), 1);
    EXPECT_EQ(g_steps[628].slice, 1005 - 45);
    EXPECT_EQ(g_steps[650].slice, 0);
    EXPECT_EQ(g_steps[699].podState, PodNone);
    // Power-up 1 at step 700: the pod comes in from the left edge, 10 px
    // beyond it, at the ship's height, following in front.
    EXPECT_EQ(Count(trace_, "BringInPod"), 1);
    const StepRecord& in = g_steps[701];
    EXPECT_EQ(in.podState, PodFollowFront);
    EXPECT_EQ(ScreenX(in.podX, in), -42 - 10);
    // It docks at the front again; the pod level went up by the power-up.
    const int again = FirstStep(701, [](const StepRecord& r) { return r.podState == PodAttachedFront; });
    ASSERT_GT(again, 701);
    EXPECT_TRUE(glued(g_steps[again]));
    EXPECT_EQ(g_steps.back().podState, PodAttachedFront);
    EXPECT_EQ(Ship.podLevel, 2);
    EXPECT_EQ(Count(trace_, "AttachPod(back)"), 0);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

namespace {

struct Tracked {
    ObjectRef ref = kNoObject;
    std::vector<int32_t> y;
};
Tracked g_bender;

GameObject* Bullet(int32_t x, int32_t y, uint8_t direction)
{
    GameObject* o = Spawn(kBullet, x, y, direction);
    EXPECT_NE(o, nullptr);
    return o;
}

void SoakEvents(uint32_t step)
{
    const int32_t sx = Px(Ship.x), sy = Px(Ship.y);
    if (step == 100) {
        CollectPowerUp(4);
    }
    if (step >= 150 && step <= 300 && step % 10 == 0) {
        Bullet(ActiveLevel.scrollX + 620, sy + 24, kLeft); // into the pod's field
    }
    if (step == 200) {
        Bullet(sx + 27 + 8, sy - 80, kDown); // onto the upper orb
    }
    if (step == 340) {
        GameObject* o = Bullet(ActiveLevel.scrollX + 600, sy - 90, kLeft);
        g_bender.ref = RefOf(*o);
    }
    if (g_bender.ref.slot != kNoObject.slot) {
        if (GameObject* o = Resolve(g_bender.ref)) {
            g_bender.y.push_back(o->y);
        }
    }
    if (step == 420) {
        RegisterTypeHandlers(kGlada, nullptr, OrbBreakerUpdate, DefaultHit, nullptr);
        GameObject* o = Spawn(kGlada, Px(Pads[0].x), Px(Pads[0].y));
        ASSERT_NE(o, nullptr);
        o->SetEnergy(30000);
    }
    if (step == 430) {
        CollectPowerUp(4);
    }
    if (step == 450) {
        Bullet(sx + 27 + 8, sy - 80, kDown); // where the upper orb was
    }
    if (step == 720) {
        CollectPowerUp(4);
    }
}

// Down for four steps once the camera's pan of the level start is over
// (the orbs lag and snap); F at step 320 (soaking until the meter is empty).
std::vector<uint32_t> SoakScript()
{
    std::vector<uint32_t> script(800, 0);
    for (int t = 300; t < 304; ++t) {
        script[t] = ButtonDown;
    }
    script[320] = ButtonF;
    return script;
}

} // namespace

TEST_F(PodLevelRunTest, SoakingAndOrbsAgainstAStreamOfBullets)
{
    PlayerTweak.soak_degrade = 200;
    g_bender = Tracked{};
    g_onStep = SoakEvents;
    Run(SoakScript());
    ASSERT_GT(g_steps.size(), 760u);
    // Power-up 4 at step 100 places both orbs beside the ship; in the
    // next step the camera's pan of the level start (168 a step) moves them
    // down and they have not caught up: they rest that far from their
    // places while the pan lasts.
    const StepRecord& placed = g_steps[101];
    EXPECT_EQ(placed.padActive[0], 1);
    EXPECT_EQ(placed.padActive[1], 1);
    EXPECT_EQ(placed.padX[0], placed.shipX + 27 * 512);
    EXPECT_EQ(placed.padY[0], placed.shipY - 13 * 512 + 168);
    EXPECT_EQ(placed.padY[1], placed.shipY + 49 * 512 + 168);
    EXPECT_EQ(g_steps[101].padX[1], g_steps[101].padX[0]);
    EXPECT_GT(g_steps[200].padY[0], g_steps[200].shipY - 13 * 512);
    // At rest they sit within half a pixel of their places (the speed
    // toward a place that close rounds to nothing). While the ship moves
    // down they aim at its place of one step earlier and lag behind it;
    // once it stops they close in to within half a pixel again and stay.
    const auto offset = [](int t, int pad) {
        return g_steps[t].padY[pad] - (g_steps[t].shipY + (pad == 0 ? -13 : 49) * 512);
    };
    EXPECT_EQ(offset(299, 0), 24);
    EXPECT_EQ(offset(299, 1), 24);
    EXPECT_EQ(g_steps[300].padY[0], g_steps[299].padY[0]); // the ship's move of step 300 is not seen yet
    for (int t = 301; t < 304; ++t) {
        EXPECT_GT(g_steps[t].shipY, g_steps[t - 1].shipY) << t;
        EXPECT_GT(g_steps[t].padY[0], g_steps[t - 1].padY[0]) << t;
        EXPECT_LE(g_steps[t].padY[0], g_steps[t - 1].shipY - 13 * 512) << t;
    }
    EXPECT_EQ(offset(303, 0), -6560);
    int closed = -1;
    for (int t = 304; t < 330 && closed < 0; ++t) {
        if (std::abs(offset(t, 0)) < 256 && std::abs(offset(t, 1)) < 256) {
            closed = t;
        }
    }
    EXPECT_EQ(closed, 311);
    for (int t = 317; t < 340; ++t) {
        EXPECT_EQ(offset(t, 0), -24) << t;
        EXPECT_EQ(offset(t, 1), -24) << t;
        EXPECT_EQ(Px(g_steps[t].padX[0]) - g_steps[t].scrollX, Px(g_steps[t].shipX) - g_steps[t].scrollX + 27) << t;
    }
    // Before F: every step regains 20; each absorbed bullet adds its 50.
    // The stream meets the pod's field, one bullet the upper orb.
    int podAbsorbs = 0, upperAbsorbs = 0, meterJumps = 0;
    for (int t = 110; t < 320; ++t) {
        const int32_t d = g_steps[t].soakMeter - g_steps[t - 1].soakMeter;
        EXPECT_TRUE(d == 20 || d == 70) << t << " " << d;
        meterJumps += d == 70 ? 1 : 0;
        podAbsorbs += g_steps[t].podBlink == 4 ? 1 : 0; // 5, less the step's own 1
        upperAbsorbs += g_steps[t].padBlink[0] == 4 ? 1 : 0;
        EXPECT_EQ(g_steps[t].padBlink[1], 0) << t;
    }
    EXPECT_EQ(upperAbsorbs, 1);
    EXPECT_EQ(podAbsorbs + upperAbsorbs, meterJumps);
    EXPECT_EQ(meterJumps, 14);
    // Every absorbed bullet scores 3 into the soak chain, which never times
    // out at one bullet in 10 steps: 3, 9, 27, ... 3^18 for 18 bullets (16 of
    // the stream, the orb's, the bent one).
    std::vector<int64_t> scores;
    for (const StepRecord& r : g_steps) {
        if (scores.empty() || scores.back() != r.score) {
            scores.push_back(r.score);
        }
    }
    std::vector<int64_t> chain{0};
    for (int i = 0; i < 18; ++i) {
        chain.push_back(chain.back() == 0 ? 3 : chain.back() * 3);
    }
    EXPECT_EQ(scores, chain);
    EXPECT_EQ(g_steps[319].score, 4782969); // 3^14 before F
    // F at step 320: soaking on; power 20 more each step up to 200, soak
    // level up to 5; the meter loses 200 and regains 20 each step.
    for (int t = 320; t < 335; ++t) {
        EXPECT_EQ(g_steps[t].soaking, 1) << t;
        EXPECT_EQ(g_steps[t].soakPower, std::min(20 * (t - 319), 200)) << t;
        EXPECT_EQ(g_steps[t].soakLevel, std::min(t - 319, 5)) << t;
    }
    EXPECT_EQ(g_steps[320].soakMeter, g_steps[319].soakMeter + 20 - 200);
    // The pull bends a bullet flying straight left toward the soak point:
    // it falls from 90 px above the ship a little faster every step, and
    // the pod absorbs it.
    ASSERT_GT(g_bender.y.size(), 5u);
    EXPECT_EQ(Px(g_bender.y[0]), Px(g_steps[340].shipY) - 90);
    for (size_t i = 2; i < g_bender.y.size(); ++i) {
        EXPECT_GT(g_bender.y[i] - g_bender.y[i - 1], g_bender.y[i - 1] - g_bender.y[i - 2] - 512) << i;
        EXPECT_GT(g_bender.y[i], g_bender.y[i - 1]) << i;
    }
    EXPECT_EQ(Resolve(g_bender.ref), nullptr);
    // The meter runs out: soaking ends in that step; power and level run
    // down step by step.
    const int empty = FirstStep(320, [](const StepRecord& r) { return r.soaking == 0; });
    ASSERT_GT(empty, 330);
    EXPECT_EQ(g_steps[empty].soakMeter, 0);
    EXPECT_EQ(g_steps[empty].soakPower, 200);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(g_steps[empty + k].soakPower, 200 - 20 * k) << k;
        EXPECT_EQ(g_steps[empty + k].soakLevel, std::max(5 - k, 0)) << k;
    }
    // The orb breaker at step 420 destroys the upper orb; power-up 4 at
    // step 430 does not replace it (the ship still owns it).
    EXPECT_EQ(g_steps[420].padActive[0], 1);
    EXPECT_EQ(g_steps[421].padActive[0], 0);
    EXPECT_EQ(g_steps[421].padX[0], -50 * 512);
    EXPECT_EQ(g_steps[421].padY[0], -50 * 512);
    EXPECT_EQ(g_steps[421].padActive[1], 1);
    EXPECT_EQ(g_steps[440].padActive[0], 0);
    EXPECT_EQ(g_steps[440].padOwned[0], 1);
    // The bullet dropped at step 450 meets no orb: the ship is hit.
    // (it is hit in the objects' pass, and the ship's own step counts the
    // explosion on at once)
    const int hit = FirstStep(450, [](const StepRecord& r) { return r.dying != 0; });
    ASSERT_GT(hit, 450);
    EXPECT_LT(hit, 470);
    EXPECT_EQ(g_steps[hit].dying, 2);
    EXPECT_EQ(FirstStep(0, [](const StepRecord& r) { return r.dying != 0; }), hit);
    EXPECT_EQ(g_steps[hit].soaking, 0);
    EXPECT_EQ(g_steps[hit].padActive[1], 1);
    // The restart: one life less, the meter back at soak_start, no orbs
    // owned; power-up 4 at step 720 places both again.
    const int restart = FirstStep(hit + 138, [](const StepRecord& r) { return r.dying == 0; });
    ASSERT_GT(restart, 0);
    // (3^18 points passed all ten extra-life thresholds: 2 + 10 lives)
    EXPECT_EQ(g_steps[hit - 1].lives, 12);
    EXPECT_EQ(g_steps[restart].lives, 11);
    EXPECT_EQ(g_steps[restart].soakMeter, 10000);
    EXPECT_EQ(g_steps[restart].padActive[0] + g_steps[restart].padActive[1], 0);
    EXPECT_EQ(g_steps[restart].padOwned[0] + g_steps[restart].padOwned[1], 0);
    EXPECT_EQ(g_steps[721].padActive[0] + g_steps[721].padActive[1], 2);
    EXPECT_EQ(g_steps[721].padY[0], g_steps[721].shipY - 13 * 512 + 168); // the restart's camera pan again
    EXPECT_EQ(Count(trace_, "PlacePad("), 4);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

namespace {

// A flight in the manner of the first scenario: fly-in, steering up and
// down while pushing right against the view's edge until the wall column
// at level x 4000 kills the ship, and the restart.
std::vector<uint32_t> FlightScript()
{
    std::vector<uint32_t> script(1450, 0);
    for (int t = 100; t < 1300; ++t) {
        script[t] = ButtonRight | ((t / 40) % 2 ? ButtonUp : ButtonDown);
    }
    for (int t : {150, 151, 400, 640}) {
        script[t] |= ButtonA;
    }
    return script;
}

// What runs before a dirty replay: another level with the bounce weapon's
// salvos (path buffers), the pod fired away and lost, bullets and orbs.
void DirtyEvents(uint32_t step)
{
    ExcursionEvents(step);
    if (step == 110) {
        CollectPowerUp(2); // the bounce
        CollectPowerUp(4);
    }
    if (step >= 150 && step <= 300 && step % 25 == 0) {
        Bullet(ActiveLevel.scrollX + 620, Px(Ship.y) + 24, kLeft);
    }
}
std::vector<uint32_t> DirtyScript()
{
    std::vector<uint32_t> script = ExcursionScript();
    for (int t = 120; t < 170; t += 2) {
        script[t] |= ButtonA;
    }
    script[350] |= ButtonF;
    return script;
}

} // namespace

TEST_F(PodLevelRunTest, RecordedRunsReplayFromAFreshAndADirtyState)
{
    struct Scenario {
        const char* name;
        std::vector<uint32_t> script;
        void (*events)(uint32_t);
        int32_t soakDegrade;
    };
    const Scenario scenarios[] = {
        {"flight", FlightScript(), nullptr, 30},
        {"soak", SoakScript(), SoakEvents, 200},
    };
    const std::filesystem::path folder = files_.prog() / "inputrec";
    int n = 0;
    for (const Scenario& sc : scenarios) {
        ++n;
        const auto prepare = [&] {
            PlayerTweak.soak_degrade = sc.soakDegrade;
            g_bender = Tracked{};
            g_onStep = sc.events;
        };
        Fresh();
        prepare();
        InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 27, 7, 0, n});
        Run(sc.script);
        const std::vector<uint64_t> recorded = g_hashes;
        const std::vector<StepRecord> recordedSteps = g_steps;
        ASSERT_TRUE(FlushInputRecording()) << sc.name;
        InputRecordMode = InputModeOff;
        std::filesystem::copy_file(folder / RecordFileName, folder / ("inputrec" + std::to_string(n)),
                                   std::filesystem::copy_options::overwrite_existing);
        // The run did what its scenario is about.
        if (n == 1) {
            EXPECT_EQ(FirstStep(0, [](const StepRecord& r) { return r.dying != 0; }) > 1000, true) << sc.name;
            EXPECT_EQ(recordedSteps.back().lives, 1) << sc.name;
        } else {
            EXPECT_EQ(recordedSteps.back().score, 387420489) << sc.name;
        }
        // From a fresh state.
        Fresh();
        prepare();
        StartInputPlayback(n);
        Run(std::vector<uint32_t>(sc.script.size(), 0)); // no keys of its own
        StopInputPlayback();
        ASSERT_EQ(g_hashes.size(), recorded.size()) << sc.name;
        EXPECT_EQ(g_hashes, recorded) << sc.name << " from a fresh state";
        // From a dirty state: another level first, then a new game.
        Fresh();
        PlayerTweak.soak_degrade = 30;
        g_onStep = DirtyEvents;
        Run(DirtyScript());
        ASSERT_GT(Count(trace_, "FireTrailWeapon(bounce)"), 0); // bounce salvos were fired
        Dirty();
        prepare();
        StartInputPlayback(n);
        Run(std::vector<uint32_t>(sc.script.size(), 0));
        StopInputPlayback();
        ASSERT_EQ(g_hashes.size(), recorded.size()) << sc.name;
        size_t first = 0;
        while (first < recorded.size() && g_hashes[first] == recorded[first]) {
            ++first;
        }
        EXPECT_EQ(first, recorded.size()) << sc.name << " from a dirty state: first differing step";
    }
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}
