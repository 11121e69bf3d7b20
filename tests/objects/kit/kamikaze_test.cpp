// The kamikaze dive: speed, move, crash, contact, pod and orbs, blink colours
// and the sound repeat.
#include "object_world.h"

#include "kit/enemy_pattern.h"
#include "kit/kamikaze.h"
#include "levelrun/game_tweak.h"
#include "math/angles.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

class KamikazeTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::Glada);
        BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
        // The table records "DestroyPod" and "DestroyPad" at each call; the
        // stand-ins say which orb it was.
        Modules.destroyPod.fn = [] {};
        Modules.destroyPad.fn = [](Pad& p) { TraceCall(p.upper ? "Orb(upper)" : "Orb(lower)"); };
    }
    GameObject* Diver(int32_t x, int32_t y)
    {
        GameObject* o = Spawn(ObjType::Glada, x, y);
        o->box = {0, 0, 32, 32};
        return o;
    }
    // A body for the pod or an orb, of the ship stand-in's 32 x 32 frame.
    static void Place(Drawable& d, int32_t x, int32_t y)
    {
        d.bankSlot = kShipSlot;
        d.firstFrame = 0;
        d.frameOffset = 0;
        d.width = 32;
        d.height = 32;
        d.x = x << 9;
        d.y = y << 9;
    }
    KamikazeDive Dive(int32_t accel, int32_t max) const { return KamikazeDive{accel, max, false, true, false, 22, 30}; }
};

TEST_F(KamikazeTest, SpeedRisesToTheLimitAndTheMoveFollowsTheAngle)
{
    GameObject* o = Diver(300, 200);
    uint16_t speed = 1000;
    const KamikazeDive d = Dive(100, 1250);
    // Angle 256 is straight left; the move uses the speed after this step's rise.
    const struct {
        int32_t speed;
        int32_t x;
    } expected[] = {
        {1100, 300 * 512 - 1100}, {1200, 300 * 512 - 2300}, {1250, 300 * 512 - 3550}, {1250, 300 * 512 - 4800}};
    for (const auto& e : expected) {
        EXPECT_EQ(KamikazeMove(*o, speed, 256, d), DiveStep::Flying);
        EXPECT_EQ(speed, e.speed);
        EXPECT_EQ(o->x, e.x);
        EXPECT_EQ(o->y, 200 * 512);
    }
}

TEST_F(KamikazeTest, TheOldSpeedRuleMovesBeforeTheRise)
{
    GameObject* o = Diver(300, 200);
    int32_t speed = 1000;
    KamikazeDive d = Dive(100, 3000);
    d.moveByOldSpeed = true;
    KamikazeMove(*o, speed, 256, d);
    EXPECT_EQ(speed, 1100);
    EXPECT_EQ(o->x, 300 * 512 - 1000);
    KamikazeMove(*o, speed, 256, d);
    EXPECT_EQ(o->x, 300 * 512 - 2100);
}

TEST_F(KamikazeTest, ADiagonalUsesTheSharedVelocityRule)
{
    // Angle 64 (up and right): x = s x 362 >> 9, y = -(s x 362 >> 9) with the
    // sine shifted before it is negated.
    GameObject* o = Diver(300, 200);
    int32_t speed = 999;
    KamikazeMove(*o, speed, 64, Dive(0, 999));
    const Velocity v = VelocityFromAngle(64, 999);
    EXPECT_EQ(v.dx, (SineTable[192] * 999) >> 9);
    EXPECT_EQ(o->x, 300 * 512 + v.dx);
    EXPECT_EQ(o->y, 200 * 512 + v.dy);
    EXPECT_EQ(v.dy, -((SineTable[64] * 999) >> 9));
}

TEST_F(KamikazeTest, AWallEndsTheDiveInAMidBlast)
{
    // A wall whose right edge is at x = 280: a diver moving 2 px a step from
    // x = 300 stops at 280 in the eleventh step.
    DrawMap(276, 150, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#",
                       "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    for (const bool fullStep : {false, true}) {
        GameObject* o = Diver(300, 200);
        const int layer = o->depthLayer;
        KamikazeDive d = Dive(0, 1024);
        d.fullStepOnCrash = fullStep;
        int32_t speed = 1024;
        int steps = 0;
        DiveStep r = DiveStep::Flying;
        trace_.clear();
        while (r == DiveStep::Flying && steps < 20) {
            r = KamikazeMove(*o, speed, 256, d);
            ++steps;
        }
        EXPECT_EQ(r, DiveStep::Crashed);
        EXPECT_EQ(steps, 11);
        EXPECT_EQ(o->type, 0); // removed
        const std::vector<std::string> blasts = Traced("SpawnBlast");
        ASSERT_FALSE(blasts.empty());
        // Centred on the body (x + (32 - 128) / 2): at 280 - 48, or after the full step at 278 - 48.
        EXPECT_EQ(blasts.back(), world::Format("SpawnBlast(%d,152,%d,1)", fullStep ? 230 : 232, layer)) << fullStep;
        for (size_t i = 0; i + 1 < blasts.size(); ++i) {
            EXPECT_EQ(blasts[i].substr(blasts[i].size() - 3), ",0)") << "the trail's blasts are small";
        }
    }
}

