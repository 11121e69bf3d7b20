// Pixel-format conversions of a 640 x 480 surface for the format pairs the
// game's textures, the fonts and the PNG saver use: the generated code (set
// up and run, as a conversion does it), the C++ reference, and pixman's
// conversion of the same images (PIXMAN_OP_SRC; pixman has no colour key,
// so keyed pairs are compared with its plain conversion). At the end the
// ratios are printed: below 1 means the generated code is faster. "gen" is a
// whole conversion as the library makes it again and again (set up, the
// thread's cached code found and run: no system call), "first" the first
// conversion of its kind (code written, pages mapped and protected, run).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codegen/conversion.h"
#include "surface/pixel_formats.h"

using namespace qvd::codegen;
using namespace qvd::surface;

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;

struct Pair {
    const char* name;
    int src, dst;
    uint32_t key;
};

const Pair kPairs[] = {
    {"A8R8G8B8>A8R8G8B8+key", kFormatA8R8G8B8, kFormatA8R8G8B8, 0xFFFF00FF},
    {"X8R8G8B8>A8R8G8B8", kFormatX8R8G8B8, kFormatA8R8G8B8, 0},
    {"X8R8G8B8>A8R8G8B8+key", kFormatX8R8G8B8, kFormatA8R8G8B8, 0xFFFF00FF},
    {"R8G8B8>A8R8G8B8", kFormatR8G8B8, kFormatA8R8G8B8, 0},
    {"R8G8B8>A8R8G8B8+key", kFormatR8G8B8, kFormatA8R8G8B8, 0xFFFF00FF},
    {"P8>A8R8G8B8", kFormatP8, kFormatA8R8G8B8, 0},
    {"A8R8G8B8>A4R4G4B4", kFormatA8R8G8B8, kFormatA4R4G4B4, 0},
    {"A8R8G8B8>A4R4G4B4+key", kFormatA8R8G8B8, kFormatA4R4G4B4, 0xFFFF00FF},
    {"R8G8B8>A4R4G4B4", kFormatR8G8B8, kFormatA4R4G4B4, 0},
    {"A8R8G8B8>R5G6B5", kFormatA8R8G8B8, kFormatR5G6B5, 0},
    {"R5G6B5>R8G8B8", kFormatR5G6B5, kFormatR8G8B8, 0},
    {"X8R8G8B8>R8G8B8", kFormatX8R8G8B8, kFormatR8G8B8, 0},
    {"A4R4G4B4>A8R8G8B8", kFormatA4R4G4B4, kFormatA8R8G8B8, 0},
};

pixman_format_code_t PixmanFormat(int f)
{
    switch (f) {
    case kFormatP8: return PIXMAN_c8;
    case kFormatR5G6B5: return PIXMAN_r5g6b5;
    case kFormatA1R5G5B5: return PIXMAN_a1r5g5b5;
    case kFormatA4R4G4B4: return PIXMAN_a4r4g4b4;
    case kFormatR8G8B8: return PIXMAN_b8g8r8;  // bytes red, green, blue
    case kFormatA8R8G8B8: return PIXMAN_a8r8g8b8;
    default: return PIXMAN_x8r8g8b8;
    }
}

// Pitches rounded up to 4 bytes (pixman needs that; heap surfaces use 8).
int32_t Pitch(int f) { return int32_t((kWidth * uint32_t(BytesPerPixel(f)) + 7) & ~7u); }

struct Images {
    std::vector<uint32_t> src, dst;  // 32-bit words for pixman's alignment
    std::vector<uint32_t> palette;
    ConversionParams params;
};

Images MakeImages(const Pair& p)
{
    Images im;
    im.src.resize(size_t(Pitch(p.src)) * kHeight / 4 + 1);
    im.dst.resize(size_t(Pitch(p.dst)) * kHeight / 4 + 1);
    std::mt19937 rng(42);
    for (auto& v : im.src)
        v = rng();
    im.palette.resize(256);
    for (auto& v : im.palette)
        v = rng() | 0xFF000000u;
    im.params.srcFormat = p.src;
    im.params.src = reinterpret_cast<const uint8_t*>(im.src.data());
    im.params.srcPitch = Pitch(p.src);
    im.params.srcPalette = im.palette.data();
    im.params.dstFormat = p.dst;
    im.params.dst = reinterpret_cast<uint8_t*>(im.dst.data());
    im.params.dstPitch = Pitch(p.dst);
    im.params.width = kWidth;
    im.params.height = kHeight;
    im.params.key = p.key;
    return im;
}

