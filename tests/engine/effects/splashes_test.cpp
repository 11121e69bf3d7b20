#include "effects_fixture.h"

#include "banks/bank_ids.h"
#include "draw/draw_lists.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "math/random.h"
#include "objects/objects.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"

namespace effects_test {
namespace {

struct Drop {
    int x, y, frame;
    bool operator==(const Drop&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drop& d)
{
    return os << "(" << d.x << "," << d.y << " f" << d.frame << ")";
}

class SplashTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        LoadEffectBanks();
        ClearDrawLists();
        ParticlesReset();
        ActiveLevel.scrollX = 0;
        ActiveLevel.cameraY = 0;
        Water.levelPx = 130;
        LevelFrameCounter = 9; // variants start at (9 >> 2) & 3 = 2
        o.x = 200 * 512;
        o.y = 100 * 512;
        o.width = 40;
        o.height = 20;
        o.bankSlot = 12;
    }
    // The live particles of the object's emitter in block order, in level px.
    std::vector<Drop> Drops() const
    {
        std::vector<Drop> out;
        if (!o.emitter) {
            return out;
        }
        for (int b = o.emitter->firstBlock; b != kNoBlock; b = Particles.blocks[b].next) {
            for (int i = 0; i < kParticlesPerBlock; ++i) {
                if (Particles.blocks[b].liveMask & (1u << i)) {
                    const Particle& p = Particles.blocks[b].particles[i];
                    out.push_back({p.x + 200, p.y + 100, p.frame});
                }
            }
        }
        return out;
    }
    Drawable o;
};

TEST_F(SplashTest, AlongTheWaterLine)
{
    EmitWaterLineParticles(o, 40);
    // (40 + 8) / 9 = 5 drops from x + 3, 9 px apart, then both ends; kinds
    // 2, 3, 0, 1, ... by the frame counter
    EXPECT_EQ(
        Drops(),
        (std::vector<Drop>{
            {203, 124, 2}, {212, 124, 3}, {221, 124, 0}, {230, 124, 1}, {239, 124, 2}, {203, 124, 3}, {242, 124, 0}}));
    ASSERT_NE(o.emitter, nullptr);
    EXPECT_EQ(o.emitter->owner, &o);
}

TEST_F(SplashTest, OffScreenOrWithoutAFreeEmitterNothingHappens)
{
    ActiveLevel.scrollX = 241; // the object's right edge is left of the view
    EmitWaterLineParticles(o, 40);
    EXPECT_EQ(o.emitter, nullptr);
    ActiveLevel.scrollX = 0;
    Drawable others[kEmitterCount];
    for (Drawable& d : others) {
        CreateEmitter(d);
    }
    EmitWaterLineParticles(o, 40);
    EXPECT_EQ(o.emitter, nullptr);
    EXPECT_EQ(TakenBlockCount(), 0);
}

class FrameSplashTest : public SplashTest {
protected:
    void SetUp() override
    {
        SplashTest::SetUp();
        // a 40 x 20 frame: rows 0..19 with spans, columns 0..39
        std::vector<uint16_t> rows(40, 0);
        rows[2 * 4] = 10; // row 4: 10..21
        rows[2 * 4 + 1] = 12;
        rows[2 * 5] = 8; // row 5: 8..27
        rows[2 * 5 + 1] = 20;
        rows[2 * 9] = 5; // row 9: 5..7
        rows[2 * 9 + 1] = 3;
        std::vector<uint16_t> columns(80, 0);
        for (int c = 0; c < 40; ++c) {
            columns[2 * c] = 2; // rows 2..11: bottom at 12
            columns[2 * c + 1] = 10;
        }
        columns[2 * 28 + 1] = 28; // column 28 ends at 30, on the line
        LoadBank(12, BankId::bg1b, SpanBank(40, 20, rows, columns), false);
    }
};

TEST_F(FrameSplashTest, WhereTheFrameCrossesTheLine)
{
    Water.levelPx = 105; // row 5, widened by row 4 (row 6 has no pixels): 8..27
    EmitFrameParticles(o, 0);
    // (28 - 8 + 5) / 9 = 2 drops from a + 4, then the ends a and b - 1
    EXPECT_EQ(Drops(), (std::vector<Drop>{{212, 99, 2}, {221, 99, 3}, {208, 99, 0}, {227, 99, 1}}));
}

TEST_F(FrameSplashTest, NothingAboveOrBelowTheFrameOrForANarrowSpan)
{
    for (int32_t w : {99, 120, 200}) {
        Water.levelPx = w;
        EmitFrameParticles(o, 0);
    }
    Water.levelPx = 109; // row 9 alone: 3 px, b - a - 3 = 0
    EmitFrameParticles(o, 0);
    EXPECT_EQ(Drops(), std::vector<Drop>{});
    EXPECT_FATAL(EmitFrameParticles(o, 1), 21, 0); // the bank has one frame
}

TEST_F(FrameSplashTest, UnderAWaterfallThatPushesTheShip)
{
    GameObject& fall = Objects.records[50];
    fall.type = ObjType::Waterfall;
    fall.x = 210 * 512;
    fall.width = 24;
    Ship.pushers[0] = RefOf(fall);
    Ship.pusherCount = 1;
    LevelFrameCounter = 1;
    RandomStateA = 14774; // next step 4,033,643: (>> 8) mod 6 = 0
    RandomStateB = 5;
    SplashUnderWaterfalls(o, 0);
    // overlap 210..233 from 210 + 0 + 6: columns 216 and 228; column 28
    // ends on the line, so only 216 sprays, 6 px above the span's bottom
    EXPECT_EQ(Drops(), (std::vector<Drop>{{216, 106, 4}}));
    EXPECT_EQ(RandomStateA, 4033643u);
    EXPECT_EQ(RandomStateB, 5u * 341u + 273u);
    // a waterfall that is gone makes nothing splash and draws no number
    fall.type = 0; // freed, as the pool frees a slot
    ++Objects.generation[50];
    SplashUnderWaterfalls(o, 0);
    EXPECT_EQ(Drops().size(), 1u);
    EXPECT_EQ(RandomStateA, 4033643u);
}

} // namespace
} // namespace effects_test
