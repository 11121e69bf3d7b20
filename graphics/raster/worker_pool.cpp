#include "worker_pool.h"

namespace qvd::raster::detail {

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
    for (int band = 1; band < count; ++band) {
        helpers_.emplace_back([this, band, start = generation_] { HelperLoop(band, start); });
    }
}

void WorkerPool::HelperLoop(int band, uint64_t seen)
{
    // `seen` is the generation when the helper was made: a job posted before
    // the thread got here is still run.
    for (;;) {
        const std::function<void(int)>* job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) {
                return;
            }
            seen = generation_;
            job = job_;
        }
        (*job)(band);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--pending_ == 0) {
                done_.notify_one();
            }
        }
    }
}

void WorkerPool::Run(const std::function<void(int)>& job)
{
    if (helpers_.empty()) {
        job(0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        pending_ = static_cast<int>(helpers_.size());
        ++generation_;
    }
    start_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
    job_ = nullptr;
}

}  // namespace qvd::raster::detail
