/*
 * Checks the water line, which follows a table of pairs (scroll x, line in pixels) and sways
 * around the current pair's line. InitWaterLevel picks the pair for the scroll position, and
 * UpdateWaterLevel then advances the pair and moves the line once per logic step. Water.level
 * holds 1/512 px and levelPx whole pixels. The two tables share no line value, so the result shows
 * which one was read.
 */
#include "effects_fixture.h"

#include "level/level.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level5_tweak.h"
#include "levelrun/level_state.h"

namespace effects_test {
namespace {

class WaterTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        // level 2: pair i at x 1000 i with line 300 + 10 i; level 5: flat 250
        for (int i = 0; i < kWaterWaypoints; ++i) {
            Level2Tweak.water_table[2 * i] = 1000 * i;
            Level2Tweak.water_table[2 * i + 1] = 300 + 10 * i;
            Level5Tweak.water_table[2 * i] = 1000 * i;
            Level5Tweak.water_table[2 * i + 1] = 250;
        }
        LevelIndex = 1;
        StepCounter = 0;
    }
    // The counter goes up after the update, so the first update sees the value the test has set;
    // the wave depends on it.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            UpdateWaterLevel();
            ++StepCounter;
        }
    }
};

TEST_F(WaterTest, StartsAtTheLastPairTheScrollHasReached)
{
    // A pair is reached once scroll x + 320 is at least its x: 679 gives 999 and stays on pair 0,
    // 680 gives 1000 and takes pair 1. Beyond the table, the last pair, 29, holds.
    struct Case {
        int32_t scrollX;
        uint32_t pair;
    };
    // scroll x + 320 exactly at the next pair's x takes that pair
    for (const Case c :
         {Case{0, 0}, Case{679, 0}, Case{680, 1}, Case{5000, 5}, Case{28679, 28}, Case{28680, 29}, Case{100000, 29}}) {
        ActiveLevel.scrollX = c.scrollX;
        InitWaterLevel(true);
        EXPECT_EQ(Water.waypoint, c.pair) << c.scrollX;
        EXPECT_EQ(Water.level, int32_t(300 + 10 * c.pair) * 512) << c.scrollX;
        EXPECT_EQ(Water.levelPx, int32_t(300 + 10 * c.pair)) << c.scrollX;
        EXPECT_EQ(Water.speed, 0);
        EXPECT_EQ(Water.disabled, 0);
        EXPECT_EQ(WaterLevel(), int32_t(300 + 10 * c.pair));
    }
}

TEST_F(WaterTest, OtherLevelsReadTheLevel5Table)
{
    LevelIndex = 4;
    InitWaterLevel(true);
    EXPECT_EQ(WaterLevel(), 250);
    LevelIndex = 0; // no water, but a line all the same
    InitWaterLevel(false);
    EXPECT_EQ(Water.disabled, 1);
    EXPECT_EQ(WaterLevel(), 250);
}

TEST_F(WaterTest, AtItsTargetWithNoSpeedTheLineStays)
{
    InitWaterLevel(true);
    Steps(1); // step 0: the wave is at 0
    EXPECT_EQ(Water.speed, 0);
    EXPECT_EQ(Water.level, 300 * 512);
}

TEST_F(WaterTest, TheSpeedMovesByFourTowardTheWave)
{
    ActiveLevel.scrollX = 680; // pair 1, line 310
    InitWaterLevel(true);
    struct Golden {
        int steps;
        int32_t level, speed;
    };
    // One continuous run passes through all checkpoints, so each entry adds only the steps still
    // missing. The speed changes before the line moves: at step 65 it goes from 24 to 28, and
    // 159864 + 28 = 159892.
    int done = 0;
    for (const Golden g : {Golden{2, 158720, 0}, Golden{3, 158724, 4}, Golden{64, 159864, 24}, Golden{65, 159892, 28},
                           Golden{128, 160700, -4}, Golden{256, 157924, 4}, Golden{600, 159700, 24}}) {
        Steps(g.steps - done);
        done = g.steps;
        EXPECT_EQ(Water.level, g.level) << g.steps;
        EXPECT_EQ(Water.speed, g.speed) << g.steps;
        EXPECT_EQ(Water.levelPx, g.level >> 9) << g.steps;
    }
}

TEST_F(WaterTest, TheIndexAdvancesAtMostOnePairAStepAndStopsAtTheLast)
{
    InitWaterLevel(true);
    ActiveLevel.scrollX = 2680; // pairs 1, 2 and 3 reached at once
    Steps(1);
    EXPECT_EQ(Water.waypoint, 1u);
    Steps(1);
    EXPECT_EQ(Water.waypoint, 2u);
    Steps(5);
    EXPECT_EQ(Water.waypoint, 3u);
    // From pair 3 the last pair is 26 steps away; the other 14 of the 40 show that the index stays
    // there.
    ActiveLevel.scrollX = 1000000;
    Steps(40);
    EXPECT_EQ(Water.waypoint, 29u);
}

TEST_F(WaterTest, DisabledWaterDoesNotMove)
{
    InitWaterLevel(false);
    ActiveLevel.scrollX = 5000;
    // At counter 64 with scroll 5000, enabled water would both advance its pair and feel the wave,
    // so standing still here is due to the disabled flag.
    StepCounter = 64;
    const WaterState before = Water;
    Steps(10);
    EXPECT_EQ(Water.waypoint, before.waypoint);
    EXPECT_EQ(Water.level, before.level);
}

TEST_F(WaterTest, StartUpEmptiesTheLine)
{
    InitWaterLevel(true);
    Steps(10);
    ResetWaterLine();
    EXPECT_EQ(Water.disabled, 1);
    EXPECT_EQ(Water.level, 0);
    EXPECT_EQ(Water.waypoint, 0u);
}

} // namespace
} // namespace effects_test
