// A small pool of threads that runs a job over N tasks: the caller and the
// helpers take task numbers in turn until all are done, and Run returns when
// every task has finished. Which thread runs which task is not fixed, so a
// job must give the same result for any assignment.
//
// Run returns as soon as the tasks are done, whether or not every helper has
// woken up: a helper that arrives late finds nothing left and waits for the
// next job. Helpers spin for a short while after a job before they sleep, so
// that the jobs of one flush (set-up, then bands) and back-to-back flushes
// do not pay a wake-up each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qvd::raster::detail {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that work on a job: the caller plus count - 1 helpers.
    void SetCount(int count);
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs job(task) for task 0 .. tasks - 1, each exactly once, on any of
    // the threads, and waits for all of them.
    void Run(const std::function<void(int)>& job, int tasks);

private:
    // state_: job generation (bits 32-63), next task (16-31), task count (0-15).
    static constexpr int kMaxTasks = 0xFFFF;

    void Stop();
    void HelperLoop(uint32_t seen);
    // Takes and runs tasks of generation gen until none is left.
    void RunTasks(uint32_t gen);
    bool WaitForJob(uint32_t seen);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_cv_;
    std::atomic<const std::function<void(int)>*> job_{nullptr};
    std::atomic<uint64_t> state_{0};
    std::atomic<int> done_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> caller_waiting_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace qvd::raster::detail
