// The charge effect's particles and the ship's charge sound.
#include "player_fixture.h"

using player_test::Count;

namespace {

// The fade curve built the slow way: every unit of weight listed in order.
std::vector<uint8_t> SlowFadeCurve()
{
    std::vector<int> units;
    for (int i = 0; i < 1024; ++i) {
        // 147456 is 384 squared, so the weight climbs to 255 at 384, stays there up to 640 and
        // falls the same way. Division truncates: 24 x 24 x 255 / 147456 is 0, so indices 0 to 24
        // never enter the list.
        int64_t w = i < 384   ? int64_t(i) * i * 255 / 147456
                    : i < 640 ? 255
                              : int64_t(1024 - i) * (1024 - i) * 255 / 147456;
        for (int64_t k = 0; k < w; ++k) {
            units.push_back(i);
        }
    }
    std::vector<uint8_t> t(1024, 0);
    for (size_t u = 0; u < units.size(); ++u) {
        // There are far more units than entries, so many land on the same one and the last written
        // stays. The order of the list therefore matters.
        t[u * 1024 / units.size()] = static_cast<uint8_t>(units[u] * 255 / 1023);
    }
    return t;
}

// One mask bit stands for each living particle.
int Live(const ChargeEffect& e) { return __builtin_popcount(e.activeMask); }

} // namespace

TEST_F(PlayerTest, TheFadeCurveIsTheWeightCurveInverted)
{
    const uint8_t* c = ChargeFadeCurve();
    const std::vector<uint8_t> slow = SlowFadeCurve();
    EXPECT_EQ(std::vector<uint8_t>(c, c + 1024), slow);
    for (int i = 1; i < 1024; ++i) {
        EXPECT_LE(c[i - 1], c[i]) << i;
    }
    // A second call must hand back the same table, not a new copy.
    EXPECT_EQ(ChargeFadeCurve(), c);
}

TEST_F(PlayerTest, ChargeParticlesSpawnByForceAndClassLimit)
{
    ChargeEffect e;
    CreateChargeEffect(e, kChargeBeam, 300, 200, 0xFFFFFFFFu, 0);
    EXPECT_EQ(e.seed, 0x303Bu);
    EXPECT_EQ(e.colourB, 0x303030u);
    EXPECT_EQ(e.drawA, DrawChargeEffect);
    // Below min_force[0]: nothing spawns.
    UpdateChargeEffect(e, 127, 300, 200, true);
    EXPECT_EQ(e.activeMask, 0u);
    EXPECT_EQ(e.spawnAccumulator, 0u);
    // 512: add_speed 256 x 512 / 512 = 256 per step, one particle every 4 steps.
    for (int i = 0; i < 4; ++i) {
        UpdateChargeEffect(e, 512, 300, 200, true);
    }
    EXPECT_EQ(Live(e), 1);
    // Four times 256 make 1024, the price of one particle, which is paid in full.
    EXPECT_EQ(e.spawnAccumulator, 0u);
    // Copied, because the next update changes the particle in place.
    const ChargeParticle p = e.particles[0];
    EXPECT_GE(p.distanceLeft, 40 * 256);
    EXPECT_LT(p.distanceLeft, 50 * 256);
    EXPECT_LE(p.particleClass, 2);
    // It moves toward the centre by speed[class] x force / 256 per step.
    UpdateChargeEffect(e, 512, 301, 200, true);
    // Force 512 over 256 doubles the class speed.
    const int step = BeamAufladTweak.speed[p.particleClass] * 2;
    EXPECT_EQ(e.particles[0].distanceLeft, p.distanceLeft - step);
    EXPECT_EQ(e.centreX, 301);
}

TEST_F(PlayerTest, AWeakForceStillMovesTheParticles)
{
    ChargeEffect e;
    CreateChargeEffect(e, kChargeBeam, 300, 200, 0xFFFFFFFFu, 0);
    for (int i = 0; i < 8; ++i) {
        UpdateChargeEffect(e, 512, 300, 200, true);
    }
    ASSERT_EQ(Live(e), 2);
    const ChargeEffect before = e;
    UpdateChargeEffect(e, 100, 300, 200, true);
    EXPECT_EQ(Live(e), 2);
    // Below the threshold the accumulator is frozen, neither filled nor emptied, while motion goes
    // on at 100 / 256 of the class speed.
    EXPECT_EQ(e.spawnAccumulator, before.spawnAccumulator);
    for (int i = 0; i < 2; ++i) {
        const int step = BeamAufladTweak.speed[before.particles[i].particleClass] * 100 / 256;
        EXPECT_EQ(e.particles[i].distanceLeft, before.particles[i].distanceLeft - step);
    }
}

TEST_F(PlayerTest, ForceZeroClearsEveryParticleWithinThreeStepsWithoutMotion)
{
    ChargeEffect e;
    CreateChargeEffect(e, kChargeBeam, 300, 200, 0xFFFFFFFFu, 7);
    for (int i = 0; i < 40; ++i) {
        UpdateChargeEffect(e, 512, 300, 200, true);
    }
    ASSERT_GT(Live(e), 3);
    const ChargeEffect before = e;
    for (int i = 0; i < 3; ++i) {
        UpdateChargeEffect(e, 0, 300, 200, true);
        // All 32 places are compared, so a particle being cleared must not be moved either. How
        // many vanish per step is left open; only the third step has to leave none.
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(e.particles[k].x, before.particles[k].x);
            EXPECT_EQ(e.particles[k].distanceLeft, before.particles[k].distanceLeft);
        }
    }
    EXPECT_EQ(e.activeMask, 0u);
    EXPECT_EQ(e.spawnAccumulator, 0u);
}

