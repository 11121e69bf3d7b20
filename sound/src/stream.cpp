/*
 * Decodes a WAV file piece by piece into a ring of int16 frames and hands them out in playing
 * order. Open parses the header, settles the loop and the start frame, and runs a first Fill, so
 * frames are waiting before playback begins. written_ and read_ only count up; their difference is
 * the number of frames held, and they are reduced modulo the ring size just for indexing. Fill
 * lays loop repeats into the ring one after another, so the consumer sees one straight run of
 * frames and needs no loop logic.
 */
#include "stream.h"

#include <algorithm>
#include <cstring>

namespace snd {

namespace {
constexpr size_t kChunkFrames = 4096;
}

StreamState::~StreamState()
{
    if (file_) {
        std::fclose(file_);
    }
}

Result StreamState::Open(const char* path, unsigned mode, uint32_t startMs, std::shared_ptr<StreamState>* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        return ErrFileNotFound;
    }
    std::shared_ptr<StreamState> s(new (std::nothrow) StreamState);
    if (!s) {
        std::fclose(f);
        return ErrMemory;
    }
    // From here on the destructor closes the file, so the early returns below need no fclose.
    s->file_ = f;
    wav::FileSource src(f);
    Result r = wav::Parse(src, &s->info_);
    if (r != Ok) {
        return src.failed() ? ErrFileRead : r;
    }
    const wav::Info& in = s->info_;
    bool loopOn = (mode & ModeLoopOff) == 0 && ((mode & ModeLoopNormal) != 0 || in.hasLoop);
    // An empty file must not loop: its loop would have no length, and the modulo below would
    // divide by zero.
    s->loop_ = loopOn && in.frames > 0;
    s->loopStart_ = in.hasLoop ? in.loopStart : 0;
    s->loopEnd_ = in.hasLoop ? in.loopEnd : in.frames;

    // The start position is taken into the stream: around the loop when it
    // loops, else at most the end.
    uint64_t start = static_cast<uint64_t>(startMs) * in.format.rate / 1000;
    if (s->loop_) {
        if (start >= s->loopEnd_) {
            // With a loop from 1000 to 5000, a start of 7000 becomes 1000 + 6000 % 4000 = 3000. A
            // start ahead of the loop is kept, so the lead-in plays.
            start = s->loopStart_ + (start - s->loopStart_) % (s->loopEnd_ - s->loopStart_);
        }
    } else {
        start = std::min<uint64_t>(start, in.frames);
    }
    s->startFrame_ = start;
    s->fileFrame_ = start;
    try {
        s->ring_.assign(kRingFrames * static_cast<size_t>(in.format.channels), 0);
        s->raw_.resize(kChunkFrames * in.format.blockAlign);
        s->decoded_.resize(kChunkFrames * static_cast<size_t>(in.format.channels));
    } catch (...) {
        return ErrMemory;
    }
    s->Fill();
    *out = std::move(s);
    return Ok;
}

void StreamState::Fill()
{
    std::lock_guard<std::mutex> lock(fillMutex_);
    const int ch = info_.format.channels;
    const uint32_t align = info_.format.blockAlign;
    while (!ended_.load(std::memory_order_relaxed)) {
        uint64_t w = written_.load(std::memory_order_relaxed);
        // Pairs with the release in Consume: slots are overwritten only after the consumer has
        // finished copying from them.
        uint64_t r = read_.load(std::memory_order_acquire);
        size_t room = kRingFrames - static_cast<size_t>(w - r);
        if (room == 0) {
            return;
        }
        uint64_t segEnd = loop_ ? loopEnd_ : info_.frames;
        if (fileFrame_ >= segEnd) {
            int left = loopsLeft_.load(std::memory_order_relaxed);
            if (loop_ && left != 0) {
                if (left > 0) {
                    loopsLeft_.store(left - 1, std::memory_order_relaxed);
                }
                fileFrame_ = loopStart_;
                continue;
            }
            // With a loop from 100 to 200 in 300 frames, a stream out of repeats goes on from 200
            // to 300 and then ends.
            if (loop_ && fileFrame_ < info_.frames) {
                segEnd = info_.frames; // out of loops: play on to the end
            } else {
                ended_.store(true, std::memory_order_release);
                return;
            }
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>({room, kChunkFrames, segEnd - fileFrame_}));
        if (std::fseek(file_, static_cast<long>(info_.dataOffset + fileFrame_ * align), SEEK_SET) != 0) {
            ended_.store(true, std::memory_order_release);
            return;
        }
        size_t got = std::fread(raw_.data(), align, n, file_);
        if (got == 0) {
            ended_.store(true, std::memory_order_release); // the file shrank under us
            return;
        }
        wav::DecodeFrames(info_.format, raw_.data(), got, decoded_.data());
        for (size_t i = 0; i < got;) {
            size_t at = static_cast<size_t>((w + i) % kRingFrames);
            // Splits the copy where the ring wraps: 4096 frames at slot 65000 go in as 536 and
            // then 3560.
            size_t run = std::min(got - i, kRingFrames - at);
            std::memcpy(&ring_[at * ch], &decoded_[i * ch], run * ch * sizeof(int16_t));
            i += run;
        }
        fileFrame_ += got;
        // Published only after the samples are in place; the acquire in Available then guarantees
        // that the consumer sees them.
        written_.store(w + got, std::memory_order_release);
    }
}

size_t StreamState::Available() const
{
    return static_cast<size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed));
}

size_t StreamState::Peek(size_t offset, size_t n, int16_t* out) const
{
    size_t avail = Available();
    if (offset >= avail) {
        return 0;
    }
    n = std::min(n, avail - offset);
    const int ch = info_.format.channels;
    uint64_t r = read_.load(std::memory_order_relaxed) + offset;
    for (size_t i = 0; i < n;) {
        size_t at = static_cast<size_t>((r + i) % kRingFrames);
        size_t run = std::min(n - i, kRingFrames - at);
        std::memcpy(&out[i * ch], &ring_[at * ch], run * ch * sizeof(int16_t));
        i += run;
    }
    return n;
}

void StreamState::Consume(size_t n)
{
    n = std::min(n, Available());
    read_.store(read_.load(std::memory_order_relaxed) + n, std::memory_order_release);
    consumedTotal_.fetch_add(n, std::memory_order_relaxed);
}

bool StreamState::Drained() const
{
    // The order matters: ended_ is read first, so the count that follows includes the last frames
    // written. The other way round, frames added between the two reads could be lost.
    return ended_.load(std::memory_order_acquire) && Available() == 0;
}

bool StreamState::BelowHalf() const
{
    // An ended stream never counts as low, or the mixer would go on waking the feeder for nothing.
    return !ended_.load(std::memory_order_relaxed) && Available() < kRingFrames / 2;
}

uint64_t StreamState::Position() const
{
    uint64_t p = startFrame_ + consumedTotal_.load(std::memory_order_relaxed);
    // With a start of 500, a loop from 1000 to 5000 and 9500 frames consumed, 10000 folds to 1000
    // + 9000 % 4000 = 2000.
    if (loop_ && p >= loopEnd_ && loopEnd_ > loopStart_) {
        p = loopStart_ + (p - loopStart_) % (loopEnd_ - loopStart_);
    }
    return std::min(p, info_.frames);
}

} // namespace snd
