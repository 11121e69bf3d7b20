/*
 * Checks the star field: where InitStars places the stars, how MoveStars shifts and wraps them,
 * and how both draw on random generator A. Star x is in 1/256 px while y is in whole pixels.
 * Expected values follow from the generator's start state, so SetUp resets the generators and
 * every InitStars after other draws needs that reset again.
 */
#include "effects_fixture.h"

#include <cstring>

#include "level/level.h"
#include "banks/bank_ids.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "math/random.h"

namespace effects_test {
namespace {

class StarTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        LoadEffectBanks();
        LevelTweak.star_speeds = {1024, 512, 0, 256, 2048, 100, 3, 1, 700, 10};
        ResetRandomGenerators();
    }
};

// Star i belongs to layer i mod 10 and moves at minus half its layer's tweak speed: star 95 is in
// layer 5, so 100 gives -50. Its frame is 6 px wide, so x is 273 * 256 less 3 * 256, which is
// 69120.
TEST_F(StarTest, PlacedFromGeneratorAWithTheLayersSpeedsAndFrameSizes)
{
    InitStars();
    struct Golden {
        int i;
        int32_t x, y, speed, layer;
    };
    // star 0: x = (r mod 640) << 8 = 363 << 8, less half a 2-px frame (256);
    // y = r' mod 474 + 3, less half a 4-px frame
    for (const Golden g : {Golden{0, 92672, 405, -512, 0}, Golden{1, 49920, 370, -256, 1}, Golden{2, 121856, 385, 0, 2},
                           Golden{95, 69120, 114, -50, 5}}) {
        const Star& s = Stars.stars[g.i];
        EXPECT_EQ(s.x, g.x) << g.i;
        EXPECT_EQ(s.y, g.y) << g.i;
        EXPECT_EQ(s.speed, g.speed) << g.i;
        EXPECT_EQ(s.layer, g.layer) << g.i;
    }
    EXPECT_EQ(RandomStateA, 473883510u); // two steps per star
    EXPECT_EQ(Stars.firstFrame, 5);
}

TEST_F(StarTest, TheFieldIsTheSameAfterEveryLevelStart)
{
    InitStars();
    const StarField first = Stars;
    for (int i = 0; i < 77; ++i) {
        StepRandomA(); // whatever the last attempt left in the generator
    }
    ResetRandomGenerators();
    InitStars();
    EXPECT_EQ(std::memcmp(&first, &Stars, sizeof Stars), 0);
}

TEST_F(StarTest, ASpeedOf1024MovesTwoPixelsAStep)
{
    InitStars();
    const int32_t x0 = Stars.stars[10].x; // layer 0
    MoveStars();
    EXPECT_EQ(Stars.stars[10].x, x0 - 512);
    MoveStars();
    EXPECT_EQ((x0 - Stars.stars[10].x) >> 8, 4);
}

// The limit is -10 * 256 = -2560, and only a star beyond it wraps. It restarts at exactly 720 *
// 256 = 184320, without carrying over the overshoot, and takes one generator step for its new y.
TEST_F(StarTest, AStarPastTenPixelsLeftComesBackAt720WithANewRow)
{
    InitStars();
    const uint32_t state = RandomStateA;
    Star& s = Stars.stars[0]; // layer 0, speed -512
    s.x = -2560 + 512 - 1;    // one step takes it to -2561
    for (Star& t : Stars.stars) {
        if (&t != &s) {
            t.x = 100000; // no other star wraps
        }
    }
    MoveStars();
    EXPECT_EQ(s.x, 184320);
    const uint32_t r = state * 273u + 341u;
    EXPECT_EQ(s.y, int32_t(r % 474u) + 3 - 2);
    EXPECT_EQ(s.y, 102);
    // exactly -2560 is still on its way
    s.x = -2560 + 512;
    MoveStars();
    EXPECT_EQ(s.x, -2560);
}

TEST_F(StarTest, AnUnplacedFieldNeitherMovesNorDrawsNorDrawsOnTheGenerator)
{
    const uint32_t state = RandomStateA;
    MoveStars();
    DrawStars();
    EXPECT_EQ(RandomStateA, state);
    EXPECT_EQ(Stars.stars[0].x, 0);
}

TEST_F(StarTest, AMissingStarsAnimationIsFatal19)
{
    LoadBank(6, BankId::bg2, StandardBank(), false);
    EXPECT_FATAL(InitStars(), 19, 0);
}

} // namespace
} // namespace effects_test
