// The stroke swimmer's pull, glide and frames, and the squirt's draws.
#include "object_world.h"

#include "kit/stroke_swimmer.h"

using world::ObjectWorld;

namespace {

// The Galama's defaults.
constexpr StrokeParams kGalama{4, 20, 490, 60, 256};

TEST(Stroke, PullGlideAndTheNextStroke)
{
    uint16_t timer = 0, acc = 0;
    int16_t speed = 0;
    uint8_t frame = 0;
    struct Seen {
        int step;
        uint16_t timer;
        int16_t speed;
        uint8_t frame;
    };
    // After step n: the fins open over the 20 pulling steps (timer x 29 / 19),
    // then the speed brakes by 490/512 and the frame falls one per 512 of anim_speed.
    const Seen expected[] = {{1, 1, 4, 0},     {2, 2, 8, 1},     {19, 19, 76, 27}, {20, 20, 80, 29},
                             {21, 21, 76, 29}, {22, 22, 72, 28}, {23, 23, 68, 28}, {24, 24, 65, 27},
                             {40, 40, 26, 19}, {60, 0, 4, 9},    {61, 1, 8, 0},    {62, 2, 12, 1}};
    int step = 0;
    for (const Seen& e : expected) {
        while (step < e.step) {
            StrokeStep(timer, speed, acc, frame, kGalama);
            ++step;
        }
        EXPECT_EQ(timer, e.timer) << e.step;
        EXPECT_EQ(speed, e.speed) << e.step;
        EXPECT_EQ(frame, e.frame) << e.step;
    }
}

TEST(Stroke, AOneStepPullNeverDividesByZero)
{
    StrokeParams p = kGalama;
    p.accelTime = 1;
    uint16_t timer = 0, acc = 0;
    int16_t speed = 0;
    uint8_t frame = 7;
    StrokeStep(timer, speed, acc, frame, p);
    EXPECT_EQ(frame, 0);
    EXPECT_EQ(speed, 4);
    StrokeStep(timer, speed, acc, frame, p);
    EXPECT_EQ(speed, 3); // 4 x 490 >> 9
}

TEST(Stroke, AGlideThatNoLongerSlowsStops)
{
    StrokeParams p = kGalama;
    p.brakeMult = 512;
    uint16_t timer = 30, acc = 0;
    int16_t speed = 50;
    uint8_t frame = 3;
    StrokeStep(timer, speed, acc, frame, p);
    EXPECT_EQ(speed, 0);
}

class SquirtTest : public ObjectWorld { };

TEST_F(SquirtTest, ThreeDrawsInOrderFromTheLevelSeed)
{
    // r1 = 4,033,643 (mod 50 = 43), then r2, r3 of the x*273+341 generator.
    const Squirt s = SquirtValues(50, 9, 5, 30);
    EXPECT_EQ(s.angle, 18);
    EXPECT_EQ(s.force, 9);
    EXPECT_EQ(s.yOffset, 17);
    const Squirt z = SquirtValues(0, 9, 0, 0);
    EXPECT_EQ(z.angle, 0);
    EXPECT_EQ(z.force, 9);
    EXPECT_EQ(z.yOffset, 0);
}

} // namespace
