// Level 1 on the data kit's set, per frame, with the scripted pilot of the
// whole-level test: the busiest stretch (the window of frames with the most
// live objects) and the Boss 1 fight, each as the logic step alone (the
// level run's frames without the render passes) and as the whole frame with
// every render pass and the raster device, on one raster worker and on the
// default workers. Goals: the logic step under 0.5 ms, the whole frame under
// 4 ms on the default workers.
//
// The level runs on a thread of its own (the game's thread: start-up, every
// library call, the exit). After each logic step of the window it waits for
// the benchmark loop; the time of one iteration is the game thread's own
// measure from the end of one step to the end of the next: one whole frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/test_hooks.h"
#include "datakit.h"
#include "fatal.h"
#include "level1_session.h"
#include "levelrun/level_run.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "raster/raster_device.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kBusyFrames = 240;
constexpr uint32_t kBossFrames = 600;

struct Window {
    uint32_t start = 0; // the step after which measuring starts
    uint32_t length = 0;
};

fs::path g_program;
Window g_busy, g_boss;
double g_busyObjects = 0, g_bossObjects = 0;

// ---- the data set and the two windows ---------------------------------------

std::vector<uint32_t> g_liveByStep;
std::vector<uint8_t> g_bossByStep;

void ObserveStep()
{
    g_liveByStep.push_back(Objects.count);
    bool boss = false;
    for (const GameObject* o = Objects.head; o && !boss; o = o->next) {
        boss = o->type == ObjType::Boss1;
    }
    // The fight proper: the scroll has stopped at the level's end, the boss
    // not yet beaten.
    g_bossByStep.push_back(boss && !BossDefeated && ActiveLevel.scrollX == ActiveLevel.scrollEnd);
}

uint32_t PrePassPilot(uint32_t frame)
{
    return frame >= level1run::kGiveUpFrame ? level1run::kEscape : level1run::PilotMask(frame);
}

double MeanLive(const Window& w)
{
    double sum = 0;
    for (uint32_t i = 0; i < w.length; ++i) {
        sum += g_liveByStep[w.start + i];
    }
    return sum / w.length;
}

// Writes the data set into a fresh folder and runs the level once, logic
// only, to find the windows: the stretch of kBusyFrames steps with the most
// live objects before the boss, and the fight from the first step the boss
// core is in the pool with the scroll stopped at the level's end.
void PrepareOnce()
{
    if (!g_program.empty()) {
        return;
    }
    std::random_device rd;
    const fs::path root = fs::temp_directory_path() / ("level1_bench_" + std::to_string(rd()));
    g_program = root / "bin";
    datakit::Generate(g_program);
    level1run::PrepareTuning(g_program);
    SetFatalHandler(FatalThrowHandler);
    level1run::Boot(g_program);
    HeadlessOptions o;
    o.draw = false;
    o.liveMask = PrePassPilot;
    o.afterStep = ObserveStep;
    RunHeadlessLevel({}, 0, 0, o);
    level1run::Quit();
    const auto firstBoss = std::find(g_bossByStep.begin(), g_bossByStep.end(), 1);
    const uint32_t bossStep = static_cast<uint32_t>(firstBoss - g_bossByStep.begin());
    uint64_t best = 0, sum = 0;
    for (uint32_t i = 0; i < bossStep && i < g_liveByStep.size(); ++i) {
        sum += g_liveByStep[i];
        if (i >= kBusyFrames) {
            sum -= g_liveByStep[i - kBusyFrames];
        }
        if (i + 1 >= kBusyFrames && sum > best) {
            best = sum;
            g_busy = {i + 1 - kBusyFrames, kBusyFrames};
        }
    }
    g_boss = {bossStep, static_cast<uint32_t>(std::min<size_t>(kBossFrames, g_liveByStep.size() - bossStep - 1))};
    g_busyObjects = MeanLive(g_busy);
    g_bossObjects = g_boss.length ? MeanLive(g_boss) : 0;
    std::fprintf(stderr,
                 "level 1: %zu steps; busiest stretch from step %u (%.1f live objects), boss from step %u (%u steps, "
                 "%.1f live)\n",
                 g_liveByStep.size(), g_busy.start, g_busyObjects, g_boss.start, g_boss.length, g_bossObjects);
}

// ---- the game thread and the hand-over ---------------------------------------

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    bool frameReady = false;
    bool released = false;
    bool finished = false;
    double seconds = 0;
    std::string error;
};

