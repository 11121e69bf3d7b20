// Spray bursts: the 1/8-step countdown, the directions drawn from the
// generator, the end of a burst and a full pool.
#include "object_world.h"

#include "kit/spray.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

class SprayTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::PlumpsBullet);
        BankFor(ObjType::PlumpsBullet, {{"blumbullet", 30, 16, 16}});
    }
    // The Plumps' defaults: every 30/8 steps, 45 steps of spread around straight up, force 6, ten a burst.
    SprayBurst Plumps() const
    {
        return SprayBurst{30, 45, 128, 6, 10, ObjType::PlumpsBullet, kSpawnCentreX | kSpawnCentreY};
    }
};

TEST_F(SprayTest, ABurstOfTenAtItsStepsWithTheDrawnDirections)
{
    uint8_t countdown = 30, shots = 10;
    std::vector<int> fired;
    std::vector<int> p1;
    int ended = 0;
    for (int call = 1; call <= 38; ++call) {
        const SprayShot s = SprayStep(countdown, shots, Plumps(), 300, 200);
        if (s.fired) {
            fired.push_back(call);
            ASSERT_NE(s.bullet, nullptr);
            p1.push_back(s.bullet->p1);
            EXPECT_EQ(s.bullet->p2, 6);
            EXPECT_EQ(s.bullet, Objects.tail);
            // Centred on (300, 200): the 16 x 16 bullet's corner is 8 px up and left.
            EXPECT_EQ(s.bullet->x, 292 << 9);
            EXPECT_EQ(s.bullet->y, 192 << 9);
        }
        if (s.burstEnded) {
            ended = call;
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{4, 8, 12, 16, 19, 23, 27, 31, 34, 38}));
    // p1 = (128 + r - 22) >> 1, r the generator's next value mod 45, from the level seed.
    EXPECT_EQ(p1, (std::vector<int>{64, 55, 61, 53, 65, 62, 67, 67, 60, 73}));
    EXPECT_EQ(ended, 38);
    EXPECT_EQ(shots, 10);
    EXPECT_EQ(countdown, 26);
}

TEST_F(SprayTest, TheBaseDirectionAndFlagsComeFromTheCaller)
{
    // A flower spraying down and left: base 352, spawn flags 0 (the point is the corner).
    SprayBurst b{30, 40, 352, 5, 30, ObjType::PlumpsBullet, 0};
    uint8_t countdown = 0, shots = 30;
    const SprayShot s = SprayStep(countdown, shots, b, 315, 230);
    ASSERT_TRUE(s.fired);
    ASSERT_NE(s.bullet, nullptr);
    // r = 4,033,643 mod 40 = 3: (352 + 3 - 20) >> 1.
    EXPECT_EQ(s.bullet->p1, (352 + 3 - 20) >> 1);
    EXPECT_EQ(s.bullet->x, 315 << 9);
    EXPECT_EQ(s.bullet->y, 230 << 9);
    EXPECT_EQ(countdown, 22);
    EXPECT_EQ(shots, 29);
}

TEST_F(SprayTest, AFullPoolStillAdvancesTheCounters)
{
    while (AllocObject()) {
    }
    uint8_t countdown = 0, shots = 1;
    const SprayShot s = SprayStep(countdown, shots, Plumps(), 300, 200);
    EXPECT_TRUE(s.fired);
    EXPECT_TRUE(s.burstEnded);
    EXPECT_EQ(s.bullet, nullptr);
    EXPECT_EQ(shots, 10);
    EXPECT_EQ(countdown, 22);
    EXPECT_EQ(RandomStateA, 4033643u); // the direction was still drawn
}

TEST_F(SprayTest, ShortPeriodsAndAZeroSpreadStayInRange)
{
    // A period below 8 fires every step instead of wrapping the 8-bit countdown.
    SprayBurst b = Plumps();
    b.period = 3;
    b.spread = 0;
    uint8_t countdown = 0, shots = 10;
    for (int i = 0; i < 5; ++i) {
        const SprayShot s = SprayStep(countdown, shots, b, 300, 200);
        EXPECT_TRUE(s.fired) << i;
        EXPECT_EQ(countdown, 0) << i;
        ASSERT_NE(s.bullet, nullptr);
        EXPECT_EQ(s.bullet->p1, 64) << "straight up";
    }
    EXPECT_EQ(shots, 5);
}

} // namespace
