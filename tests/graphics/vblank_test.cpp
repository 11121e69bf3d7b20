// The virtual 60 Hz vertical blank.
#include <gtest/gtest.h>

#include "core/vblank.h"

namespace {

using qvd::core::VBlankOffset;
using qvd::core::VBlankPacer;

TEST(VBlank, WaitsForTheFirstBlankAfterNow)
{
    VBlankPacer p;
    p.Reset(1000);
    EXPECT_EQ(p.NextBlankAfter(1000), 1000 + 16666666);
    EXPECT_EQ(p.NextBlankAfter(1000 + 5000000), 1000 + 16666666);
    // A present exactly on a blank waits for the next one.
    EXPECT_EQ(p.NextBlankAfter(1000 + 16666666), 1000 + 33333333);
    EXPECT_EQ(p.NextBlankAfter(1000 + 16666667), 1000 + 33333333);
    // Before the grid starts, the origin itself.
    EXPECT_EQ(p.NextBlankAfter(0), 1000);
}

TEST(VBlank, GridDoesNotDrift)
{
    EXPECT_EQ(VBlankOffset(60), 1000000000);
    EXPECT_EQ(VBlankOffset(3600), 60000000000);
    VBlankPacer p;
    p.Reset(0);
    int64_t t = 0;
    for (int frame = 0; frame < 600; ++frame) {
        t = p.NextBlankAfter(t);
    }
    EXPECT_EQ(t, 10000000000);
}

TEST(VBlank, SlowFrameSkipsToTheNextBlankOnTheGrid)
{
    VBlankPacer p;
    p.Reset(0);
    // 20 ms of work: the present lands on blank 2 (33.3 ms), not 20 + 16.7 ms.
    EXPECT_EQ(p.NextBlankAfter(20000000), 33333333);
}

}  // namespace
