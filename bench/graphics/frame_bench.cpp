// Cost of presenting a 640 x 480 frame, in microseconds per frame (budget
// 16,667 us; goal under 300 us):
//  - NextFrame/empty_queue: QVD_NextFrame with nothing queued, on a clock
//    whose vertical-blank wait returns at once (flush, hand-over, wake-up);
//  - Mailbox/copy: the copy of the back buffer into the hand-over buffer alone;
//  - Mailbox/take: the library thread's side of the hand-over (a swap);
//  - memcpy/frame: a plain memcpy of the same 1.2 MB, for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/frame_mailbox.h"
#include "core/library.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "platform/headless_window_system.h"
#include "raster/raster_device.h"
#include "vantrel_qvd.h"
#include "../support/no_wait_clock.h"

namespace {

using bench_support::NoWaitClock;

void RunNextFrame(benchmark::State& state, bool sdl)
{
    NoWaitClock clock;
    qvd::core::SetClock(&clock);
    if (sdl) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        qvd::core::SetWindowSystemFactory(nullptr);
    } else {
        qvd::core::SetWindowSystemFactory(&qvd::platform::HeadlessWindowSystem::Create);
    }
    QVD_Init();
    QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
    for (auto _ : state) {
        QVD_NextFrame();
    }
    QVD_Quit();
    qvd::core::SetClock(nullptr);
    qvd::core::SetWindowSystemFactory(nullptr);
    state.SetItemsProcessed(state.iterations());
}

void BM_NextFrameEmptyQueue_Headless(benchmark::State& state) { RunNextFrame(state, false); }
void BM_NextFrameEmptyQueue_SdlDummy(benchmark::State& state) { RunNextFrame(state, true); }

void BM_MailboxCopy(benchmark::State& state)
{
    qvd::raster::Device device(640, 480, 16);
    qvd::core::FrameMailbox mailbox;
    for (auto _ : state) {
        mailbox.Post(device);
    }
}

void BM_MailboxTake(benchmark::State& state)
{
    qvd::raster::Device device(640, 480, 16);
    qvd::core::FrameMailbox mailbox;
    qvd::core::Frame frame;
    for (auto _ : state) {
        state.PauseTiming();
        mailbox.Post(device);
        state.ResumeTiming();
        benchmark::DoNotOptimize(mailbox.Take(frame));
    }
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> a(640 * 480, 0xFF000000u);
    std::vector<uint32_t> b(640 * 480);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_NextFrameEmptyQueue_Headless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextFrameEmptyQueue_SdlDummy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MailboxCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MailboxTake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
