// The table attacks of the bosses: the frames of the ticks, the clamp to the
// tables, the fatal overrun and the repeating opening.
#include <gtest/gtest.h>

#include "expect_fatal.h"

#include "fatal.h"
#include "kit/boss_table_attack.h"

namespace {

class TableAttackTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetFatalHandler(FatalThrowHandler); }
    void TearDown() override { SetFatalHandler(previous_); }
    // One letter a frame: '.' a wait, a digit the tick fired, 'D' done.
    static std::string Run(const TableAttack& a, int frames, uint8_t& step, uint8_t& wait, uint8_t& tick)
    {
        std::string s;
        for (int f = 0; f < frames; ++f) {
            const TableTick t = TableAttackStep(step, wait, tick, a);
            s += t.phase == TablePhase::Tick ? char('0' + t.tick % 10) : t.phase == TablePhase::Done ? 'D' : '.';
        }
        return s;
    }
    FatalHandler previous_ = nullptr;
};

TEST_F(TableAttackTest, PreDelayTicksPostDelayDone)
{
    // Pre 2, a tick every 3 + 1 frames, 4 ticks, post 2: a wait of w is followed w + 1 frames later.
    const TableAttack a{2, 3, 4, 2, 30, false, 0};
    uint8_t step = 0, wait = 0, tick = 0;
    EXPECT_EQ(Run(a, 24, step, wait, tick), "...0...1...2...3......DD");
    EXPECT_EQ(step, 3);
    EXPECT_EQ(tick, 4);
}

TEST_F(TableAttackTest, ASixteenBitWaitAndCounterWork)
{
    const TableAttack a{0, 1, 3, 0, 100, true, 0};
    uint8_t step = 0;
    uint16_t wait = 0, tick = 0;
    std::string s;
    for (int f = 0; f < 9; ++f) {
        const TableTick t = TableAttackStep(step, wait, tick, a);
        s += t.phase == TablePhase::Tick ? char('0' + t.tick) : t.phase == TablePhase::Done ? 'D' : '.';
    }
    EXPECT_EQ(s, ".0.1.2..D");
}

TEST_F(TableAttackTest, MoreTicksThanTheTableHoldsAreClampedToIt)
{
    const TableAttack a{0, 0, 40, 0, 30, false, 0};
    EXPECT_EQ(TableAttackTicks(a), 30);
    uint8_t step = 0, wait = 0, tick = 0;
    int ticks = 0, last = -1;
    for (int f = 0; f < 100; ++f) {
        const TableTick t = TableAttackStep(step, wait, tick, a);
        if (t.phase == TablePhase::Tick) {
            ++ticks;
            last = t.tick;
        }
    }
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(last, 29);
    EXPECT_EQ(step, 3);
}

TEST_F(TableAttackTest, WhereTheBossSaysSoAnOverrunIsFatal)
{
    // Twenty-one shots from a table of twenty: the twenty-first tick stops the game.
    const TableAttack a{0, 0, 21, 0, 20, true, 0};
    uint8_t step = 0, wait = 0, tick = 0;
    for (int f = 0; f < 21; ++f) {
        ASSERT_NE(TableAttackStep(step, wait, tick, a).phase, TablePhase::Done);
    }
    EXPECT_EQ(tick, 20);
    EXPECT_FATAL(TableAttackStep(step, wait, tick, a), 21, 0);
}

TEST_F(TableAttackTest, TheOpeningRepeatsUntilTheBossLetsItRunOn)
{
    TableAttack a{0, 0, 4, 0, 50, false, 2};
    uint8_t step = 0, wait = 0, tick = 0;
    EXPECT_EQ(Run(a, 8, step, wait, tick), ".0101010");
    // The repeat ends (a ball was hit): the ticks run on to the end.
    a.repeatTicks = 0;
    EXPECT_EQ(Run(a, 6, step, wait, tick), "123.DD");
    // A repeat as long as the attack repeats it all.
    TableAttack whole{0, 0, 3, 0, 50, false, 3};
    step = wait = tick = 0;
    EXPECT_EQ(Run(whole, 8, step, wait, tick), ".0120120");
}

TEST_F(TableAttackTest, NoTicksGoesStraightToThePostDelay)
{
    const TableAttack a{1, 5, 0, 1, 30, false, 0};
    uint8_t step = 0, wait = 0, tick = 0;
    EXPECT_EQ(Run(a, 6, step, wait, tick), "....DD");
}

TEST_F(TableAttackTest, EntriesAreReadInsideTheTable)
{
    const int32_t table[5] = {0, 3, 0, 7, 9};
    EXPECT_EQ(TickEntry(table, 1), 3);
    EXPECT_EQ(TickEntry(table, 4), 9);
    EXPECT_EQ(TickEntry(table, 5), 9);
    EXPECT_EQ(TickEntry(table, -1), 0);
}

} // namespace
