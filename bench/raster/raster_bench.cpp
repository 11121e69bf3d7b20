// The busy frame (six full-screen textured layers back to front, 1,000
// blended 32 x 32 sprites, 500 opaque sprites, 200 untextured gradient quads
// at 640 x 480) through the render queue and a flush, on one worker, on the
// device's default (threads chosen from the work) and on every core; and
// pixman compositing the same layers and sprites with the same blending
// (premultiplied OVER for blended and alpha-tested pixels, SRC-like OVER of
// opaque pixels, linear gradients of straight colours OVER). Before timing,
// both frames must agree within 3/255 in every channel of every pixel, or the
// program stops with status 1. Prints ms per frame (the median of the
// repetitions) and the ratios pixman / raster last.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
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

// ms per frame of every run, by side, with the run's iteration count: the
// library also calls a benchmark with fewer iterations while it finds the
// count its repetitions then all use.
struct Run {
    int64_t iterations;
    double ms;
};

std::map<std::string, std::vector<Run>>& Results()
{
    static std::map<std::string, std::vector<Run>> results;
    return results;
}

// The median over the repetitions (the runs with the final iteration count).
double Median(const std::vector<Run>& runs, size_t* repetitions = nullptr)
{
    int64_t most = 0;
    for (const Run& r : runs) {
        most = std::max(most, r.iterations);
    }
    std::vector<double> v;
    for (const Run& r : runs) {
        if (r.iterations == most) {
            v.push_back(r.ms);
        }
    }
    if (repetitions != nullptr) {
        *repetitions = v.size();
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr int kDefaultWorkers = 0;  // the benchmark argument for the device's default

int AllCores()
{
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

void BM_RasterBusyFrame(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    qvd::raster::Device device(raster_test::kBusyWidth, raster_test::kBusyHeight, 16);
    if (workers != kDefaultWorkers) {
        device.SetWorkerCount(workers);
    }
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
    Results()[workers == 1 ? "raster_1" : workers == kDefaultWorkers ? "raster_default" : "raster_all"].push_back(
        {static_cast<int64_t>(state.iterations()), ms});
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

// The pixman side of the busy frame: its images, and one frame's compositing.
class PixmanBusyFrame {
public:
    explicit PixmanBusyFrame(BusyScene& scene);
    ~PixmanBusyFrame();
    PixmanBusyFrame(const PixmanBusyFrame&) = delete;
    PixmanBusyFrame& operator=(const PixmanBusyFrame&) = delete;

    void Draw();
    const std::vector<uint32_t>& Frame() const { return frame_; }

private:
    BusyScene& scene_;
    std::vector<uint32_t> frame_;
    pixman_image_t* dst_ = nullptr;
    std::vector<std::unique_ptr<PixmanImage>> layers_;
    std::unique_ptr<PixmanImage> opaque_sheet_;
    std::unique_ptr<PixmanImage> blended_sheet_;
    std::vector<pixman_image_t*> gradients_;
};

PixmanBusyFrame::PixmanBusyFrame(BusyScene& scene)
    : scene_(scene),
      frame_(static_cast<size_t>(raster_test::kBusyWidth) * raster_test::kBusyHeight, 0xFF000000u)
{
    dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, raster_test::kBusyWidth, raster_test::kBusyHeight, frame_.data(),
                                    raster_test::kBusyWidth * 4);
    for (const auto& l : scene.layers) {
        layers_.push_back(std::make_unique<PixmanImage>(l, true));
        pixman_image_set_repeat(layers_.back()->image, PIXMAN_REPEAT_NORMAL);
    }
    opaque_sheet_ = std::make_unique<PixmanImage>(scene.sheet, true);
    blended_sheet_ = std::make_unique<PixmanImage>(scene.sheet, false);
    for (const auto& g : scene.gradients) {
        // Gradient stops are straight colours: pixman premultiplies them itself.
        auto colour = [](uint32_t c) {
            auto ch = [&](int s) { return static_cast<uint16_t>(((c >> s) & 255) * 257); };
            return pixman_color_t{ch(16), ch(8), ch(0), ch(24)};
        };
        pixman_gradient_stop_t stops[2] = {{pixman_int_to_fixed(0), colour(g.top)},
                                           {pixman_int_to_fixed(1), colour(g.bottom)}};
        pixman_point_fixed_t p0{pixman_int_to_fixed(0), pixman_int_to_fixed(g.y)};
        pixman_point_fixed_t p1{pixman_int_to_fixed(0), pixman_int_to_fixed(g.y + g.h)};
        gradients_.push_back(pixman_image_create_linear_gradient(&p0, &p1, stops, 2));
    }
}

PixmanBusyFrame::~PixmanBusyFrame()
{
    for (pixman_image_t* g : gradients_) {
        pixman_image_unref(g);
    }
    pixman_image_unref(dst_);
}

void PixmanBusyFrame::Draw()
{
    const BusyScene& scene = scene_;
    for (size_t l = 0; l < layers_.size(); ++l) {
        pixman_image_composite32(l == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, layers_[l]->image, nullptr, dst_,
                                 scene.layer_scroll[l], 0, 0, 0, 0, 0, raster_test::kBusyWidth,
                                 raster_test::kBusyHeight);
    }
    for (const auto& s : scene.opaque) {
        pixman_image_composite32(PIXMAN_OP_OVER, opaque_sheet_->image, nullptr, dst_, s.sx, s.sy, 0, 0, s.x, s.y, 32,
                                 32);
    }
    for (const auto& s : scene.blended) {
        pixman_image_composite32(PIXMAN_OP_OVER, blended_sheet_->image, nullptr, dst_, s.sx, s.sy, 0, 0, s.x, s.y, 32,
                                 32);
    }
    for (size_t k = 0; k < gradients_.size(); ++k) {
        const auto& g = scene.gradients[k];
        pixman_image_composite32(PIXMAN_OP_OVER, gradients_[k], nullptr, dst_, g.x, g.y, 0, 0, g.x, g.y, g.w, g.h);
    }
}

void BM_PixmanBusyFrame(benchmark::State& state)
{
    PixmanBusyFrame pixman(Scene());
    double seconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pixman.Draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        benchmark::DoNotOptimize(pixman.Frame()[0]);
    }
    const double ms = seconds * 1000.0 / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["ms_per_frame"] = ms;
    Results()["pixman"].push_back({static_cast<int64_t>(state.iterations()), ms});
}

// One busy frame on each side from black; true when every channel of every
// pixel agrees within 3/255. Prints how far they differ.
bool FramesAgree()
{
    BusyScene& scene = Scene();
    qvd::raster::Device device(raster_test::kBusyWidth, raster_test::kBusyHeight, 16);
    device.SetWorkerCount(1);
    qvd::render::SetTextureAccess(raster_test::TestTextureAccess());
    qvd::render::ResetRendering(&device);
    raster_test::QueueBusyFrame(scene);
    qvd::render::FlushFrame();
    const std::vector<uint32_t> raster(device.Colour(), device.Colour() + device.Width() * device.Height());
    qvd::render::ReleaseRendering();
    qvd::render::SetTextureAccess(qvd::render::DefaultTextureAccess());

    PixmanBusyFrame pixman(scene);
    pixman.Draw();
    const std::vector<uint32_t>& theirs = pixman.Frame();
    int worst = 0;
    size_t off = 0;
    for (size_t k = 0; k < raster.size(); ++k) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {  // x8r8g8b8: the top byte is not compared
            const int a = static_cast<int>((raster[k] >> shift) & 255);
            const int b = static_cast<int>((theirs[k] >> shift) & 255);
            most = std::max(most, std::abs(a - b));
        }
        worst = std::max(worst, most);
        off += most > 3 ? 1 : 0;
    }
    std::printf("busy frame, raster against pixman: largest channel difference %d/255, %zu of %zu pixels over 3/255\n",
                worst, off, raster.size());
    return off == 0;
}

BENCHMARK(BM_RasterBusyFrame)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterBusyFrame)->Arg(kDefaultWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterBusyFrame)->Arg(AllCores())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixmanBusyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!FramesAgree()) {
        std::fprintf(stderr, "error: the raster and pixman busy frames differ by more than 3/255; not timing them\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& r = Results();
    if (!r["raster_1"].empty() && !r["raster_default"].empty() && !r["pixman"].empty()) {
        size_t repetitions = 0;
        const double one = Median(r["raster_1"], &repetitions);
        const double standard = Median(r["raster_default"]);
        const double pixman = Median(r["pixman"]);
        std::printf("busy frame 640x480, median of %zu repetitions: raster 1 worker %.3f ms, raster default (up to "
                    "%d threads) %.3f ms, pixman %.3f ms\n",
                    repetitions, one, std::min(AllCores(), 8), standard, pixman);
        std::printf("ratio pixman / raster: %.2f (1 worker), %.2f (default)\n", pixman / one, pixman / standard);
        if (!r["raster_all"].empty()) {
            const double all = Median(r["raster_all"]);
            std::printf("raster %d workers %.3f ms, ratio %.2f\n", AllCores(), all, pixman / all);
        }
    }
    return 0;
}