// Times `convert` (one whole conversion of the pair's images) per iteration.
template <typename Convert>
void TimeConversions(benchmark::State& state, Images& im, Convert convert)
{
    for (auto _ : state) {
        convert();
        benchmark::DoNotOptimize(im.dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A conversion as the library does it, with the generated code forced on.
// forgetCode: the first job of its kind every time (the cache is dropped, so
// the code is written into new pages that are switched to read-execute);
// else a job whose kind ran before, what every conversion after the first
// costs.
void GeneratedJobs(benchmark::State& state, const Pair& pair, bool forgetCode)
{
    Images im = MakeImages(pair);
    SetEngine(Engine::Generated);
    TimeConversions(state, im, [&] {
        if (forgetCode)
            ForgetLoadedCode();
        ConversionJob job;
        job.Setup(im.params);
        job.Run();
    });
    SetEngine(Engine::Auto);
}

void Generated(benchmark::State& state, const Pair& pair) { GeneratedJobs(state, pair, false); }
void GeneratedFirst(benchmark::State& state, const Pair& pair) { GeneratedJobs(state, pair, true); }

void Reference(benchmark::State& state, const Pair& pair)
{
    Images im = MakeImages(pair);
    TimeConversions(state, im, [&] { ConvertReference(im.params); });
}

void Pixman(benchmark::State& state, const Pair& pair)
{
    Images im = MakeImages(pair);
    pixman_image_t* src = pixman_image_create_bits(PixmanFormat(pair.src), kWidth, kHeight, im.src.data(),
                                                   Pitch(pair.src));
    pixman_image_t* dst = pixman_image_create_bits(PixmanFormat(pair.dst), kWidth, kHeight, im.dst.data(),
                                                   Pitch(pair.dst));
    static pixman_indexed_t indexed;
    if (pair.src == kFormatP8) {
        indexed.color = false;
        for (int i = 0; i < 256; ++i)
            indexed.rgba[i] = im.palette[size_t(i)];
        pixman_image_set_indexed(src, &indexed);
    }
    TimeConversions(state, im, [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    });
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

// Keeps each benchmark's time per iteration for the ratio table: when
// repeated, the fastest repetition (on a shared, busy machine the least
// disturbed one; run with --benchmark_enable_random_interleaving so that
// both sides of a ratio see the same load), else the median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") {
                times[name] = r.GetAdjustedRealTime();
                medians.insert(name);
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !medians.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            } else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

} // namespace

double Fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

int main(int argc, char** argv)
{
    for (const auto& p : kPairs) {
        const std::pair<const char*, void (*)(benchmark::State&, const Pair&)> kinds[] = {
            {"generated/", Generated}, {"generated-first/", GeneratedFirst}, {"reference/", Reference},
            {"pixman/", Pixman}};
        for (const auto& [prefix, fn] : kinds)
            benchmark::RegisterBenchmark((std::string(prefix) + p.name).c_str(), fn, p)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", Fastest);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // a column whose benchmarks were filtered out shows "-"
    auto ratio = [&](const std::string& a, const std::string& b) {
        const auto x = reporter.times.find(a);
        const auto y = reporter.times.find(b);
        char text[32] = "-";
        if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
            std::snprintf(text, sizeof text, "%.2f", x->second / y->second);
        return std::string(text);
    };
    std::printf("\n%-26s %12s %12s %12s\n", "pair (640 x 480)", "gen/pixman", "first/pixman", "gen/ref");
    for (const auto& p : kPairs) {
        const std::string n = p.name;
        std::printf("%-26s %12s %12s %12s\n", p.name, ratio("generated/" + n, "pixman/" + n).c_str(),
                    ratio("generated-first/" + n, "pixman/" + n).c_str(),
                    ratio("generated/" + n, "reference/" + n).c_str());
    }
    benchmark::Shutdown();
    return 0;
}
