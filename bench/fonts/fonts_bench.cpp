// Font creation (goal: under 20 ms each) and the queue time of a printed
// line of 40 characters (goal: under 20 microseconds).
#include <benchmark/benchmark.h>

#include <memory>

#include "String.h"
#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

namespace {

// Times creation and freeing as a pair, so no fonts pile up over the iterations. The name is
// converted once, outside the timing.
void CreateFontBench(benchmark::State& state, const char* file, uint32_t height, uint32_t embolden)
{
    const String name(file);
    for (auto _ : state) {
        QVD_Font* f = QVD_CreateFont(name, height, embolden, static_cast<QVD_FONT_LOAD_MODE>(8));
        benchmark::DoNotOptimize(f);
        QVD_FreeFont(f);
    }
}

void BM_CreateArial22(benchmark::State& state) { CreateFontBench(state, ZARN_FONT_SANS, 22, 0); }
void BM_CreateFont21Bold(benchmark::State& state) { CreateFontBench(state, ZARN_FONT_DEJAVU, 21, 100); }

void BM_PrintLine40(benchmark::State& state)
{
    auto device = std::make_unique<qvd::raster::Device>(640, 480, 16);
    qvd::render::SetTextureAccess(qvd::surface::SurfaceTextureAccess());
    // Rendering is set up on the device before the font is created and the first line is queued.
    qvd::render::ResetRendering(device.get());
    QVD_Font* f = QVD_CreateFont(String(ZARN_FONT_SANS), 22, 0, static_cast<QVD_FONT_LOAD_MODE>(8));
    const char* line = "SCORE 000123450  LIVES 3  STAGE 4-2 OK!!";  // 40 characters
    int n = 0;
    for (auto _ : state) {
        // The line moves down a pixel per print and wraps: n = 255 prints at y = 265, n = 256 at y
        // = 10 again.
        f->Print(10, 10 + (n & 255), line, 0xFFFFFFFFu);
        // Flushing after every 64th line keeps the queue at 64 lines, or 2,560 characters, at
        // most.
        if (++n % 64 == 0) {
            // Empty the queue now and then without counting the drawing.
            state.PauseTiming();
            qvd::render::FlushFrame();
            state.ResumeTiming();
        }
    }
    // Items are characters, 40 per line.
    state.SetItemsProcessed(state.iterations() * 40);
    QVD_FreeFont(f);
    // Must come before the function returns, while the device that rendering was given still
    // exists.
    qvd::render::ReleaseRendering();
    qvd::render::SetTextureAccess(qvd::render::DefaultTextureAccess());
}

BENCHMARK(BM_CreateArial22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateFont21Bold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLine40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