TEST_F(PlayerTest, AZeroDistanceSpreadDoesNotTrap)
{
    BeamAufladTweak.dist_rand = 0;
    ChargeEffect e;
    CreateChargeEffect(e, kChargeBeam, 300, 200, 0xFFFFFFFFu, 0);
    for (int i = 0; i < 4; ++i) {
        UpdateChargeEffect(e, 512, 300, 200, false);
    }
    EXPECT_EQ(Live(e), 1);
    // Without a spread the start distance is exactly the base of 40 px, 10240 in 256ths.
    EXPECT_EQ(e.particles[0].distanceLeft, 40 * 256);
}

TEST_F(PlayerTest, TheShipsChargeForceRampsFromStartTimeToFullCharge)
{
    StartAt(1000);
    Step(ButtonA);
    std::vector<int> live;
    for (int i = 0; i < 60; ++i) {
        Step(ButtonA);
        live.push_back(Live(Ship.charge));
    }
    // Nothing before the start time and below min_force[0]; then particles.
    EXPECT_EQ(live[5], 0);
    EXPECT_GT(live[59], 0);
    EXPECT_EQ(Ship.charge.centreX, 1120 + 50);
    EXPECT_EQ(Ship.charge.centreY, 224 + 16);
    EXPECT_EQ(Ship.chargeBlinkPhase, 30);
    Step(ButtonA);
    // One more step moves the blink phase on by 30.
    EXPECT_EQ(Ship.chargeBlinkPhase, 60);
}

TEST_F(PlayerTest, TheChargeSoundStartsAtItsTimeAndFadesAfterTheRelease)
{
    StartAt(1000);
    Step(ButtonA); // the press
    Steps(4, ButtonA);
    EXPECT_EQ(Count(trace_, "PlaySfxOnSlot("), 0);
    trace_.clear();
    Step(ButtonA); // counter 5
    EXPECT_EQ(Trace("PlaySfxOnSlot("), (std::vector<std::string>{"PlaySfxOnSlot(0,2,1152,255)"}));
    EXPECT_EQ(Ship.chargeSoundSlot, 0);
    EXPECT_EQ(GetSfxState().slots[0].used, 1);
    Steps(3, ButtonA);
    trace_.clear();
    Steps(6, 0);
    // The volume falls by 55 a step: 254 after the release, then 199, 144, 89 and 34. The next
    // would be negative, so the slot is stopped and given back instead.
    EXPECT_EQ(Trace("UpdateSfxSlot("),
              (std::vector<std::string>{"UpdateSfxSlot(0,1152,199)", "UpdateSfxSlot(0,1152,144)",
                                        "UpdateSfxSlot(0,1152,89)", "UpdateSfxSlot(0,1152,34)"}));
    EXPECT_EQ(Trace("StopSfxSlot("), (std::vector<std::string>{"StopSfxSlot(0)"}));
    EXPECT_EQ(Ship.chargeSoundSlot, -1);
    EXPECT_EQ(Ship.chargeSoundVolume, 0);
    EXPECT_EQ(GetSfxState().slots[0].used, 0);
}

TEST_F(PlayerTest, ARechargeDuringTheFadePrintsTheMessageAndPlaysNothing)
{
    PlayerTweak.charge_sfx_start_time = 2;
    StartAt(1000);
    Steps(4, ButtonA);
    ASSERT_EQ(Ship.chargeSoundSlot, 0);
    // A single step is too short for the fade, so the slot is still taken when the next charge
    // reaches its start time of 2.
    Step(0); // released: fading
    trace_.clear();
    testing::internal::CaptureStdout();
    Steps(3, ButtonA); // counter 2 while the fade still holds the slot
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Fehler: Charge-SFX-Kanal nicht frei.\n");
    EXPECT_EQ(Count(trace_, "PlaySfxOnSlot("), 0);
}

TEST_F(PlayerTest, NoFreeSoundSlotMeansNoChargeSound)
{
    // Takes every slot, so the charge finds none when its start time comes.
    for (int i = 0; i < kSfxSlotCount; ++i) {
        ASSERT_GE(AllocSfxSlot(), 0);
    }
    StartAt(1000);
    Steps(10, ButtonA);
    EXPECT_EQ(Ship.chargeSoundSlot, -1);
    EXPECT_EQ(Count(trace_, "PlaySfxOnSlot("), 0);
    Step(0);
    // With no sound playing, the release must not start a fade: the volume stays 0 and does not
    // become 254.
    EXPECT_EQ(Ship.chargeSoundVolume, 0);
}

TEST_F(PlayerTest, AHitReleasesTheChargeSound)
{
    StartAt(1000);
    Steps(8, ButtonA);
    ASSERT_EQ(Ship.chargeSoundVolume, 255);
    HitPlayer();
    // No step runs after the hit. 254 is the release mark, one below full, from which later steps
    // fade the sound; the counter is cleared at once.
    EXPECT_EQ(Ship.chargeSoundVolume, 254);
    EXPECT_EQ(Ship.chargeCounter, 0);
}
