// The busy frame (six full-screen textured layers back to front, 1,000
// blended 32 x 32 sprites, 500 opaque sprites, 200 untextured gradient quads
// at 640 x 480) through the render queue and a flush, on one worker and on
// every core; and pixman compositing the same layers and sprites with the
// same blending (premultiplied OVER for blended and alpha-tested pixels,
// SRC-like OVER of opaque pixels, linear gradients OVER). Prints ms per frame
// and the ratio pixman / raster (all cores) last.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "busy_scene.h"
#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"

namespace {

using raster_test::BusyScene;

BusyScene& Scene()
{
    static BusyScene scene;
    return scene;
}

std::map<std::string, double>& Results()
{
    static std::map<std::string, double> results;
    return results;
}

int AllCores()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

void BM_RasterBusyFrame(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    qvd::raster::Device device(raster_test::kBusyWidth, raster_test::kBusyHeight, 16);
    device.SetWorkerCount(workers);
    qvd::render::SetTextureAccess(raster_test::TestTextureAccess());
    qvd::render::ResetRendering(&device);
    BusyScene& scene = Scene();
    double seconds = 0, fill_seconds = 0;
    double best = 1e9;
    std::vector<double> times;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        raster_test::QueueBusyFrame(scene);
        const auto t1 = std::chrono::steady_clock::now();
        qvd::render::FlushFrame();
        const auto t2 = std::chrono::steady_clock::now();
        const double frame = std::chrono::duration<double>(t2 - t0).count();
        seconds += frame;
        fill_seconds += std::chrono::duration<double>(t1 - t0).count();
        best = std::min(best, frame);
        times.push_back(frame);
        ++frames;
        benchmark::DoNotOptimize(device.Colour()[0]);
    }
    qvd::render::ReleaseRendering();
    qvd::render::SetTextureAccess(qvd::render::DefaultTextureAccess());
    const double ms = seconds * 1000.0 / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["ms_per_frame"] = ms;
    // The queue fill (one thread) of the frame time, the fastest and the
    // median frame (figures less disturbed by other load on the machine).
    state.counters["fill_ms"] = fill_seconds * 1000.0 / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["best_ms"] = best * 1000.0;
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + static_cast<ptrdiff_t>(times.size() / 2), times.end());
        state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
    }
    Results()[workers == 1 ? "raster_1" : (workers == AllCores() ? "raster_all" : "raster_default")] = ms;
}

// Premultiplied copy of an ARGB image as a pixman image (kept alive with it).
struct PixmanImage {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;

    PixmanImage(const raster_test::TestTexture& t, bool opaque)
    {
        pixels.resize(t.pixels.size());
        for (size_t k = 0; k < t.pixels.size(); ++k) {
            const uint32_t p = t.pixels[k];
            uint32_t a = p >> 24;
            if (opaque) {
                a = a > 0x7F ? 255 : 0;  // the alpha test of the opaque passes
            }
            const uint32_t r = (((p >> 16) & 255) * a + 127) / 255;
            const uint32_t g = (((p >> 8) & 255) * a + 127) / 255;
            const uint32_t b = ((p & 255) * a + 127) / 255;
            pixels[k] = (a << 24) | (r << 16) | (g << 8) | b;
        }
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, t.width, t.height, pixels.data(), t.width * 4);
    }
    ~PixmanImage() { pixman_image_unref(image); }
};

void BM_PixmanBusyFrame(benchmark::State& state)
{
    BusyScene& scene = Scene();
    std::vector<uint32_t> frame(static_cast<size_t>(raster_test::kBusyWidth) * raster_test::kBusyHeight, 0xFF000000u);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, raster_test::kBusyWidth, raster_test::kBusyHeight,
                                                   frame.data(), raster_test::kBusyWidth * 4);
    std::vector<std::unique_ptr<PixmanImage>> layers;
    for (const auto& l : scene.layers) {
        layers.push_back(std::make_unique<PixmanImage>(l, true));
        pixman_image_set_repeat(layers.back()->image, PIXMAN_REPEAT_NORMAL);
    }
    PixmanImage opaque_sheet(scene.sheet, true);
    PixmanImage blended_sheet(scene.sheet, false);
    std::vector<pixman_image_t*> gradients;
    for (const auto& g : scene.gradients) {
        auto colour = [](uint32_t c) {
            const uint16_t a = static_cast<uint16_t>((c >> 24) * 257);
            auto ch = [&](int s) { return static_cast<uint16_t>(((c >> s) & 255) * 257 * (c >> 24) / 255); };
            return pixman_color_t{ch(16), ch(8), ch(0), a};
        };
        pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), colour(g.top)},
                                           {pixman_int_to_fixed(1), colour(g.bottom)}};
        pixman_point_fixed_t p0{pixman_int_to_fixed(0), pixman_int_to_fixed(g.y)};
        pixman_point_fixed_t p1{pixman_int_to_fixed(0), pixman_int_to_fixed(g.y + g.h)};
        gradients.push_back(pixman_image_create_linear_gradient(&p0, &p1, stops, 2));
    }
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t l = 0; l < layers.size(); ++l) {
            pixman_image_composite32(l == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, layers[l]->image, nullptr, dst,
                                     scene.layer_scroll[l], 0, 0, 0, 0, 0, raster_test::kBusyWidth,
                                     raster_test::kBusyHeight);
        }
        for (const auto& s : scene.opaque) {
            pixman_image_composite32(PIXMAN_OP_OVER, opaque_sheet.image, nullptr, dst, s.sx, s.sy, 0, 0, s.x, s.y, 32, 32);
        }
        for (const auto& s : scene.blended) {
            pixman_image_composite32(PIXMAN_OP_OVER, blended_sheet.image, nullptr, dst, s.sx, s.sy, 0, 0, s.x, s.y, 32,
                                     32);
        }
        for (size_t k = 0; k < gradients.size(); ++k) {
            const auto& g = scene.gradients[k];
            pixman_image_composite32(PIXMAN_OP_OVER, gradients[k], nullptr, dst, g.x, g.y, 0, 0, g.x, g.y, g.w, g.h);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        benchmark::DoNotOptimize(frame[0]);
    }
    for (pixman_image_t* g : gradients) {
        pixman_image_unref(g);
    }
    pixman_image_unref(dst);
    const double ms = seconds * 1000.0 / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["ms_per_frame"] = ms;
    Results()["pixman"] = ms;
}

BENCHMARK(BM_RasterBusyFrame)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterBusyFrame)->Arg(AllCores())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanBusyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (AllCores() > 8) {  // the device's default worker count, min(cores, 8)
        benchmark::RegisterBenchmark("BM_RasterBusyFrame", BM_RasterBusyFrame)
            ->Arg(8)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& r = Results();
    if (r.count("raster_1") && r.count("raster_all") && r.count("pixman")) {
        std::printf("busy frame 640x480: raster 1 worker %.3f ms, raster %d workers %.3f ms, pixman %.3f ms\n",
                    r["raster_1"], AllCores(), r["raster_all"], r["pixman"]);
        std::printf("ratio pixman / raster: %.2f (1 worker), %.2f (all cores)\n", r["pixman"] / r["raster_1"],
                    r["pixman"] / r["raster_all"]);
        if (r.count("raster_default")) {
            std::printf("raster 8 workers (the default) %.3f ms\n", r["raster_default"]);
        }
    }
    return 0;
}
