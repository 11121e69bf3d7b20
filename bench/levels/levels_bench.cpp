// Loading the largest level the format allows (the whole collision map,
// the full layer-record pool) and converting six enemy lists of 512
// placements each. Goal: a level loads in under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "enemy_list_writer.h"
#include "fatal.h"
#include "level/enemy_list.h"
#include "level/level.h"
#include "level_writer.h"
#include "levelrun/level_tweak.h"
#include "objects/object_types.h"

namespace {

// Creates the folders on the first call only. The name is fixed, so a later run overwrites the
// same files. The level file goes into "run" and the enemy texts one level above it.
std::filesystem::path BenchFolder()
{
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "zarn_levels_bench";
        std::filesystem::create_directories(d / "run");
        return d;
    }();
    return dir;
}

void WriteLargestLevel()
{
    zarn_writers::LevelFileSpec spec(32895);
    // A fixed seed gives the same level file on every run.
    uint32_t seed = 7;
    for (int layer = 0; layer < 8; ++layer) {
        for (int i = 0; i < 128; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The shift by 17 leaves 15 bits, 0 to 32767, so the 16-bit value cannot turn
            // negative. The other two fields stay within 0 to 39 and 0 to 479. Eight layers of 128
            // make 1,024 records.
            spec.layers[layer].push_back({uint8_t(seed % 40), int16_t(seed >> 17), int16_t((seed >> 8) % 480)});
        }
    }
    for (uint32_t& w : spec.cold) {
        seed = seed * 1664525u + 1013904223u;
        w = seed;
    }
    zarn_writers::WriteLevelFile((BenchFolder() / "run" / "level2.lvl").string(), spec);
}

void WriteEnemyLists()
{
    for (int n = 1; n <= 6; ++n) {
        zarn_writers::EnemyListSpec spec;
        spec.sections.push_back({true, 100, 0, {}});
        for (const char* type : {"Glada", "Star", "Balken", "Flyer"}) {
            zarn_writers::PlacementBlock block{type, true, 50, 10, {}};
            for (int i = 0; i < 128; ++i) {
                // The multiplier scatters the positions instead of leaving them sorted: i = 3
                // gives 23757, i = 4 gives 31676 % 30000 = 1676. Four types of 128 make the 512
                // placements of a list.
                block.placements.push_back({(i * 7919) % 30000, i % 400, zarn_writers::PlacementSpec::Form::Plus, 20, {1, 2}});
            }
            spec.sections[0].blocks.push_back(block);
        }
        zarn_writers::WriteEnemyListText((BenchFolder() / ("level" + std::to_string(n) + ".txt")).string(), spec);
    }
}

void SetUp()
{
    // The static initialiser runs once, whichever benchmark comes first. It ends by entering
    // "run", because both benchmarks use names relative to that folder.
    static const bool done = [] {
        SetFatalHandler(FatalThrowHandler);
        FillObjectTypeTable();
        LevelTweak.scroll_speed.fill(1408);
        LevelTweak.bg_speed2.fill(512);
        WriteLargestLevel();
        WriteEnemyLists();
        std::filesystem::current_path(BenchFolder() / "run");
        return true;
    }();
    (void)done;
}

void BM_LoadLargestLevel(benchmark::State& state)
{
    SetUp();
    for (auto _ : state) {
        // Each iteration reads into the same ActiveLevel, over the level loaded before.
        LevelReadFile(ActiveLevel, "level2", 1);
        benchmark::DoNotOptimize(ActiveLevel.pristineColMap[1000]);
    }
}
BENCHMARK(BM_LoadLargestLevel)->Unit(benchmark::kMillisecond);

void BM_ConvertSixEnemyLists(benchmark::State& state)
{
    SetUp();
    // LoadEnemyLists without its console line.
    for (auto _ : state) {
        for (int n = 1; n <= 6; ++n) {
            const std::string i = std::to_string(n);
            // For n = 3 this reads ../level3.txt and writes level3.enl into the current folder,
            // replacing the previous iteration's output.
            ConvertEnemyList(("level" + i + ".enl").c_str(), ("../level" + i + ".txt").c_str());
        }
    }
}
BENCHMARK(BM_ConvertSixEnemyLists)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
