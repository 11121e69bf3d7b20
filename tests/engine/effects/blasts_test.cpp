/*
 * Checks the blast pool: the size table read from the explosions bank, the slot and depth a new
 * blast gets, its frames over time, and the full and empty pool. SpawnBlast returns the pool index
 * it used, or -1 when there is no room, and UpdateBlasts moves the live blasts on by one step. The
 * size table has to be looked up after the banks are loaded and before the first spawn.
 */
#include "effects_fixture.h"

#include <cstring>

#include "levelrun/level_state.h"
#include "objects/objects.h"

namespace effects_test {
namespace {

class BlastTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        LoadEffectBanks();
        InitBlastSizes();
    }
};

TEST_F(BlastTest, SizesComeFromTheExplosionsBank)
{
    struct Row {
        int first, period, frames, depthOffset, width, height;
    };
    // Rows are in size order: large, mid, hit. Frames times period gives the lifetime in steps, so
    // 40, 60 and 6.
    const Row expected[3] = {{0, 2, 20, 2, 76, 76}, {20, 3, 20, 1, 128, 128}, {40, 1, 6, 0, 32, 32}};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(BlastSizes[s].firstFrame, expected[s].first) << s;
        EXPECT_EQ(BlastSizes[s].period, expected[s].period) << s;
        EXPECT_EQ(BlastSizes[s].frames, expected[s].frames) << s;
        EXPECT_EQ(BlastSizes[s].depthOffset, expected[s].depthOffset) << s;
        EXPECT_EQ(BlastSizes[s].width, expected[s].width) << s;
        EXPECT_EQ(BlastSizes[s].height, expected[s].height) << s;
    }
}

TEST_F(BlastTest, SizesAreLookedUpOncePerRunAndAMissingAnimationIsFatal19)
{
    // Once looked up, another bank in slot 2 is not read again.
    FreeAllBankResources();
    ResetBankSlots();
    // This bank lacks the "hit" animation. The first InitBlastSizes call returns with the old
    // table, and clearing the flag makes the next one search the bank and fail.
    LoadBank(2, 2, ExplosionsBank(false), false);
    InitBlastSizes();
    EXPECT_EQ(BlastSizes[2].firstFrame, 40);
    ClearBlastSizesFlag();
    EXPECT_FATAL(InitBlastSizes(), 19, 0);
}

TEST_F(BlastTest, StartAndDepthsByLayerSizeAndPoolPosition)
{
    // The expected depth is 512 x (8 x layer + depthOffset + 13) + 4 x pool index. Layer 5 with
    // the large size's offset 2 gives 512 x 55 = 28160, and the next index adds 4.
    EXPECT_EQ(SpawnBlast(100, 200, 5, BlastLarge), 0);
    EXPECT_EQ(SpawnBlast(-20, 30, 5, BlastLarge), 1);
    const Blast& b0 = Blasts.blasts[0];
    EXPECT_EQ(b0.x, 100);
    EXPECT_EQ(b0.y, 200);
    EXPECT_EQ(b0.frame, 0);
    EXPECT_EQ(b0.timer, 2);
    EXPECT_EQ(b0.period, 2);
    EXPECT_EQ(b0.framesLeft, 20);
    EXPECT_EQ(b0.depth, 512 * (40 + 2 + 13)); // 28160
    EXPECT_EQ(Blasts.blasts[1].depth - b0.depth, 4);
    EXPECT_EQ(Blasts.blasts[1].x, -20);
    // Blast 33 (word 1, bit 1) of layer 2, size 1: 512 x 30 + 128 + 4.
    for (int i = 2; i < 33; ++i) {
        SpawnBlast(0, 0, 0, BlastHit);
    }
    EXPECT_EQ(SpawnBlast(0, 0, 2, BlastMid), 33);
    EXPECT_EQ(Blasts.blasts[33].depth, 15360 + 128 + 4);
    EXPECT_EQ(Blasts.blasts[33].frame, 20);
    // Layer 7, size 0 wraps at 65,536: 512 x 71 + 4 x 34 = 36,488.
    EXPECT_EQ(SpawnBlast(0, 0, 7, BlastLarge), 34);
    EXPECT_EQ(Blasts.blasts[34].depth, (512 * 71 + 128 + 8) & 0xFFFF);
    // The first free blast is taken again.
    Blasts.live[0] &= ~(1u << 1);
    EXPECT_EQ(SpawnBlast(0, 0, 5, BlastHit), 1);
}

