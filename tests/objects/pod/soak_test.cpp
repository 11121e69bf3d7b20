// Soaking and the protector orbs against synthetic kind-10 bullets: the
// orbs' lag and snap, absorption by the pod's soak field and by the orbs
// (once per bullet), the meter and its cap, the soak score, the switch and
// the power ramp, the look by soak level, the warning blink, orbs lost on
// contact until the next start, and a replay of the same steps hashing the
// same from a fresh and from a dirty state.
#include <cstdlib>
#include <cstring>

#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "pod_fixture.h"

namespace {

constexpr int32_t kShipSx = 100, kShipY = 200;

int32_t Fx(int32_t px) { return px * 512; }

} // namespace

TEST_F(PodTest, OrbsArePlacedBesideTheShipLagOneStepAndSnap)
{
    StartAt(1000, kShipSx, kShipY, 1);
    EXPECT_EQ(Pads[0].active, 0);
    EXPECT_EQ(Pads[0].x, Fx(-50));
    PlacePad(Pads[0]);
    PlacePad(Pads[1]);
    EXPECT_EQ(Pads[0].x, Ship.x + Fx(27));
    EXPECT_EQ(Pads[0].y, Ship.y - Fx(13));
    EXPECT_EQ(Pads[1].y, Ship.y + Fx(49));
    const int32_t x0 = Pads[0].x;
    Step(4, 0); // the target is the ship's place of one step earlier: here
    EXPECT_EQ(Pads[0].x, x0);
    EXPECT_EQ(Pads[0].speed, 0);
    Step(4, 0); // 4 px behind: wanted 8 x sqrt(2048^2 >> 9) = 720, speed 512
    EXPECT_EQ(Pads[0].speed, 512);
    EXPECT_EQ(Pads[0].x, x0 + 512);
    EXPECT_EQ(Pads[1].x, x0 + 512);
    // The ship stops: the orbs close in and come to rest within half a
    // pixel of their places (closer than that the wanted speed is 0).
    Steps(50);
    for (const Pad& pad : Pads) {
        EXPECT_EQ(pad.speed, 0);
        EXPECT_LE(std::abs(pad.x - (Ship.x + Fx(27))), 256);
    }
    EXPECT_EQ(Pads[0].y, Ship.y - Fx(13));
    EXPECT_EQ(Pads[1].y, Ship.y + Fx(49));
    const int32_t rest = Pads[0].x;
    Steps(5);
    EXPECT_EQ(Pads[0].x, rest);
}

TEST_F(PodTest, ThePodsSoakFieldAbsorbsAndFillsTheMeter)
{
    StartAt(1000, kShipSx, kShipY, 1);
    // Inside the soak field (the whole frame) but outside the body's box.
    const int32_t px = PodRecord.x >> 9, py = PodRecord.y >> 9;
    GameObject* b = Bullet(px + 1, py + 1, 250, 7);
    const int slot = SlotOf(*b);
    // One just outside the field is left alone.
    GameObject* away = Bullet(px + pod_test::kPodW, py + 1, 250, 7);
    const int awaySlot = SlotOf(*away);
    EXPECT_FALSE(ObjectsCollide(*b, PodRecord));
    Ship.soakMeter = 1000;
    const ScoreDigits before = Ship.score;
    Step();
    EXPECT_EQ(Objects.records[slot].type, 0);
    EXPECT_EQ(Objects.records[awaySlot].type, ObjType::Boga_Schuss);
    EXPECT_EQ(Ship.soakMeter, 1250);
    EXPECT_NE(std::memcmp(&before, &Ship.score, sizeof before), 0);
    EXPECT_EQ(PodRecord.frameOffset, 0); // back to its own frame
    // The absorb flash: full grey, then four steps down.
    EXPECT_EQ(PodRecord.colourB, 0xFFFFFFu);
    EXPECT_EQ(PodRecord.absorbBlink, 4);
    Step();
    EXPECT_EQ(PodRecord.colourB, 0xCCCCCCu); // 4 x 255 / 5 = 204
    Steps(4);
    EXPECT_EQ(PodRecord.colourB, 0u);
    // The meter stops at soak_max.
    Ship.soakMeter = 19950;
    Bullet(px + 1, py + 1, 250);
    Step();
    EXPECT_EQ(Ship.soakMeter, 20000);
}

