/*
 * Checks the particle pools: emitters tied to a Drawable owner, and the blocks of 32 particles
 * that an emitter chains as it needs room. The fixture loads the banks, empties the draw lists and
 * pools and places one owner; a typical test then creates an emitter, emits particles by kind and
 * ages them with ParticlesUpdate. The checks read the shared Particles pools directly and rely on
 * the lowest free block or emitter being handed out first.
 */
#include "effects_fixture.h"

#include <cstring>

#include "draw/draw_lists.h"
#include "level/level.h"
#include "banks/bank_ids.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"

namespace effects_test {
namespace {

class ParticleTest : public EffectsTest {
protected:
    // The banks must be in before ParticlesReset, which stops with a fatal error without the
    // standard bank. With the draw lists emptied, the first emitter's record lands at index 0.
    // Positions hold 512 units per pixel, so the owner stands at (300, 200).
    void SetUp() override
    {
        EffectsTest::SetUp();
        LoadEffectBanks();
        ClearDrawLists();
        ParticlesReset();
        owner.x = 300 * 512;
        owner.y = 200 * 512;
        owner.depth = 0x4120;
    }
    Drawable owner;
};

TEST_F(ParticleTest, ResetNeedsTheStandardBank)
{
    FreeAllBankResources();
    ResetBankSlots();
    EXPECT_FATAL(ParticlesReset(), 18, 0);
}

TEST_F(ParticleTest, FramesCountFromTheParticlesAnimation)
{
    // These frames are relative to the animation. AdjustParticleFrames adds the animation's first
    // frame in the bank, 8 here, so kind 5 goes from 7 to 15.
    const uint8_t base[6] = {0, 1, 2, 3, 4, 7};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ParticleKinds[k].firstFrame, base[k]) << k;
    }
    AdjustParticleFrames();
    const uint8_t frames[6] = {1, 1, 1, 1, 3, 3};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(ParticleKinds[k].firstFrame, base[k] + 8) << k;
        EXPECT_EQ(ParticleKinds[k].frames, frames[k]) << k;
        EXPECT_EQ(ParticleKinds[k].period, 2) << k;
    }
}

// Kind 4 starts at frame 4 and has 3 frames with period 2, so it lives 6 updates; the frame is
// noted before each update.
TEST_F(ParticleTest, AKind4ParticleShowsThreeFramesTwoStepsEach)
{
    ParticleEmitter* e = CreateEmitter(owner);
    ASSERT_NE(e, nullptr);
    Particle* p = EmitParticle(*e, 4, 310, 190);
    ASSERT_NE(p, nullptr);
    std::vector<int> shown;
    for (int step = 0; step < 6; ++step) {
        ASSERT_EQ(Particles.blocks[e->firstBlock].liveMask, 1u) << step;
        shown.push_back(p->frame);
        ParticlesUpdate(*e);
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 4, 5, 5, 6, 6}));
    EXPECT_EQ(e->firstBlock, kNoBlock); // gone, and its block back in the pool
    EXPECT_EQ(TakenBlockCount(), 0);
}

// A particle stores its pixel offset from the owner: 290 - 300 = -10 and 215 - 200 = 15.
TEST_F(ParticleTest, PositionsAreKeptRelativeToTheOwner)
{
    ParticleEmitter* e = CreateEmitter(owner);
    Particle* p = EmitParticle(*e, 0, 300, 200);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    Particle* q = EmitParticle(*e, 1, 290, 215);
    EXPECT_EQ(q->x, -10);
    EXPECT_EQ(q->y, 15);
    EXPECT_EQ(q->frame, 1);
}

// The 32 short-lived particles fill block 0 and age one step before the longer-lived one opens
// block 1. The second update empties block 0 and unlinks it, which leaves block 1 as both head and
// tail. Only bit 1 of the pool mask stays set, hence 2; the last particle adds bit 1 to the live
// mask, giving 3.
TEST_F(ParticleTest, The33rdParticleOpensASecondBlockAndAnEmptyBlockGoesBack)
{
    ParticleEmitter* e = CreateEmitter(owner);
    for (int i = 0; i < 32; ++i) {
        EmitParticle(*e, 0, 300, 200); // lives 2 steps
    }
    EXPECT_EQ(e->blockCount, 1);
    ParticlesUpdate(*e);
    EmitParticle(*e, 4, 300, 200); // lives 6 steps
    EXPECT_EQ(e->blockCount, 2);
    const int second = e->lastBlock;
    EXPECT_EQ(second, 1);
    EXPECT_EQ(Particles.blocks[e->firstBlock].next, second);
    EXPECT_EQ(Particles.blocks[second].previous, e->firstBlock);
    ParticlesUpdate(*e); // the first 32 die
    EXPECT_EQ(e->blockCount, 1);
    EXPECT_EQ(e->firstBlock, second);
    EXPECT_EQ(e->lastBlock, second);
    EXPECT_EQ(Particles.blocks[second].previous, kNoBlock);
    EXPECT_EQ(TakenBlockCount(), 1);
    EXPECT_EQ(Particles.blockMask[0], 2u);
    // The next particle fills the block that is not full.
    EmitParticle(*e, 0, 300, 200);
    EXPECT_EQ(Particles.blocks[second].liveMask, 3u);
}

