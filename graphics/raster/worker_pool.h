// A small pool of threads that runs a job over N tasks: the caller and the
// helpers take task numbers in turn until all are done, and Run returns when
// every task has finished. Which thread runs which task is not fixed, so a
// job must give the same result for any assignment.
//
// Run returns as soon as the tasks are done, whether or not every helper has
// woken up: a helper that arrives late finds nothing left and waits for the
// next job. After a job a helper spins only briefly (enough for a job that
// follows at once; longer while jobs keep the pool busy more than half the
// time) and then parks until it is woken; Run wakes only as many parked
// helpers as the job asks for, so a small job does not rouse the whole pool.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qvd::raster::detail {

class WorkerPool {
public:
    // A helper's spin after a job while the pool is mostly idle.
    static constexpr int kIdleSpinMicroseconds = 20;

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that work on a job: the caller plus count - 1 helpers.
    void SetCount(int count);
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs job(task) for task 0 .. tasks - 1, each exactly once, on any of
    // the threads, and waits for all of them. At most `threads` threads
    // (the caller included) are woken for it; helpers still spinning from an
    // earlier job may join as well. threads <= 0: every thread.
    void Run(const std::function<void(int)>& job, int tasks, int threads = 0);

    // Times helpers were woken from their parked state, and the helpers
    // parked now and not yet woken (for tests).
    uint64_t Wakeups() const { return wakeups_.load(std::memory_order_relaxed); }
    int ParkedHelpers() const;

private:
    // state_: job generation (bits 32-63), next task (16-31), task count (0-15).
    static constexpr int kMaxTasks = 0xFFFF;

    // One helper's parking place.
    struct Slot {
        std::atomic<uint32_t> wake{0};   // bumped to wake the helper
        std::atomic<bool> parked{false};
    };

    void Stop();
    void HelperLoop(Slot* slot, uint32_t seen);
    // Takes and runs tasks of generation gen until none is left.
    void RunTasks(uint32_t gen);
    bool WaitForJob(Slot* slot, uint32_t seen);
    void Wake(Slot& slot);

    std::vector<std::thread> helpers_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<const std::function<void(int)>*> job_{nullptr};
    std::atomic<uint64_t> state_{0};
    std::atomic<int> done_{0};
    std::atomic<bool> caller_waiting_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> wakeups_{0};
    std::atomic<int> spin_microseconds_{kIdleSpinMicroseconds};
    // The caller's record of recent jobs: when the last ended, how long it
    // took, and the smoothed share of time the pool was busy.
    std::chrono::steady_clock::time_point last_end_{};
    double last_length_ = 0;
    double duty_ = 0;
};

}  // namespace qvd::raster::detail