Gate* g_gate = nullptr;
Window g_window;
bool g_draw = false;
uint32_t g_step = 0;
bool g_measuring = false;
Clock::time_point g_t0;

void WindowHook()
{
    Gate& g = *g_gate;
    ++g_step;
    if (g_step < g_window.start) {
        return;
    }
    const Clock::time_point now = Clock::now();
    std::unique_lock<std::mutex> lock(g.m);
    if (g.released) {
        return;
    }
    if (g_measuring) {
        g.seconds = std::chrono::duration<double>(now - g_t0).count();
        g.frameReady = true;
        g.cv.notify_all();
    } else {
        SetLevelFrameDrawing(g_draw);
        g_measuring = true;
    }
    g.cv.wait(lock, [&] { return g.go || g.released; });
    g.go = false;
    if (g.released) {
        SetLevelFrameDrawing(false);
        return;
    }
    lock.unlock();
    g_t0 = Clock::now();
}

uint32_t WindowPilot(uint32_t frame)
{
    {
        std::lock_guard<std::mutex> lock(g_gate->m);
        if (g_gate->released) {
            return level1run::kEscape;
        }
    }
    return frame >= level1run::kGiveUpFrame ? level1run::kEscape : level1run::PilotMask(frame);
}

std::unique_ptr<qvd::raster::Device> OneWorkerDevice(int width, int height, int depthBits)
{
    auto device = std::make_unique<qvd::raster::Device>(width, height, depthBits);
    device->SetWorkerCount(1);
    return device;
}

void GameThread(int workers)
{
    try {
        qvd::core::SetDeviceFactoryForTesting(workers == 1 ? OneWorkerDevice : nullptr);
        level1run::Boot(g_program);
        HeadlessOptions o;
        o.draw = false;
        o.liveMask = WindowPilot;
        o.afterStep = WindowHook;
        RunHeadlessLevel({}, 0, 0, o);
        level1run::Quit();
        qvd::core::SetDeviceFactoryForTesting(nullptr);
    } catch (const FatalError& e) {
        std::lock_guard<std::mutex> lock(g_gate->m);
        g_gate->error = "fatal error " + std::to_string(e.code) + "/" + std::to_string(e.sub);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(g_gate->m);
        g_gate->error = e.what();
    }
    std::lock_guard<std::mutex> lock(g_gate->m);
    g_gate->finished = true;
    g_gate->cv.notify_all();
}

// One run of the level; the benchmark's iterations are the window's frames.
// workers: 0 no drawing (the logic step alone), 1 one raster worker, -1 the
// device's default workers.
void RunWindow(benchmark::State& state, const Window& window, double objects, int workers)
{
    PrepareOnce();
    if (window.length == 0) {
        state.SkipWithError("the window is empty (no boss in the run)");
        return;
    }
    Gate gate;
    g_gate = &gate;
    g_window = window;
    g_draw = workers != 0;
    g_step = 0;
    g_measuring = false;
    std::thread game(GameThread, workers);
    std::vector<double> times;
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(gate.m);
        gate.go = true;
        gate.cv.notify_all();
        gate.cv.wait(lock, [&] { return gate.frameReady || gate.finished; });
        if (!gate.frameReady) {
            lock.unlock();
            state.SkipWithError(("the level ended inside the window " + gate.error).c_str());
            break;
        }
        gate.frameReady = false;
        state.SetIterationTime(gate.seconds);
        times.push_back(gate.seconds);
    }
    {
        std::lock_guard<std::mutex> lock(gate.m);
        gate.released = true;
        gate.cv.notify_all();
    }
    game.join();
    g_gate = nullptr;
    if (!gate.error.empty()) {
        state.SkipWithError(gate.error.c_str());
        return;
    }
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["p90_ms"] = times[times.size() * 9 / 10] * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
    state.counters["objects"] = objects;
}

void BM_Level1BusiestStretch(benchmark::State& state)
{
    PrepareOnce();
    RunWindow(state, g_busy, g_busyObjects, static_cast<int>(state.range(0)));
}

void BM_Level1BossFight(benchmark::State& state)
{
    PrepareOnce();
    RunWindow(state, g_boss, g_bossObjects, static_cast<int>(state.range(0)));
}

// range: 0 the logic step alone, 1 the whole frame on one raster worker, -1
// the whole frame on the default workers.
BENCHMARK(BM_Level1BusiestStretch)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Arg(-1)
    ->Iterations(kBusyFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level1BossFight)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(1)
    ->Arg(-1)
    ->Iterations(kBossFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
