// Costs of the object system's per-step work at a full pool.
#include <benchmark/benchmark.h>

#include "fatal.h"
#include "levelrun/state_hash.h"
#include "math/angles.h"
#include "math/random.h"
#include "objects/objects.h"
#include "../../tests/engine/support/bank_files.h"

namespace {

// The random part makes each object's update include a generator call, not just an addition.
void Drift(GameObject& o) { o.x += 512 + static_cast<int32_t>(RandomMod(7)); }

void FillPool()
{
    FillObjectTypeTable();
    ResetBankSlots();
    spine_banks::LoadFixtureBank(11, ObjectBankForLevel(14, 0), 1);
    RegisterTypeHandlers(14, nullptr, Drift, nullptr, nullptr);
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    ResetObjects(Objects);
    SpawnRecord r;
    r.type = 14;
    // Spawns until SpawnObject reports failure, so the pool is filled without counting its slots
    // here.
    while (SpawnObject(Objects.tail, 0, 0, r)) {
    }
}

void BM_UpdatePassFullPool(benchmark::State& state)
{
    FillPool();
    ResetRandomGenerators();
    for (auto _ : state) {
        UpdateObjects(Objects);
    }
    state.SetItemsProcessed(state.iterations() * kObjectPoolSize);
}
BENCHMARK(BM_UpdatePassFullPool);

void BM_RemoveAndRespawnOne(benchmark::State& state)
{
    FillPool();
    SpawnRecord r;
    r.type = 14;
    uint32_t i = 0;
    for (auto _ : state) {
        // 37 is odd, so the index visits all 512 values before one repeats: 0, 37, 74, and for i =
        // 14, 518 & 511 = 6. Removing first frees a place for the spawn that follows.
        RemoveObject(Objects.records[(i * 37) & 511]);
        benchmark::DoNotOptimize(SpawnObject(Objects.tail, 0, 0, r));
        ++i;
    }
}
BENCHMARK(BM_RemoveAndRespawnOne);

void BM_StateHashFullPool(benchmark::State& state)
{
    FillPool();
    for (auto _ : state) {
        benchmark::DoNotOptimize(EngineStateHash());
    }
}
BENCHMARK(BM_StateHashFullPool);

void BM_GetAngleFine(benchmark::State& state)
{
    int32_t x = 1;
    for (auto _ : state) {
        // The inputs change with every call: the third argument covers 0 to 2047, and the fourth
        // falls from 700 to -323, so both signs are timed.
        benchmark::DoNotOptimize(GetAngleFine(0, 0, x & 2047, 700 - (x & 1023)));
        ++x;
    }
}
BENCHMARK(BM_GetAngleFine);

} // namespace

BENCHMARK_MAIN();
