// The band workers' pool: every task of every job runs exactly once and Run
// returns only after all of them, whatever the number of helpers, however
// closely jobs follow each other, and for more tasks than one job holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "worker_pool.h"

namespace {

using qvd::raster::detail::WorkerPool;

// Runs `jobs` jobs back to back; each counts its tasks' runs. Returns the
// first job whose counts were wrong when Run returned, or -1.
int FirstBadJob(WorkerPool& pool, int jobs, int max_tasks)
{
    std::vector<std::atomic<int>> runs(static_cast<size_t>(max_tasks));
    for (int j = 0; j < jobs; ++j) {
        const int tasks = 1 + (j * 7919) % max_tasks;
        for (int k = 0; k < tasks; ++k) {
            runs[static_cast<size_t>(k)].store(0);
        }
        const std::function<void(int)> job = [&](int task) {
            runs[static_cast<size_t>(task)].fetch_add(1);
        };
        pool.Run(job, tasks);
        for (int k = 0; k < tasks; ++k) {
            if (runs[static_cast<size_t>(k)].load() != 1) {
                return j;
            }
        }
    }
    return -1;
}

TEST(WorkerPool, EveryTaskRunsOnceBeforeRunReturns)
{
    for (int threads : {1, 2, 4, 15}) {
        WorkerPool pool;
        pool.SetCount(threads);
        EXPECT_EQ(pool.Count(), threads);
        EXPECT_EQ(FirstBadJob(pool, 3000, 97), -1) << threads << " threads";
    }
}

TEST(WorkerPool, CountChangesBetweenJobsAndEmptyJobs)
{
    WorkerPool pool;
    for (int threads : {3, 1, 8, 2}) {
        pool.SetCount(threads);
        int calls = 0;
        pool.Run([&](int) { ++calls; }, 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(FirstBadJob(pool, 200, 40), -1) << threads << " threads";
    }
    pool.SetCount(0);
    EXPECT_EQ(pool.Count(), 1);
}

TEST(WorkerPool, MoreTasksThanOneJobHolds)
{
    WorkerPool pool;
    pool.SetCount(4);
    const int tasks = 70000;  // above the 16-bit task numbers of one job
    std::vector<std::atomic<int>> runs(tasks);
    pool.Run([&](int task) { runs[static_cast<size_t>(task)].fetch_add(1); }, tasks);
    int wrong = 0;
    for (const auto& r : runs) {
        wrong += r.load() != 1;
    }
    EXPECT_EQ(wrong, 0);
}

// Waits (yielding, not sleeping) until the pool's idle helpers have parked
// after their short spin; false if that takes more than a few seconds.
bool WaitUntilParked(WorkerPool& pool, uint64_t& wakeups)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
        if (pool.ParkedHelpers() == pool.Count() - 1) {
            wakeups = pool.Wakeups();
            return true;
        }
    }
    return false;
}

TEST(WorkerPool, IdleHelpersParkAndAJobWakesOnlyTheThreadsItAsksFor)
{
    WorkerPool pool;
    pool.SetCount(5);
    uint64_t wakeups = 0;
    ASSERT_TRUE(WaitUntilParked(pool, wakeups));
    EXPECT_EQ(wakeups, 0u);  // never woken yet: they parked on their own
    for (int threads : {2, 3, 1, 5}) {
        std::vector<std::atomic<int>> runs(40);
        pool.Run([&](int task) { runs[static_cast<size_t>(task)].fetch_add(1); }, 40, threads);
        int wrong = 0;
        for (const auto& r : runs) {
            wrong += r.load() != 1;
        }
        EXPECT_EQ(wrong, 0) << threads << " threads";
        // The caller is one of the threads; the parked helpers woken are the rest.
        EXPECT_EQ(pool.Wakeups() - wakeups, static_cast<uint64_t>(threads - 1)) << threads << " threads";
        ASSERT_TRUE(WaitUntilParked(pool, wakeups));
    }
    // A job of two tasks wakes one helper at most, whatever it asks for.
    pool.Run([](int) {}, 2, 5);
    EXPECT_EQ(pool.Wakeups() - wakeups, 1u);
}

}  // namespace
