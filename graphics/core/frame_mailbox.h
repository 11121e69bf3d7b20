// The hand-over of finished frames from the caller's thread to the library
// thread, which shows them. Two buffers: the caller copies the back buffer
// into the pending one; the library thread swaps it out and shows it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qvd::raster {
class Device;
}

namespace qvd::core {

struct Frame {
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, pitch = width
    int width = 0;
    int height = 0;
    uint64_t serial = 0;
};

class FrameMailbox {
public:
    // Caller's thread: copies the device's back buffer as the next frame.
    void Post(const raster::Device& device);
    // Library thread: takes the newest posted frame (swapping buffers with
    // `frame`); false when none is waiting.
    bool Take(Frame& frame);
    uint64_t PostedCount();
    void Clear();

private:
    std::mutex mutex_;
    Frame pending_;
    bool waiting_ = false;
    uint64_t posted_ = 0;
};

// The library thread's copy of each shown frame, for tests.
class FrameCapture {
public:
    void SetEnabled(bool on);
    bool Enabled();
    void Store(const Frame& frame);
    bool WaitFor(uint64_t serial, int timeout_ms);
    uint64_t Copy(std::vector<uint32_t>& pixels, int& width, int& height);

private:
    std::mutex mutex_;
    std::condition_variable shown_;
    bool enabled_ = false;
    Frame last_;
};

}  // namespace qvd::core
