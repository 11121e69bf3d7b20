// The band workers' pool: every task of every job runs exactly once and Run
// returns only after all of them, whatever the number of helpers, however
// closely jobs follow each other, and for more tasks than one job holds.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
