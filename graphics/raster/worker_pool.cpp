#include "worker_pool.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QVD_CPU_RELAX() _mm_pause()
#else
#define QVD_CPU_RELAX() std::this_thread::yield()
#endif

namespace qvd::raster::detail {

namespace {

// How long a helper spins for the next job before it sleeps: long enough to
// bridge flushes that follow closely (texture releases, render targets, a
// short queue fill), short enough that idle helpers do not hold their cores
// for most of a frame.
constexpr auto kHelperSpin = std::chrono::microseconds(250);
// How long the caller spins for the helpers' last tasks before it sleeps.
constexpr auto kCallerSpin = std::chrono::microseconds(500);

uint32_t Generation(uint64_t state)
{
    return static_cast<uint32_t>(state >> 32);
}

// Spins until done() or the time is up; true when done() held.
template <class Done>
bool SpinFor(std::chrono::microseconds limit, Done done)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (int k = 0; k < 32; ++k) {
            if (done()) {
                return true;
            }
            QVD_CPU_RELAX();
        }
        if (std::chrono::steady_clock::now() >= until) {
            return done();
        }
    }
}

}  // namespace

WorkerPool::~WorkerPool()
{
    Stop();
}

void WorkerPool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : helpers_) {
        t.join();
    }
    helpers_.clear();
    stopping_ = false;
}

void WorkerPool::SetCount(int count)
{
    if (count < 1) {
        count = 1;
    }
    if (count == Count()) {
        return;
    }
    Stop();
    for (int k = 1; k < count; ++k) {
        helpers_.emplace_back([this, start = Generation(state_.load())] { HelperLoop(start); });
    }
}

void WorkerPool::RunTasks(uint32_t gen)
{
    uint64_t s = state_.load();
    for (;;) {
        if (Generation(s) != gen) {
            return;  // that job is over; a newer one is the next round's
        }
        const uint32_t next = static_cast<uint32_t>(s >> 16) & 0xFFFF;
        const uint32_t tasks = static_cast<uint32_t>(s) & 0xFFFF;
        if (next >= tasks) {
            return;
        }
        if (!state_.compare_exchange_weak(s, s + (uint64_t(1) << 16))) {
            continue;  // s holds the new state
        }
        // The claimed task keeps the job (and job_) alive until it is counted done.
        (*job_.load())(static_cast<int>(next));
        if (done_.fetch_add(1) + 1 == static_cast<int>(tasks) && caller_waiting_.load()) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_cv_.notify_one();
        }
        s = state_.load();
    }
}

bool WorkerPool::WaitForJob(uint32_t seen)
{
    auto ready = [&] { return stopping_.load() || Generation(state_.load()) != seen; };
    if (SpinFor(kHelperSpin, ready)) {
        return !stopping_.load();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    start_.wait(lock, ready);
    sleepers_.fetch_sub(1);
    return !stopping_.load();
}

void WorkerPool::HelperLoop(uint32_t seen)
{
    // `seen` is the generation when the helper was made: a job posted before
    // the thread got here is still run.
    while (WaitForJob(seen)) {
        seen = Generation(state_.load());
        RunTasks(seen);
    }
}

void WorkerPool::Run(const std::function<void(int)>& job, int tasks)
{
    if (tasks <= 0) {
        return;
    }
    if (helpers_.empty()) {
        for (int k = 0; k < tasks; ++k) {
            job(k);
        }
        return;
    }
    if (tasks > kMaxTasks) {  // the state holds 16-bit task numbers
        for (int base = 0; base < tasks; base += kMaxTasks) {
            const int n = std::min(kMaxTasks, tasks - base);
            const std::function<void(int)> part = [&job, base](int k) { job(base + k); };
            Run(part, n);
        }
        return;
    }
    job_.store(&job);
    done_.store(0);
    const uint32_t gen = Generation(state_.load()) + 1;
    state_.store((uint64_t(gen) << 32) | static_cast<uint32_t>(tasks));
    if (sleepers_.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        start_.notify_all();
    }
    RunTasks(gen);
    auto finished = [&] { return done_.load() == tasks; };
    if (!SpinFor(kCallerSpin, finished)) {
        std::unique_lock<std::mutex> lock(mutex_);
        caller_waiting_.store(true);
        done_cv_.wait(lock, finished);
        caller_waiting_.store(false);
    }
    job_.store(nullptr);
}

}  // namespace qvd::raster::detail
