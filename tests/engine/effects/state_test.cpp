/*
 * Checks which effects count towards EngineStateHash and what ResetEffectsState clears. The first
 * test changes one effect at a time and compares each hash with the one just before it, so the
 * order of its steps matters. The second fills the effects' state and expects the start values
 * back.
 */
#include "effects_fixture.h"

#include "levelrun/state_hash.h"
#include "math/random.h"

namespace effects_test {
namespace {

class EffectsStateTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        LoadEffectBanks();
        InitBlastSizes();
        ParticlesReset();
    }
};

TEST_F(EffectsStateTest, BlastsStarsWaterAndTakenEmittersAreInTheStateHash)
{
    const uint64_t h0 = EngineStateHash();
    SpawnBlast(10, 20, 5, BlastHit);
    const uint64_t h1 = EngineStateHash();
    EXPECT_NE(h1, h0);
    UpdateBlasts();
    const uint64_t h2 = EngineStateHash();
    EXPECT_NE(h2, h1);
    ResetRandomGenerators();
    InitStars();
    const uint64_t h3 = EngineStateHash();
    EXPECT_NE(h3, h2);
    InitWaterLevel(true);
    const uint64_t h4 = EngineStateHash();
    EXPECT_NE(h4, h3);
    Drawable owner;
    ParticleEmitter* e = CreateEmitter(owner);
    const uint64_t h5 = EngineStateHash();
    // Emitting and ageing a particle must leave the hash at h5, although the taken emitter itself
    // is part of it.
    EXPECT_NE(h5, h4);
    // The particles themselves run once per frame and are left out.
    EmitParticle(*e, 4, 0, 0);
    ParticlesUpdate(*e);
    EXPECT_EQ(EngineStateHash(), h5);
}

TEST_F(EffectsStateTest, AFreshProgramHasNoEffects)
{
    SpawnBlast(0, 0, 5, BlastLarge);
    Drawable owner;
    EmitParticle(*CreateEmitter(owner), 0, 0, 0);
    ResetRandomGenerators();
    InitStars();
    InitWaterLevel(true);
    AdjustParticleFrames();
    // Kind 4 has moved from frame 4 to 4 + 8 = 12, so the check after the reset shows that the
    // kind table is restored along with the pools.
    ASSERT_EQ(ParticleKinds[4].firstFrame, 12);
    ResetEffectsState();
    EXPECT_EQ(LiveBlastCount(), 0);
    EXPECT_FALSE(BlastSizesReady());
    EXPECT_EQ(TakenEmitterCount(), 0);
    EXPECT_EQ(TakenBlockCount(), 0);
    EXPECT_EQ(ParticleKinds[4].firstFrame, 4);
    EXPECT_EQ(Stars.placed, 0);
    EXPECT_EQ(Water.disabled, 1);
    EXPECT_EQ(WaterLevel(), 0);
}

} // namespace
} // namespace effects_test
