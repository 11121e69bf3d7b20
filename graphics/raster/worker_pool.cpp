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

// How long a helper spins for the next job before it parks: enough for a
// job that follows straight on (the flushes of one frame that come back to
// back), far too short to hold a core between frames. A parked helper costs
// nothing until it is woken. While jobs keep the pool busy more than half
// the time (frame after frame of heavy drawing), the gaps are shorter than
// the jobs, and helpers spin longer rather than pay a wake-up per job.
constexpr int kHelperSpinMicroseconds = WorkerPool::kIdleSpinMicroseconds;
constexpr int kBusyHelperSpinMicroseconds = 250;
// How long the caller spins for the helpers' last tasks before it sleeps;
// the wait is bounded by the longest task, so it rarely runs out.
constexpr auto kCallerSpin = std::chrono::microseconds(50);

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

int WorkerPool::ParkedHelpers() const
{
    int parked = 0;
    for (const std::unique_ptr<Slot>& slot : slots_) {
        parked += slot->parked.load() ? 1 : 0;
    }
    return parked;
}

void WorkerPool::Wake(Slot& slot)
{
    // The waker lowers the flag, so that a helper is woken once per park.
    if (slot.parked.exchange(false)) {
        slot.wake.fetch_add(1);
        slot.wake.notify_one();
        wakeups_.fetch_add(1, std::memory_order_relaxed);
    }
}

void WorkerPool::Stop()
{
    stopping_.store(true);
    for (std::unique_ptr<Slot>& slot : slots_) {
        slot->wake.fetch_add(1);
        slot->wake.notify_one();
    }
    for (std::thread& t : helpers_) {
        t.join();
    }
    helpers_.clear();
    slots_.clear();
    stopping_.store(false);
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
        slots_.push_back(std::make_unique<Slot>());
        Slot* slot = slots_.back().get();
        helpers_.emplace_back([this, slot, start = Generation(state_.load())] { HelperLoop(slot, start); });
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
            done_.notify_one();
        }
        s = state_.load();
    }
}

bool WorkerPool::WaitForJob(Slot* slot, uint32_t seen)
{
    auto ready = [&] { return stopping_.load() || Generation(state_.load()) != seen; };
    if (SpinFor(std::chrono::microseconds(spin_microseconds_.load(std::memory_order_relaxed)), ready)) {
        return !stopping_.load();
    }
    // Park. The wake count is read before the parked flag is raised, and the
    // job is checked after: either Run sees the flag and bumps the count, or
    // the helper sees the job (a bump it then leaves unread only makes the
    // next park's token newer).
    for (;;) {
        const uint32_t token = slot->wake.load();
        slot->parked.store(true);
        if (ready()) {
            slot->parked.store(false);
            return !stopping_.load();
        }
        slot->wake.wait(token);
        slot->parked.store(false);
        if (ready()) {
            return !stopping_.load();
        }
        // Woken for a job that was over before this helper looked: park again.
    }
}

void WorkerPool::HelperLoop(Slot* slot, uint32_t seen)
{
    // `seen` is the generation when the helper was made: a job posted before
    // the thread got here is still run.
    while (WaitForJob(slot, seen)) {
        seen = Generation(state_.load());
        RunTasks(seen);
    }
}

void WorkerPool::Run(const std::function<void(int)>& job, int tasks, int threads)
{
    if (tasks <= 0) {
        return;
    }
    if (threads <= 0 || threads > Count()) {
        threads = Count();
    }
    if (helpers_.empty() || threads == 1) {
        for (int k = 0; k < tasks; ++k) {
            job(k);
        }
        return;
    }
    if (tasks > kMaxTasks) {  // the state holds 16-bit task numbers
        for (int base = 0; base < tasks; base += kMaxTasks) {
            const int n = std::min(kMaxTasks, tasks - base);
            const std::function<void(int)> part = [&job, base](int k) { job(base + k); };
            Run(part, n, threads);
        }
        return;
    }
    // The share of time the pool is busy, from this job's gap and the last
    // job's length, decides how long helpers spin after it.
    const auto start = std::chrono::steady_clock::now();
    if (last_end_.time_since_epoch().count() != 0) {
        const double gap = std::chrono::duration<double>(start - last_end_).count();
        const double busy = last_length_ / (last_length_ + gap + 1e-9);
        duty_ = 0.75 * duty_ + 0.25 * busy;
        spin_microseconds_.store(duty_ > 0.5 ? kBusyHelperSpinMicroseconds : kHelperSpinMicroseconds,
                                 std::memory_order_relaxed);
    }
    job_.store(&job);
    done_.store(0);
    const uint32_t gen = Generation(state_.load()) + 1;
    state_.store((uint64_t(gen) << 32) | static_cast<uint32_t>(tasks));
    // No more helpers than tasks beyond the caller's first.
    const int wake = std::min(threads - 1, tasks - 1);
    for (int k = 0; k < wake; ++k) {
        Wake(*slots_[static_cast<size_t>(k)]);
    }
    RunTasks(gen);
    auto finished = [&] { return done_.load() == tasks; };
    if (!SpinFor(kCallerSpin, finished)) {
        caller_waiting_.store(true);
        for (int d = done_.load(); d != tasks; d = done_.load()) {
            done_.wait(d);
        }
        caller_waiting_.store(false);
    }
    job_.store(nullptr);
    last_end_ = std::chrono::steady_clock::now();
    last_length_ = std::chrono::duration<double>(last_end_ - start).count();
}

}  // namespace qvd::raster::detail
