// Memory routines against glibc's memcpy and memset, and the string pools
// against the general heap, in one run. After the benchmarks a table prints
// the ratio glibc time / our time per size (above 1: ours is faster), from
// the fastest of ten runs each, then a second table measured with our
// routine and glibc's alternating on the same buffers.
//
// Both sides are called alike: ours through the table, glibc's through a
// function pointer to the same entry point (so neither side gets a direct
// call or an inlined copy), on the same 64-byte-aligned buffers, with the
// same memory clobber after each call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "MemoryRoutines.h"
#include "SmallBlockPool.h"
#include "String.h"

namespace {

MemoryRoutines& Routines() {
    static MemoryRoutines table = [] {
        MemoryRoutines t;
        InitMemoryRoutines(t);
        return t;
    }();
    return table;
}

using MemcpyFn = void* (*)(void*, const void*, size_t);
using MemsetFn = void* (*)(void*, int, size_t);

// Pointers the compiler cannot see through, so every call is an indirect
// call of the routine itself.
template <typename F>
F Opaque(F f) {
    benchmark::DoNotOptimize(f);
    return f;
}

MemcpyFn GlibcMemcpy() { return Opaque<MemcpyFn>(&std::memcpy); }
MemsetFn GlibcMemset() { return Opaque<MemsetFn>(&std::memset); }

// Sizes the game moves: one vertex (24 bytes), small batches of vertices and
// indices, surface rows, whole staging buffers up to the 0x60000-byte copy.
const std::vector<int64_t> kCopySizes = {24, 48, 96, 240, 640, 1536, 2560, 6144, 24576, 65536, 196608, 0x60000};
// Fills: rows and rectangles of 16- and 32-bit pixels, whole 640 x 480 frames.
const std::vector<int64_t> kFillSizes = {24, 64, 256, 1280, 2560, 16384, 65536, 0x60000, 640 * 480 * 2, 640 * 480 * 4};

struct Buffers {
    explicit Buffers(size_t n) : src(static_cast<uint8_t*>(std::aligned_alloc(64, Rounded(n)))),
                                 dst(static_cast<uint8_t*>(std::aligned_alloc(64, Rounded(n)))) {
        for (size_t i = 0; i < Rounded(n); ++i) src[i] = static_cast<uint8_t>(i);
        std::memset(dst, 0, Rounded(n));
    }
    ~Buffers() {
        std::free(src);
        std::free(dst);
    }
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    // aligned_alloc wants a multiple of the alignment.
    static size_t Rounded(size_t n) { return (n + 64 + 63) & ~size_t{63}; }
    uint8_t* src;
    uint8_t* dst;
};

// Destination and source at offset 0 (aligned pixel rows) on both sides.
void BM_CopyMemory(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n);
    const CopyMemoryFn copy = Opaque(Routines().CopyMemory);
    for (auto _ : state) {
        copy(b.src, b.dst, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n);
    const MemcpyFn copy = GlibcMemcpy();
    for (auto _ : state) {
        copy(b.dst, b.src, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Vertices appended one by one to a staging buffer at 24-byte strides.
constexpr size_t kStreamVertices = 1024;

void BM_CopyMemoryVertexStream(benchmark::State& state) {
    Buffers b(24 * kStreamVertices);
    const CopyMemoryFn copy = Opaque(Routines().CopyMemory);
    const size_t n = Opaque<size_t>(24);  // a run-time size, as the queue's copies have
    for (auto _ : state) {
        for (size_t i = 0; i < kStreamVertices; ++i) copy(b.src + 24 * i, b.dst + 24 * i, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStreamVertices);
}

void BM_memcpyVertexStream(benchmark::State& state) {
    Buffers b(24 * kStreamVertices);
    const MemcpyFn copy = GlibcMemcpy();
    const size_t n = Opaque<size_t>(24);
    for (auto _ : state) {
        for (size_t i = 0; i < kStreamVertices; ++i) copy(b.dst + 24 * i, b.src + 24 * i, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStreamVertices);
}

void BM_FillMemory8(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n);
    const FillMemory8Fn fill = Opaque(Routines().FillMemory8);
    for (auto _ : state) {
        fill(b.dst, n, 0x5A);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_FillMemory32(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n);
    const FillMemory32Fn fill = Opaque(Routines().FillMemory32);
    for (auto _ : state) {
        fill(b.dst, n, 0xFF336699u);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_memset(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    Buffers b(n);
    const MemsetFn fill = GlibcMemset();
    for (auto _ : state) {
        fill(b.dst, 0x5A, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Buffers of string sizes, taken and given back in batches as a reader's
// tokens and names are: 256 at a time, then all freed.
constexpr int kBatch = 256;

void BM_AllocMemory(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = AllocMemory(n);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) FreeMemory(blocks[i], n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

void BM_malloc(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) blocks[i] = std::malloc(n);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) std::free(blocks[i]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
}

// One buffer at a time (a temporary String).
void BM_AllocMemoryOne(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = AllocMemory(n);
        benchmark::DoNotOptimize(p);
        FreeMemory(p, n);
    }
}

void BM_mallocOne(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(n);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

const std::vector<int64_t> kStringSizes = {4, 8, 12, 16, 24, 32};

// Each benchmark runs ten times; the table compares the fastest runs: on a
// machine shared with other work the fastest run is the least disturbed one.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

benchmark::internal::Benchmark* Add(const char* name, void (*fn)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name, fn)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", Fastest)
        ->MinTime(0.02);
}

void Register() {
    for (int64_t n : kCopySizes) {
        Add("BM_CopyMemory", BM_CopyMemory)->Arg(n);
        Add("BM_memcpy", BM_memcpy)->Arg(n);
    }
    Add("BM_CopyMemoryVertexStream", BM_CopyMemoryVertexStream);
    Add("BM_memcpyVertexStream", BM_memcpyVertexStream);
    for (int64_t n : kFillSizes) {
        Add("BM_FillMemory8", BM_FillMemory8)->Arg(n);
        Add("BM_FillMemory32", BM_FillMemory32)->Arg(n);
        Add("BM_memset", BM_memset)->Arg(n);
    }
    for (int64_t n : kStringSizes) {
        Add("BM_AllocMemory", BM_AllocMemory)->Arg(n);
        Add("BM_malloc", BM_malloc)->Arg(n);
        Add("BM_AllocMemoryOne", BM_AllocMemoryOne)->Arg(n);
        Add("BM_mallocOne", BM_mallocOne)->Arg(n);
    }
}

// Keeps every run's time per iteration, by name, for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // "BM_memcpy/24", without the repetition and time suffixes.
            const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                times[key] = r.GetAdjustedRealTime();
            } else if (r.run_type == Run::RT_Iteration && times.count(key) == 0) {
                times[key] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatios(const RatioReporter& reporter, const char* ours, const char* theirs,
                 const std::vector<int64_t>& sizes) {
    std::printf("\n%-24s vs %-14s %10s %12s %12s %8s\n", ours, theirs, "bytes", "ours", "glibc", "ratio");
    for (int64_t n : sizes) {
        const std::string suffix = "/" + std::to_string(n);
        const auto a = reporter.times.find(std::string(ours) + suffix);
        const auto b = reporter.times.find(std::string(theirs) + suffix);
        if (a == reporter.times.end() || b == reporter.times.end()) continue;
        std::printf("%-24s    %-14s %10lld %12.1f %12.1f %8.2f\n", "", "", static_cast<long long>(n), a->second,
                    b->second, b->second / a->second);
    }
}

// Interleaved measurement for the ratio tables: rounds alternate between our
// routine and glibc's on the same buffers, and each side keeps its fastest
// round. On a machine shared with other work the fastest round is the one
// least disturbed, so the ratio of the two minima is steady from run to run.
template <typename F>
double NanosecondsPerCall(F&& f, size_t calls) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < calls; ++i) f();
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

struct Pair {
    double ours;
    double theirs;
};

constexpr int kRounds = 201;

template <typename A, typename B>
Pair Interleaved(A&& ours, B&& theirs, size_t bytesPerCall) {
    // About 5 microseconds of work per round: short enough that many rounds
    // run undisturbed, long enough for the clock.
    const size_t calls = std::max<size_t>(4, 5000 / (1 + bytesPerCall / 16));
    Pair best{1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
        // Alternate which side goes first, so neither always runs on a cache
        // or branch predictor the other one warmed.
        if (round % 2 == 0) {
            best.ours = std::min(best.ours, NanosecondsPerCall(ours, calls));
            best.theirs = std::min(best.theirs, NanosecondsPerCall(theirs, calls));
        } else {
            best.theirs = std::min(best.theirs, NanosecondsPerCall(theirs, calls));
            best.ours = std::min(best.ours, NanosecondsPerCall(ours, calls));
        }
    }
    return best;
}

void PrintRow(int64_t n, const Pair& p) {
    std::printf("%10lld %12.1f %12.1f %8.2f\n", static_cast<long long>(n), p.ours, p.theirs, p.theirs / p.ours);
}

void PrintInterleavedTables() {
    const CopyMemoryFn copy = Opaque(Routines().CopyMemory);
    const FillMemory8Fn fill8 = Opaque(Routines().FillMemory8);
    const FillMemory32Fn fill32 = Opaque(Routines().FillMemory32);
    const MemcpyFn memcpyFn = GlibcMemcpy();
    const MemsetFn memsetFn = GlibcMemset();
    std::printf("\nInterleaved, fastest of %d rounds each (ns per call; ratio = glibc / ours, >= 1: ours as fast or faster)\n", kRounds);
    std::printf("\nCopyMemory vs memcpy\n%10s %12s %12s %8s\n", "bytes", "ours", "glibc", "ratio");
    for (int64_t n : kCopySizes) {
        Buffers b(static_cast<size_t>(n));
        const size_t size = static_cast<size_t>(n);
        PrintRow(n, Interleaved([&] { copy(b.src, b.dst, size); benchmark::ClobberMemory(); },
                                [&] { memcpyFn(b.dst, b.src, size); benchmark::ClobberMemory(); }, size));
    }
    std::printf("\nFillMemory8 vs memset\n%10s %12s %12s %8s\n", "bytes", "ours", "glibc", "ratio");
    for (int64_t n : kFillSizes) {
        Buffers b(static_cast<size_t>(n));
        const size_t size = static_cast<size_t>(n);
        PrintRow(n, Interleaved([&] { fill8(b.dst, size, 0x5A); benchmark::ClobberMemory(); },
                                [&] { memsetFn(b.dst, 0x5A, size); benchmark::ClobberMemory(); }, size));
    }
    std::printf("\nFillMemory32 vs memset\n%10s %12s %12s %8s\n", "bytes", "ours", "glibc", "ratio");
    for (int64_t n : kFillSizes) {
        Buffers b(static_cast<size_t>(n));
        const size_t size = static_cast<size_t>(n);
        PrintRow(n, Interleaved([&] { fill32(b.dst, size, 0xFF336699u); benchmark::ClobberMemory(); },
                                [&] { memsetFn(b.dst, 0x5A, size); benchmark::ClobberMemory(); }, size));
    }
    std::printf("\nAllocMemory + FreeMemory vs malloc + free, one buffer\n%10s %12s %12s %8s\n", "bytes", "pool", "heap",
                "ratio");
    for (int64_t n : kStringSizes) {
        const size_t size = static_cast<size_t>(n);
        PrintRow(n, Interleaved(
                        [&] {
                            void* p = AllocMemory(size);
                            benchmark::DoNotOptimize(p);
                            FreeMemory(p, size);
                        },
                        [&] {
                            void* p = std::malloc(size);
                            benchmark::DoNotOptimize(p);
                            std::free(p);
                        },
                        64));
    }
    std::printf("\nString of a short name, assigned and destroyed, vs std::string\n%10s %12s %12s %8s\n", "chars", "String",
                "std::string", "ratio");
    for (int64_t n : {7, 15, 23, 31}) {
        const std::string text(static_cast<size_t>(n), 'n');
        const char* c = text.c_str();
        PrintRow(n, Interleaved(
                        [&] {
                            String s(c);
                            benchmark::DoNotOptimize(s.Text());
                        },
                        [&] {
                            std::string s(c);
                            benchmark::DoNotOptimize(s.data());
                        },
                        64));
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const MemoryRoutines& t = Routines();
    std::printf("\nMemory routines: variant %d, feature word 0x%X, %u-byte vectors (ratio = glibc time / our time;"
                " >= 1 is as fast or faster)\n",
                static_cast<int>(t.variant), t.features, MaxVectorBytes());
    PrintRatios(reporter, "BM_CopyMemory", "BM_memcpy", kCopySizes);
    PrintRatios(reporter, "BM_FillMemory8", "BM_memset", kFillSizes);
    PrintRatios(reporter, "BM_FillMemory32", "BM_memset", kFillSizes);
    const auto vs = reporter.times.find("BM_CopyMemoryVertexStream");
    const auto vg = reporter.times.find("BM_memcpyVertexStream");
    if (vs != reporter.times.end() && vg != reporter.times.end()) {
        std::printf("\n1024 vertices of 24 bytes, one call each: ours %.1f ns, glibc %.1f ns, ratio %.2f\n", vs->second,
                    vg->second, vg->second / vs->second);
    }
    std::printf("\n(allocator: ratio = heap time / pool time)");
    PrintRatios(reporter, "BM_AllocMemory", "BM_malloc", kStringSizes);
    PrintRatios(reporter, "BM_AllocMemoryOne", "BM_mallocOne", kStringSizes);
    PrintInterleavedTables();
    benchmark::Shutdown();
    return 0;
}