TEST_F(KamikazeTest, WithoutTheMapItFliesThroughWalls)
{
    DrawMap(276, 150, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#",
                       "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"});
    GameObject* o = Diver(300, 200);
    KamikazeDive d = Dive(0, 1024);
    d.againstMap = false;
    int32_t speed = 1024;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(KamikazeMove(*o, speed, 256, d), DiveStep::Flying);
    }
    EXPECT_EQ(o->x, 260 * 512);
}

TEST_F(KamikazeTest, ContactHurtsTheShipAndOnlyFullSpeedTakesThePod)
{
    GameObject* o = Diver(300, 200);
    PlaceShip(310, 210);
    PodRecord.state = 1;
    Place(PodRecord, 290, 190);
    EXPECT_EQ(KamikazeContact(*o, false), DiveStep::Flying);
    EXPECT_EQ(rec_.hitPlayerCalls, 1);
    EXPECT_TRUE(Traced("DestroyPod").empty());
    EXPECT_EQ(KamikazeContact(*o, true), DiveStep::Flying);
    EXPECT_EQ(rec_.hitPlayerCalls, 2);
    EXPECT_EQ(Traced("DestroyPod").size(), 1u);
}

TEST_F(KamikazeTest, OffTheScreenItIsRemovedWithoutTouchingAnything)
{
    GameObject* o = Diver(700, 200);
    PlaceShip(700, 200);
    EXPECT_EQ(KamikazeContact(*o, true), DiveStep::OffScreen);
    EXPECT_EQ(o->type, 0);
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
}

TEST_F(KamikazeTest, AtFullSpeedThePodAndEachActiveTouchingOrbExplode)
{
    GameObject* o = Diver(300, 200);
    PodRecord.state = 0; // no pod: nothing to destroy even when it would touch
    Place(PodRecord, 300, 200);
    Pads[0].upper = 1;
    Pads[1].upper = 0;
    Place(Pads[0], 310, 190);
    Place(Pads[1], 310, 215);
    Pads[0].active = 0;
    Pads[1].active = 1;
    KamikazeContact(*o, true);
    EXPECT_EQ(Traced("Destroy"), (std::vector<std::string>{"DestroyPad"}));
    EXPECT_EQ(Traced("Orb"), (std::vector<std::string>{"Orb(lower)"}));
    trace_.clear();
    PodRecord.state = 1;
    Pads[0].active = 1;
    Place(Pads[1], 400, 215); // the lower orb no longer touches
    KamikazeContact(*o, true);
    EXPECT_EQ(Traced("Destroy"), (std::vector<std::string>{"DestroyPod", "DestroyPad"}));
    EXPECT_EQ(Traced("Orb"), (std::vector<std::string>{"Orb(upper)"}));
}

TEST_F(KamikazeTest, BlinkColoursFollowTheWave)
{
    GameObject* o = Diver(300, 200);
    const struct {
        int32_t wave;
        uint32_t a, b;
    } cases[] = {{-512, 0xFFFFFFFFu, 0x000000u},
                 {0, 0xFFFF7F7Fu, 0x800000u},
                 {508, 0xFFFF0000u, 0xFF0000u},
                 {512, 0xFFFFFFFFu, 0x000000u},
                 {-300, 0xFFFFCACAu, 0x350000u}};
    for (const auto& c : cases) {
        KamikazeColours(*o, c.wave);
        EXPECT_EQ(o->colourA, c.a) << c.wave;
        EXPECT_EQ(o->colourB, c.b) << c.wave;
    }
    // The triangle-wave blink of the Taumel: phase 64 is the wave's 256 (b = 192), then + speed (8 bits).
    uint8_t blink = 64;
    KamikazeBlink(*o, blink, 200);
    EXPECT_EQ(o->colourB, 192u << 16);
    EXPECT_EQ(blink, 8);
}

TEST_F(KamikazeTest, TheSoundRepeatsItsCountAtTheTunedPeriod)
{
    GameTweak.kamikaze_sfx_time = 8;
    StartKamikazeSound(320, 3);
    EXPECT_EQ(LevelObjects.kamikazeX, 320);
    // It plays in the object pass of the same step, then every 8 steps.
    std::string counts;
    for (int i = 0; i < 20; ++i) {
        Step();
        counts += char('0' + LevelObjects.kamikazeCount);
    }
    EXPECT_EQ(counts, "22222222111111110000");
    EXPECT_EQ(LevelObjects.kamikazeTimer, 0);
    StartKamikazeSound(100, 0);
    EXPECT_EQ(LevelObjects.kamikazeTimer, 0);
}

} // namespace