TEST_F(PodTest, ABulletTouchingThePodAndAnOrbIsAbsorbedOnce)
{
    StartAt(1000, kShipSx, kShipY, 1, true);
    ASSERT_EQ(Pads[0].active, 1);
    // The upper orb covers ship x + 27..50, the pod's field + 65..118: a
    // 16-px bullet from + 50 touches both.
    GameObject* b = Bullet(1000 + kShipSx + 50, kShipY - 6, 100);
    ASSERT_TRUE(ObjectsCollide(*b, Pads[0]));
    Ship.soakMeter = 0;
    Step();
    EXPECT_EQ(Ship.soakMeter, 100);
    EXPECT_EQ(PodRecord.absorbBlink, 4); // the pod took it
    EXPECT_EQ(Pads[0].absorbBlink, 0);
    // An orb alone: its own blink time (4 here).
    Bullet(1000 + kShipSx + 27, kShipY + 49 + 8, 100);
    Step();
    EXPECT_EQ(Ship.soakMeter, 200);
    EXPECT_EQ(Pads[1].colourB, 0xFFFFFFu);
    EXPECT_EQ(Pads[1].absorbBlink, 3);
}

TEST_F(PodTest, TheSoakSwitchAndThePowerRamp)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Ship.soakMeter = 0;
    Step(0, 0, 0, true); // an empty meter: nothing
    EXPECT_EQ(Ship.soaking, 0);
    Ship.soakMeter = 600;
    Step(0, 0, 0, true);
    EXPECT_EQ(Ship.soaking, 1);
    EXPECT_EQ(Ship.soakPower, 20);
    EXPECT_EQ(Ship.soakLevel, 1);
    EXPECT_EQ(Ship.soakMeter, 570);
    EXPECT_EQ(Ship.pullActive, 1);
    EXPECT_EQ(Ship.soakColourB, 0x303030u);
    EXPECT_EQ(Ship.soakPointX, (PodRecord.x >> 9) + pod_test::kPodW / 2);
    EXPECT_EQ(Ship.soakPointY, (PodRecord.y >> 9) + pod_test::kPodH / 2);
    Step(0, 0, 0, true); // pressing again changes nothing
    EXPECT_EQ(Ship.soaking, 1);
    Steps(8);
    EXPECT_EQ(Ship.soakPower, 200);
    EXPECT_EQ(Ship.soakLevel, 5);
    EXPECT_EQ(Ship.soakColourB, 0xC0C0C0u);
    const uint8_t level5[14] = {88, 192, 64, 128, 192, 64, 104, 144, 192, 48, 96, 136, 168, 208};
    EXPECT_EQ(std::memcmp(Ship.soakTrail, level5, 14), 0);
    EXPECT_EQ(std::memcmp(Ship.soakTrailFull, level5, 14), 0);
    EXPECT_EQ(Ship.soakMeter, 300);
    Steps(10); // 30 per step: empty after ten more steps
    EXPECT_EQ(Ship.soakMeter, 0);
    EXPECT_EQ(Ship.soaking, 0);
    EXPECT_EQ(Ship.soakPower, 200); // switched off at the end of that step
    EXPECT_EQ(Ship.soakLevel, 5);
    Steps(9);
    EXPECT_EQ(Ship.soakPower, 20);
    EXPECT_EQ(Ship.pullActive, 1);
    Step();
    EXPECT_EQ(Ship.soakPower, 0);
    EXPECT_EQ(Ship.pullActive, 0);
    EXPECT_EQ(Ship.soakLevel, 0);
    // With the pod gone the key does nothing.
    Ship.soakMeter = 600;
    DestroyPod();
    Step(0, 0, 0, true);
    EXPECT_EQ(Ship.soaking, 0);
}

TEST_F(PodTest, LosingThePodStopsSoaking)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Ship.soakMeter = 5000;
    Step(0, 0, 0, true);
    ASSERT_EQ(Ship.soaking, 1);
    DestroyPod();
    EXPECT_EQ(Ship.soaking, 0);
}

