/*
 * Passes finished frames between threads through a single pending slot, where a newer post
 * replaces one not yet taken. A second class keeps a copy of the last stored frame, which another
 * thread can await by serial number. Each class guards its fields with its own mutex.
 */
#include "core/frame_mailbox.h"

#include <chrono>
#include <utility>

#include "raster/raster_device.h"

namespace qvd::core {

void FrameMailbox::Post(const raster::Device& device)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int w = device.Width();
    const int h = device.Height();
    pending_.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    device.CopyFrame(pending_.pixels.data(), w);
    pending_.width = w;
    pending_.height = h;
    pending_.serial = ++posted_;
    waiting_ = true;
}

bool FrameMailbox::Take(Frame& frame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!waiting_) {
        return false;
    }
    // The taker's old buffer becomes the next pending one, so no pixels are copied here and Post
    // can reuse its memory.
    std::swap(pending_, frame);
    waiting_ = false;
    return true;
}

uint64_t FrameMailbox::PostedCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

void FrameMailbox::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // posted_ runs on, so serial numbers are not reused after a clear.
    waiting_ = false;
}

void FrameCapture::SetEnabled(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    enabled_ = on;
}

bool FrameCapture::Enabled()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
}

void FrameCapture::Store(const Frame& frame)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_) {
            return;
        }
        last_.pixels = frame.pixels;
        last_.width = frame.width;
        last_.height = frame.height;
        last_.serial = frame.serial;
    }
    shown_.notify_all();
}

bool FrameCapture::WaitFor(uint64_t serial, int timeout_ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // A later serial also ends the wait, because a posted frame may be replaced before it is ever
    // shown.
    return shown_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return last_.serial >= serial; });
}

uint64_t FrameCapture::Copy(std::vector<uint32_t>& pixels, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pixels = last_.pixels;
    width = last_.width;
    height = last_.height;
    return last_.serial;
}

}  // namespace qvd::core
