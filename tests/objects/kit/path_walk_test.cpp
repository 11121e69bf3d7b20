// Walking a table path with the carried remainder.
#include <gtest/gtest.h>

#include "kit/path_walk.h"

namespace {

// Four points 100 px apart on a line (in 1/512 px): the curve through them is
// the straight line, 100 units of x per position unit.
const SplinePoint kLine[] = {{0, 0}, {51200, 0}, {102400, 0}, {153600, 0}};

PathWalk Line(int32_t step, int32_t maxUnits, CarryRule rule) { return PathWalk{kLine, 4, step, maxUnits, rule}; }

TEST(PathWalk, TheExcessIsCarriedIntoTheNextStep)
{
    // Sub-steps of 8 units are 800 apart; at speed 3000 the walk stops at
    // 3200 + carry and carries the rest: 200, 400, 600, then 0.
    const PathWalk w = Line(8, 256, CarryRule::Excess);
    int32_t pos = 0, carry = 0;
    const struct {
        int32_t pos, carry, x;
    } expected[] = {{32, 200, 3200}, {64, 400, 6400}, {96, 600, 9600}, {120, 0, 12000}, {152, 200, 15200}};
    for (const auto& e : expected) {
        const PathWalkResult r = WalkPathWithCarry(w, pos, carry, 3000);
        EXPECT_TRUE(r.reachedSpeed);
        EXPECT_FALSE(r.reachedEnd);
        EXPECT_EQ(pos, e.pos);
        EXPECT_EQ(carry, e.carry);
        EXPECT_EQ(r.x, e.x);
        EXPECT_EQ(r.y, 0);
    }
}

TEST(PathWalk, TheShortfallRuleCarriesTheNegatedExcess)
{
    const PathWalk w = Line(8, 256, CarryRule::Shortfall);
    int32_t pos = 0, carry = 0;
    WalkPathWithCarry(w, pos, carry, 3000);
    EXPECT_EQ(pos, 32);
    EXPECT_EQ(carry, -200);
    // Now 3200 - 200 reaches 3000 exactly at the fourth sub-step again.
    WalkPathWithCarry(w, pos, carry, 3000);
    EXPECT_EQ(pos, 64);
    EXPECT_EQ(carry, 0);
}

TEST(PathWalk, TheUnitLimitDropsTheCarry)
{
    // Tophanger style: one unit at a time, at most 64 units a step.
    const PathWalk w = Line(1, 64, CarryRule::Excess);
    int32_t pos = 10, carry = 50;
    const PathWalkResult r = WalkPathWithCarry(w, pos, carry, 1000000);
    EXPECT_FALSE(r.reachedSpeed);
    EXPECT_EQ(pos, 74);
    EXPECT_EQ(carry, 0);
    EXPECT_EQ(r.startX, 1000);
    EXPECT_EQ(r.x, 7400);
}

TEST(PathWalk, TheEndOfThePathStopsTheWalk)
{
    const PathWalk w = Line(8, 256, CarryRule::Excess);
    int32_t pos = 1500, carry = 300;
    PathWalkResult r = WalkPathWithCarry(w, pos, carry, 5000);
    EXPECT_TRUE(r.reachedEnd);
    EXPECT_EQ(pos, 1536);
    EXPECT_EQ(carry, 0);
    EXPECT_EQ(r.x, 153600);
    // At the end it stays there.
    r = WalkPathWithCarry(w, pos, carry, 5000);
    EXPECT_TRUE(r.reachedEnd);
    EXPECT_EQ(pos, 1536);
    EXPECT_EQ(r.x, r.startX);
}

TEST(PathWalk, ANonPositiveSpeedDoesNotMove)
{
    const PathWalk w = Line(8, 256, CarryRule::Excess);
    for (const int32_t speed : {0, -100}) {
        int32_t pos = 40, carry = 70;
        const PathWalkResult r = WalkPathWithCarry(w, pos, carry, speed);
        EXPECT_EQ(pos, 40);
        EXPECT_EQ(carry, 70);
        EXPECT_FALSE(r.reachedSpeed);
        EXPECT_EQ(r.x, 4000);
    }
}

TEST(PathWalk, DistancesUseTheFloorOfTheRootIn64Bits)
{
    EXPECT_EQ(PathDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(PathDistance(0, 0, 1, 1), 1);
    EXPECT_EQ(PathDistance(-40000, 0, 40000, 0), 65535); // beyond 32-bit squares: held at the largest root
    EXPECT_EQ(PathDistance(10, 10, 10, 10), 0);
}

} // namespace
