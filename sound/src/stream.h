// A stream: a WAV file read ahead into a ring of decoded frames. One
// producer (the feeder, or the caller of renderOffline without a feeder
// thread) and one consumer (the mixer) share the ring without a lock.
#pragma once

#include "wav.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace snd {

class StreamState {
public:
    static constexpr size_t kRingFrames = 1u << 16;

    ~StreamState();
    static Result Open(const char* path, unsigned mode, uint32_t startMs, std::shared_ptr<StreamState>* out);

    // Producer: reads and decodes until the ring is full or the data ends.
    void Fill();

    // Consumer.
    size_t Available() const;
    // Copies up to n frames starting offset frames past the read point.
    size_t Peek(size_t offset, size_t n, int16_t* out) const;
    void Consume(size_t n);
    // The data has ended (not looping, or out of loops) and every frame was read.
    bool Drained() const;
    // No frame will be added any more.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }
    bool BelowHalf() const;

    void SetLoopCount(int count) { loopsLeft_.store(count, std::memory_order_relaxed); }

    int channels() const { return info_.format.channels; }
    uint32_t rate() const { return info_.format.rate; }
    uint64_t lengthFrames() const { return info_.frames; }
    bool loops() const { return loop_; }
    // Frame of the file that the consumer is at.
    uint64_t Position() const;

private:
    StreamState() = default;
    std::FILE* file_ = nullptr;
    wav::Info info_;
    bool loop_ = false;
    uint64_t loopStart_ = 0;
    uint64_t loopEnd_ = 0;
    uint64_t startFrame_ = 0;
    std::atomic<int> loopsLeft_{-1};

    std::mutex fillMutex_;     // one producer at a time
    uint64_t fileFrame_ = 0;   // next frame to read from the file
    std::vector<uint8_t> raw_;
    std::vector<int16_t> decoded_;
    std::vector<int16_t> ring_;
    std::atomic<uint64_t> written_{0};
    std::atomic<uint64_t> read_{0};
    std::atomic<bool> ended_{false};
    // Producer-side history so that Position() can map ring frames back to file frames.
    std::atomic<uint64_t> consumedTotal_{0};
};

} // namespace snd
