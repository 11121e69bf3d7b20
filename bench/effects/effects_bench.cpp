// The effects' pools at their fullest: a boss's death sequence filling the
// blast pool (128 blasts started and run to their end), and every particle
// block taken (32 emitters, 1,024 blocks of 32 drops) counted down for one
// logic step. Goals: a full blast pool's step (spawns and update) under 5 us;
// a step of all 32,768 particles under 200 us.
#include <benchmark/benchmark.h>

#include "draw/draw_lists.h"
#include "effects/effects.h"

namespace {

void BM_BlastPoolFullStep(benchmark::State& state)
{
    for (auto _ : state) {
        ResetBlasts();
        for (int i = 0; i < kBlastPoolSize + 8; ++i) { // the last ones are dropped
            SpawnBlast(i, i, i & 7, i % 3);
        }
        UpdateBlasts();
        benchmark::DoNotOptimize(Blasts.live[0]);
    }
}
BENCHMARK(BM_BlastPoolFullStep);

void BM_AllParticlesOneStep(benchmark::State& state)
{
    static Drawable owners[kEmitterCount];
    for (auto _ : state) {
        state.PauseTiming();
        ResetParticleState();
        ClearDrawLists();
        for (Drawable& o : owners) {
            ParticleEmitter* e = CreateEmitter(o);
            for (int i = 0; i < (kParticleBlockCount / kEmitterCount) * kParticlesPerBlock; ++i) {
                EmitParticle(*e, 4 + (i & 1), i & 255, i >> 8);
            }
        }
        state.ResumeTiming();
        ParticlesUpdateAll();
        benchmark::DoNotOptimize(Particles.blocks[0].liveMask);
    }
}
BENCHMARK(BM_AllParticlesOneStep);

} // namespace

BENCHMARK_MAIN();