// The emitter is created first and holds no block, so EmitParticle must ask the drained pool for
// one; on failure it returns null and leaves the emitter unchanged.
TEST_F(ParticleTest, WithAllBlocksTakenNothingChanges)
{
    ParticleEmitter* e = CreateEmitter(owner);
    for (int i = 0; i < kParticleBlockCount; ++i) {
        ASSERT_EQ(ParticleBlockAlloc(), i);
    }
    EXPECT_EQ(ParticleBlockAlloc(), -1);
    const ParticleEmitter before = *e;
    EXPECT_EQ(EmitParticle(*e, 2, 300, 200), nullptr);
    EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0);
    EXPECT_EQ(TakenBlockCount(), kParticleBlockCount);
}

TEST_F(ParticleTest, EmittersAreListedInTheBlendedListOfSlot0AndFollowTheOwnersDepth)
{
    ParticleEmitter* e = CreateEmitter(owner);
    ASSERT_EQ(BlendDrawLists[0].count, 1);
    EXPECT_EQ(BlendDrawLists[0].records[0], &e->header);
    EXPECT_EQ(e->header.bankSlot, 0);
    EXPECT_EQ(e->header.drawA, &ParticlesDraw);
    EXPECT_EQ(e->header.drawB, nullptr);
    EXPECT_EQ(e->owner, &owner);
    owner.depth = 0x5000;
    ParticlesUpdateAll();
    EXPECT_EQ(e->header.depth, 0x5007);
}

TEST_F(ParticleTest, The33rdEmitterIsNone)
{
    Drawable owners[33];
    for (int i = 0; i < 32; ++i) {
        ParticleEmitter* e = CreateEmitter(owners[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(EmitterIndexOf(*e), i);
    }
    EXPECT_EQ(CreateEmitter(owners[32]), nullptr);
    EXPECT_EQ(TakenEmitterCount(), 32);
    // the lowest one given back is taken next
    FreeEmitterBlocks(&Particles.emitters[5]);
    EXPECT_EQ(CreateEmitter(owners[32]), &Particles.emitters[5]);
}

TEST_F(ParticleTest, RemovingTheOwnerGivesEverythingBack)
{
    zarn_writers::SpbBank bank = StandardBank(); // "standard2" with the star carrier's animation
    bank.animations[0].name = "star";
    LoadBank(1, BankId::standard2, bank, false);
    SpawnRecord rec;
    rec.type = ObjType::Star;
    GameObject* o = SpawnObject(nullptr, 300, 200, rec);
    ASSERT_NE(o, nullptr);
    const int listed = BlendDrawLists[0].count;
    o->emitter = CreateEmitter(*o);
    // 40 particles need two blocks, 32 + 8, so the removal has to release a whole chain.
    for (int i = 0; i < 40; ++i) {
        EmitParticle(*o->emitter, 4, 300 + i, 200);
    }
    EXPECT_EQ(TakenBlockCount(), 2);
    EXPECT_EQ(BlendDrawLists[0].count, listed + 1);
    RemoveObject(*o);
    EXPECT_EQ(TakenBlockCount(), 0);
    EXPECT_EQ(TakenEmitterCount(), 0);
    EXPECT_EQ(BlendDrawLists[0].count, listed);
    // Given back twice (after a level start emptied the pools) is harmless.
    FreeEmitterBlocks(&Particles.emitters[0]);
    EXPECT_EQ(BlendDrawLists[0].count, listed);
}

TEST_F(ParticleTest, ALevelStartEmptiesBothPools)
{
    ParticleEmitter* e = CreateEmitter(owner);
    EmitParticle(*e, 4, 0, 0);
    ParticlesReset();
    EXPECT_EQ(TakenEmitterCount(), 0);
    EXPECT_EQ(TakenBlockCount(), 0);
    EXPECT_EQ(ParticleBlockAlloc(), 0);
}

TEST_F(ParticleTest, AKindOutsideTheTableIsAnInternalFault)
{
    ParticleEmitter* e = CreateEmitter(owner);
    EXPECT_FATAL(EmitParticle(*e, 6, 0, 0), 21, 0);
    EXPECT_FATAL(EmitParticle(*e, -1, 0, 0), 21, 0);
}

} // namespace
} // namespace effects_test