TEST_F(PodTest, TheSoakWarningBlinksBelowItsLimit)
{
    StartAt(1000, kShipSx, kShipY, 1);
    Ship.soakMeter = 5030;
    Step(0, 0, 0, true); // 5000 after the step: at the limit
    EXPECT_EQ(Ship.soakBlinkPhase, 30);
    EXPECT_EQ(Ship.soakBlinkStrength, 8);
    Steps(20);
    EXPECT_EQ(Ship.soakBlinkPhase, uint8_t(30 * 21));
    EXPECT_EQ(Ship.soakBlinkStrength, 128);
    Ship.soakMeter = 30; // empties this step: soaking off, the blink stops
    Step();
    EXPECT_EQ(Ship.soakBlinkStrength, 0);
    EXPECT_EQ(Ship.soakBlinkPhase, 0);
}

TEST_F(PodTest, AnOrbDestroyedOnContactStaysAwayUntilTheNextStart)
{
    StartAt(1000, kShipSx, kShipY, 1, true);
    GameObject* enemy = Bullet(1000 + kShipSx + 27 + 4, kShipY - 13 + 4);
    trace_.clear();
    ExplodePodOnContact(*enemy); // the pod is elsewhere; the upper orb goes
    EXPECT_EQ(PodRecord.state, PodAttachedFront);
    EXPECT_EQ(Pads[0].active, 0);
    EXPECT_EQ(Pads[0].x, Fx(-50));
    EXPECT_EQ(Pads[1].active, 1);
    EXPECT_EQ(Ship.upperPadOwned, 1);
    const int32_t cx = 1000 + kShipSx + 27 + pod_test::kOrbW / 2, cy = kShipY - 13 + pod_test::kOrbH / 2;
    EXPECT_EQ(Trace("SpawnBlast"), (std::vector<std::string>{"SpawnBlast(" + std::to_string(cx - 38) + "," +
                                                             std::to_string(cy - 38) + ",5,0)"}));
    EXPECT_EQ(Trace("PlayExploSfx"), (std::vector<std::string>{"PlayExploSfx(" + std::to_string(cx) + ",256)"}));
    Steps(3);
    EXPECT_EQ(Pads[0].active, 0);
    // The next start brings it back.
    ClearDrawLists();
    Modules.initPad(Pads[0], true);
    EXPECT_EQ(Pads[0].active, 1);
    EXPECT_EQ(Pads[0].x, Ship.x + Fx(27));
}

// The soak scenario as a script: the ship flies a wave, bullets come at it
// in a stream, the pull goes on, the pod is fired and docks again.
class PodReplayTest : public PodTest {
protected:
    std::vector<uint64_t> RunScript()
    {
        StartAt(1000, kShipSx, kShipY, 2, true);
        std::vector<uint64_t> hashes;
        for (int i = 0; i < 120; ++i) {
            if (i % 6 == 0) {
                Bullet(ActiveLevel.scrollX + 420, kShipY - 20 + (i % 36), 120, 5);
            }
            for (GameObject* o = Objects.head; o; o = o->next) {
                o->x -= Fx(9);
            }
            if (i == 70) {
                FirePod();
            }
            if (i == 100) {
                AttachPod(false);
            }
            Step((i / 10) % 2 ? 1 : -1, (i / 7) % 2 ? 2 : -2, 1024, i == 20);
            hashes.push_back(EngineStateHash());
        }
        return hashes;
    }
    void Fresh()
    {
        TearDown();
        SetUp();
    }
};

TEST_F(PodReplayTest, TheSameStepsHashTheSameFromAFreshAndADirtyState)
{
    ResetUnregisteredCallbackCount();
    const std::vector<uint64_t> first = RunScript();
    // The script did something: bullets were soaked and the pod moved.
    EXPECT_GT(Ship.soakMeter, 10000 - 120 * 30);
    EXPECT_EQ(PodRecord.state, PodAttachedBack);
    // Dirty: leave the pod, orbs and meter in another state first.
    Fresh();
    StartAt(3000, 300, 100, 3, true);
    FirePod();
    Steps(40, 2, 1, 512);
    DestroyPad(Pads[1]);
    Fresh();
    const std::vector<uint64_t> again = RunScript();
    EXPECT_EQ(first, again);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}
