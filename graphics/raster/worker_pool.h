// A small pool of threads that runs one job over N bands: the caller runs
// band 0, helper k runs band k, and Run returns when every band is done.
#pragma once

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

    // Number of bands a job is split into (the caller plus count - 1 helpers).
    void SetCount(int count);
    int Count() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs job(band) for band 0 .. Count() - 1 and waits for all of them.
    void Run(const std::function<void(int)>& job);

private:
    void Stop();
    void HelperLoop(int band, uint64_t seen);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(int)>* job_ = nullptr;
    uint64_t generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
};

}  // namespace qvd::raster::detail