TEST_F(BlastTest, The129thBlastIsDroppedSilently)
{
    for (int i = 0; i < kBlastPoolSize; ++i) {
        ASSERT_EQ(SpawnBlast(i, i, 3, BlastLarge), i);
    }
    // A copy of the whole pool, so a refused spawn that touched even one byte would fail the
    // comparison.
    const BlastPool before = Blasts;
    EXPECT_EQ(SpawnBlast(5, 5, 3, BlastLarge), -1);
    EXPECT_EQ(LiveBlastCount(), 128);
    EXPECT_EQ(std::memcmp(&before, &Blasts, sizeof Blasts), 0);
}

TEST_F(BlastTest, LifetimesAndFramesOfEachSize)
{
    struct Case {
        int size;
        int steps;
        int firstFrame;
        int period;
    };
    for (const Case c : {Case{BlastHit, 6, 40, 1}, Case{BlastLarge, 40, 0, 2}, Case{BlastMid, 60, 20, 3}}) {
        ResetBlasts();
        ASSERT_EQ(SpawnBlast(0, 0, 5, c.size), 0);
        for (int step = 1; step <= c.steps; ++step) {
            // The frame is read before the update, so step 1 sees the first frame. For the mid
            // size, step 4 gives 20 + 3 / 3 = 21, and the update of step 60 removes the blast.
            EXPECT_EQ(Blasts.blasts[0].frame, c.firstFrame + (step - 1) / c.period) << c.size << " " << step;
            UpdateBlasts();
            EXPECT_EQ(LiveBlastCount(), step < c.steps ? 1 : 0) << c.size << " " << step;
        }
    }
}

TEST_F(BlastTest, CentredBlastsHalveTowardMinusInfinity)
{
    Drawable o;
    // Drawable positions are in 1/512 pixel. Here x becomes 100 - 28 = 72 and y becomes 50 + (100
    // - 76) / 2 = 62; rounding toward zero would give 73 for x.
    o.x = 100 * 512;
    o.y = 50 * 512;
    o.depthLayer = 4;
    o.width = 21; // (21 - 76) / 2 = -27.5: -28
    o.height = 100;
    SpawnBlastAtCentre(o);
    EXPECT_EQ(Blasts.blasts[0].x, 72);
    EXPECT_EQ(Blasts.blasts[0].y, 62);
    EXPECT_EQ(Blasts.blasts[0].depth, 512 * (32 + 2 + 13));
    o.width = 127; // (127 - 128) / 2: -1
    o.height = 128;
    SpawnMidBlastAtCentre(o);
    EXPECT_EQ(Blasts.blasts[1].x, 99);
    EXPECT_EQ(Blasts.blasts[1].y, 50);
    EXPECT_EQ(Blasts.blasts[1].frame, 20);
    EXPECT_EQ(Blasts.blasts[1].depth, 512 * (32 + 1 + 13) + 4);
}

TEST_F(BlastTest, WithNoBlastsTheDrawsLeaveTheBankAlone)
{
    // The explosions bank has no texture here: drawing nothing never asks for it.
    DrawBlasts();
    DrawBlastCores();
    // A null CurrentBank shows that neither draw selected a bank.
    EXPECT_EQ(CurrentBank, nullptr);
}

TEST_F(BlastTest, ALevelStartEmptiesThePool)
{
    SpawnBlast(0, 0, 5, BlastLarge);
    SpawnBlast(0, 0, 5, BlastMid);
    ResetBlasts();
    EXPECT_EQ(LiveBlastCount(), 0);
    EXPECT_EQ(SpawnBlast(0, 0, 5, BlastLarge), 0);
}

} // namespace
} // namespace effects_test
