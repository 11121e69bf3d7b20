// Loading and writing back the full tweak set of one loop: the shared file
// and six level files. Besides the engine's own groups, every group of the
// layout that no module has registered yet gets a stand-in table of the
// average size of the full set's tables (2,451 entries in 181 groups), so that
// the seven files have their full size.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace fs = std::filesystem;

namespace {

// The variables and names of one stand-in group: a mix of the common types.
struct StandInGroup {
    std::array<int32_t, 10> ints{};
    std::array<std::array<int32_t, 6>, 3> lists{};
    std::array<uint8_t, 2> flags{};
    std::vector<TweakEntry> entries;
    // A deque leaves its strings in place as it grows. A vector could move them, and the pointers
    // Keep has handed out for short names would dangle.
    std::deque<std::string> names;
};

// Also a deque, so that adding a group does not move earlier ones with their variables, names and
// entries. They live until the program ends.
std::deque<StandInGroup> gStandIns;
// Empty until SetUpFullSet has run. It doubles as the "already set up" mark and as the folder main
// deletes.
fs::path gTree;

const char* Keep(StandInGroup& g, std::string name) {
    g.names.push_back(std::move(name));
    return g.names.back().c_str();
}

// Shares the missing entries evenly among the open groups. With 2,000 missing and 160 open groups,
// perGroup is 2000 / 160 + 1 = 13: ten numbers, three lists and no flag. A group holds at most 10
// + 3 + 2 = 15 entries, whatever perGroup says.
void RegisterStandIns(size_t entriesWanted) {
    size_t registered = CountRegisteredTweaks().variables;
    std::vector<size_t> open;
    for (size_t i = 0; i < TweakLayoutGroupCount(); ++i) {
        if (!IsTweakGroupRegistered(TweakLayoutGroupPath(i))) {
            open.push_back(i);
        }
    }
    // Guards the line below against dividing by zero and against an unsigned difference that wraps
    // round.
    if (open.empty() || registered >= entriesWanted) {
        return;
    }
    size_t perGroup = (entriesWanted - registered) / open.size() + 1;
    for (size_t i : open) {
        StandInGroup& g = gStandIns.emplace_back();
        size_t n = 0;
        for (size_t k = 0; k < g.ints.size() && n < perGroup; ++k, ++n) {
            // Cycles through the types: k = 0, 3, 6, 9 are times, 1, 4, 7 speeds and 2, 5, 8 plain
            // integers.
            TweakType kind = k % 3 == 0 ? TweakType::Time : (k % 3 == 1 ? TweakType::Speed : TweakType::Int);
            TweakEntry e = TwInt(Keep(g, "value_number_" + std::to_string(k)), g.ints[k], static_cast<int32_t>(100 + k),
                                 k == 0 ? "Erkl\xE4rung des Wertes" : nullptr);
            // The entry is built as an integer and only then retagged, since the three types share
            // int32_t storage here.
            e.type = kind;
            g.entries.push_back(e);
        }
        for (size_t k = 0; k < g.lists.size() && n < perGroup; ++k, ++n) {
            g.entries.push_back(TwTimeList(Keep(g, "attack" + std::to_string(k) + "_times"), g.lists[k], 30));
        }
        for (size_t k = 0; k < g.flags.size() && n < perGroup; ++k, ++n) {
            g.entries.push_back(TwBool(Keep(g, "flag" + std::to_string(k)), g.flags[k], k == 0));
        }
        // Registered only when the entries are complete, because a later push_back could move
        // them.
        RegisterTweakGroup({TweakLayoutGroupPath(i), g.entries});
    }
}

void SetUpFullSet() {
    // The library may call a benchmark function several times, and each benchmark calls this, so
    // only the first call does the work.
    if (!gTree.empty()) {
        return;
    }
    RegisterEngineTweakGroups();
    RegisterStandIns(2451);
    // The process id keeps runs at the same time out of each other's folder.
    gTree = fs::temp_directory_path() / ("zarn-tweak-bench-" + std::to_string(::getpid()));
    fs::create_directories(gTree / "bin");
    SetTweakWorkFolder(gTree / "bin");
    for (int file = 0; file < TweakFileCount; ++file) {
        SetTweakDefaults(TweakFileRoot(file));
        SaveTweakFile(TweakFileName(file, 0).c_str(), TweakFileRoot(file));
    }
    std::printf("Tweak set: %zu groups registered, %zu variables\n", CountRegisteredTweaks().groups,
                CountRegisteredTweaks().variables);
}

// Sends the loader's "Loading ..." lines to /dev/null while timing.
class QuietStdout {
public:
    // Flushes first, or text already buffered would end up in /dev/null too.
    QuietStdout() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    // Flushes while descriptor 1 still points to /dev/null, so that buffered loader lines do not
    // appear once the output is restored.
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, 1);
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

void BM_LoadTweakSet(benchmark::State& state) {
    SetUpFullSet();
    QuietStdout quiet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadTweakSet(0));
    }
}

void BM_LoadAndWriteBackTweakSet(benchmark::State& state) {
    SetUpFullSet();
    QuietStdout quiet;
    for (auto _ : state) {
        bool ok = LoadTweakSet(0);
        for (int file = 0; file < TweakFileCount; ++file) {
            // The save stands before "&& ok" so that it still runs after an earlier file has
            // failed.
            ok = SaveTweakFile(TweakFileName(file, 0).c_str(), TweakFileRoot(file)) && ok;
        }
        benchmark::DoNotOptimize(ok);
    }
}

void BM_WriteBackTweakSet(benchmark::State& state) {
    SetUpFullSet();
    for (auto _ : state) {
        bool ok = true;
        for (int file = 0; file < TweakFileCount; ++file) {
            ok = SaveTweakFile(TweakFileName(file, 0).c_str(), TweakFileRoot(file)) && ok;
        }
        benchmark::DoNotOptimize(ok);
    }
}

void BM_FormatTweakSet(benchmark::State& state) {
    SetUpFullSet();
    // Summed over all iterations, because SetBytesProcessed expects the total and not the bytes of
    // one pass.
    size_t bytes = 0;
    for (auto _ : state) {
        for (int file = 0; file < TweakFileCount; ++file) {
            std::string text = FormatTweakFile(TweakFileRoot(file));
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_LoadTweakSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndWriteBackTweakSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBackTweakSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatTweakSet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, remove_all reports a failed cleanup there instead of throwing. The
    // folder name is empty if no benchmark ran.
    std::error_code ec;
    if (!gTree.empty()) {
        fs::remove_all(gTree, ec);
    }
    return 0;
}
