// RIFF/WAVE reading: the chunk walk over a bounds-checked byte source, and
// the conversion of raw sample frames to 16-bit.
#pragma once

#include "sound/sound.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace snd::wav {

enum class Encoding { Pcm, Float };

struct Format {
    int channels = 0;        // 1 or 2
    uint32_t rate = 0;       // frames per second
    int bits = 0;            // 8, 16, 24, 32 (PCM) or 32, 64 (float)
    Encoding encoding = Encoding::Pcm;
    uint32_t blockAlign = 0; // bytes per frame
};

struct Info {
    Format format;
    uint64_t dataOffset = 0;  // first byte of the sample data in the source
    uint64_t dataBytes = 0;   // whole frames only, never past the source's end
    uint64_t frames = 0;
    bool truncated = false;   // the data chunk claimed more bytes than the file holds
    bool hasLoop = false;     // a forward sample loop from the 'smpl' chunk
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;     // exclusive
};

// Random access to the bytes of a file or a buffer. read fails (returns
// false) for any range that is not wholly inside the source.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    virtual bool read(uint64_t offset, void* out, size_t bytes) = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t bytes) override;

private:
    const uint8_t* data_;
    size_t size_;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE* file); // does not take ownership
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t bytes) override;
    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
    bool failed_ = false;
};

// Walks the chunks and fills info. Unknown chunks are skipped; an odd-sized
// chunk is followed by its pad byte, or directly by the next chunk when a
// writer left the pad out. A data chunk that runs past the end of the source
// is cut to the bytes present.
Result Parse(ByteSource& source, Info* info);

// Converts frames of raw sample data to interleaved int16 (same channel count).
void DecodeFrames(const Format& format, const uint8_t* raw, size_t frames, int16_t* out);

} // namespace snd::wav
