// Speed of the data kit: the whole set, one big bank, one music track.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bank_art.h"
#include "datakit.h"
#include "inventory.h"
#include "spb_writer.h"
#include "synth.h"

namespace {

namespace fs = std::filesystem;

// Returns the "bin" child of a randomly named folder. Cleaning up therefore means deleting the
// parent; removing only the returned path would leave the outer folder behind.
fs::path FreshFolder()
{
    std::random_device rd;
    const fs::path p = fs::temp_directory_path() / ("datakit_bench_" + std::to_string(rd())) / "bin";
    fs::create_directories(p);
    return p;
}

void BM_GenerateWholeSet(benchmark::State& state)
{
    const fs::path folder = FreshFolder();
    for (auto _ : state) {
        // Every iteration uses the same folder, so later ones meet whatever the first one wrote.
        const datakit::GenerateReport r = datakit::Generate(folder);
        benchmark::DoNotOptimize(r.files.size());
    }
    fs::remove_all(folder.parent_path());
}
BENCHMARK(BM_GenerateWholeSet)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildAndEncodeBank(benchmark::State& state)
{
    // The benchmark argument is an index into the inventory; at() throws if it is out of range.
    const datakit::BankSpec& bank = datakit::BuiltInInventory().at(static_cast<size_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // Building and encoding are timed together. The size is kept for the label, which is set
        // once after the loop.
        bytes = zarn_writers::EncodeSpb(datakit::BuildBank(bank)).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(bank.name + ", " + std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_BuildAndEncodeBank)->Arg(4)->Arg(35)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_SynthesizeStageTrack(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(datakit::EncodeWav(datakit::SynthesizeMusic("stage1", 12)).size());
    }
}
BENCHMARK(BM_SynthesizeStageTrack)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
