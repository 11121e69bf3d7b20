/*
 * Turns a RIFF/WAVE byte stream into a description of its samples, and raw frames into 16-bit
 * output. Parse walks the chunks through a ByteSource, hands the format chunk to ParseFormat and
 * settles frame counts and loop points only after the walk, so chunk order matters little.
 * DecodeFrames is a separate step: the caller fetches the bytes at dataOffset and passes them in
 * with the Format that Parse filled. Decoding relies on that Format having passed ParseFormat's
 * checks, since it does no checking of its own.
 */
#include "wav.h"

#include <cmath>
#include <cstring>

namespace snd::wav {

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsChunkIdByte(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// Tells a chunk header from a pad byte by asking for four printable ASCII characters. A failed
// read counts as no.
bool LooksLikeChunkId(ByteSource& src, uint64_t at)
{
    uint8_t id[4];
    if (!src.read(at, id, 4)) {
        return false;
    }
    return IsChunkIdByte(id[0]) && IsChunkIdByte(id[1]) && IsChunkIdByte(id[2]) && IsChunkIdByte(id[3]);
}

// The tail of the extensible format's sub-format GUID shared by PCM and float.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

Result ParseFormat(const uint8_t* p, uint32_t size, Format* f)
{
    uint16_t tag = Le16(p);
    int channels = Le16(p + 2);
    uint32_t rate = Le32(p + 4);
    uint32_t blockAlign = Le16(p + 12);
    int bits = Le16(p + 14);
    // In the extensible format the real tag sits in the first two bytes of the sub-format GUID, at
    // offset 24, and the fixed tail fills bytes 26 to 39. Hence the minimum of 40.
    if (tag == 0xFFFE) {
        if (size < 40 || std::memcmp(p + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) {
            return ErrFormat;
        }
        tag = Le16(p + 24);
    }
    if (tag == 1) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            return ErrFormat;
        }
        f->encoding = Encoding::Pcm;
    } else if (tag == 3) {
        if (bits != 32 && bits != 64) {
            return ErrFormat;
        }
        f->encoding = Encoding::Float;
    } else {
        return ErrFormat;
    }
    if (channels < 1 || channels > 2 || rate < 1 || rate > 768000) {
        return ErrFormat;
    }
    // Stereo 24-bit must give 2 * 24 / 8 = 6. As channels and bits are already checked, an
    // accepted blockAlign is at least 1, which Parse needs when it divides by it.
    if (blockAlign != static_cast<uint32_t>(channels * bits / 8)) {
        return ErrFormat;
    }
    f->channels = channels;
    f->rate = rate;
    f->bits = bits;
    f->blockAlign = blockAlign;
    return Ok;
}

// Scales by 32767, so 1.0 gives 32767 and -1.0 gives -32767; only input below -1.0 can reach
// -32768. Clamping comes before the cast because converting an out-of-range double to int16_t is
// undefined.
int16_t FloatToS16(double v)
{
    if (!(v == v)) {
        return 0; // NaN
    }
    double s = std::nearbyint(v * 32767.0);
    if (s > 32767.0) {
        return 32767;
    }
    if (s < -32768.0) {
        return -32768;
    }
    return static_cast<int16_t>(s);
}

} // namespace

bool MemorySource::read(uint64_t offset, void* out, size_t bytes)
{
    // Subtracting after the first test avoids the overflow that offset + bytes could have.
    if (offset > size_ || bytes > size_ - offset) {
        return false;
    }
    std::memcpy(out, data_ + offset, bytes);
    return true;
}

// Measures the size once. On failure size_ stays 0, so Parse sees an empty source and returns
// ErrFileEof.
FileSource::FileSource(std::FILE* file) : file_(file)
{
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        failed_ = true;
        return;
    }
    long end = std::ftell(file_);
    if (end < 0) {
        failed_ = true;
        return;
    }
    size_ = static_cast<uint64_t>(end);
}

bool FileSource::read(uint64_t offset, void* out, size_t bytes)
{
    if (failed_ || offset > size_ || bytes > size_ - offset) {
        return false;
    }
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(out, 1, bytes, file_) != bytes) {
        // A failed seek or short read is sticky: every later read on this source fails too.
        failed_ = true;
        return false;
    }
    return true;
}

Result Parse(ByteSource& src, Info* info)
{
    *info = Info{};
    uint8_t head[12];
    if (src.size() < 12) {
        // With 4 to 11 bytes, a wrong signature means another kind of file; otherwise the input is
        // treated as a cut one.
        if (src.size() >= 4 && src.read(0, head, 4) && std::memcmp(head, "RIFF", 4) != 0) {
            return ErrFileBad;
        }
        return ErrFileEof;
    }
    if (!src.read(0, head, 12)) {
        return ErrFileRead;
    }
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return ErrFileBad;
    }
    // The RIFF size bounds the chunk walk when it is plausible; trailing
    // bytes after it are ignored. A size past the end is a cut file.
    uint64_t end = src.size();
    // Widened before adding 8 so that a size near 0xFFFFFFFF cannot wrap. A size of 0 gives 8,
    // below the 12-byte header, and is then ignored.
    uint64_t riffEnd = static_cast<uint64_t>(Le32(head + 4)) + 8;
    if (riffEnd >= 12 && riffEnd < end) {
        end = riffEnd;
    }
    // The file ends before its RIFF size says: whatever is missing was cut
    // off, even when the cut falls between two chunks.
    const bool shortFile = riffEnd >= 12 && riffEnd > src.size();

    bool haveFormat = false;
    bool haveData = false;
    bool cut = false;
    uint64_t declaredData = 0;
    bool smplLoop = false;
    uint64_t smplStart = 0;
    uint64_t smplEnd = 0;
    uint64_t pos = 12;
    // The condition also keeps avail from underflowing, as pos can end up one past end after a pad
    // byte. Each pass advances at least 8 bytes, so the walk ends.
    while (pos + 8 <= end) {
        uint8_t ch[8];
        if (!src.read(pos, ch, 8)) {
            return ErrFileRead;
        }
        uint32_t size = Le32(ch + 4);
        uint64_t body = pos + 8;
        uint64_t avail = end - body;
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (size < 16) {
                return ErrFileBad;
            }
            if (size > avail) {
                cut = true;
                break;
            }
            // Zero-filled because a 16-byte chunk leaves the rest unread; ParseFormat gets the
            // declared size to know whether the extension is there.
            uint8_t fmt[40] = {};
            size_t n = size < 40 ? size : 40;
            if (!src.read(body, fmt, n)) {
                return ErrFileRead;
            }
            Result r = ParseFormat(fmt, size, &info->format);
            if (r != Ok) {
                return r;
            }
            haveFormat = true;
        } else if (std::memcmp(ch, "data", 4) == 0 && !haveData) {
            // The first data chunk wins. Later ones fail the haveData test and are skipped like
            // unknown chunks.
            haveData = true;
            info->dataOffset = body;
            declaredData = size;
            if (size == 0xFFFFFFFFu) {
                info->dataBytes = avail; // streamed writers: up to the end
            } else if (size > avail) {
                info->dataBytes = avail;
                info->truncated = true;
            } else {
                info->dataBytes = size;
            }
        } else if (std::memcmp(ch, "smpl", 4) == 0 && size >= 36 + 24 && size <= avail) {
            uint8_t s[60];
            if (!src.read(body, s, sizeof s)) {
                return ErrFileRead;
            }
            // A 36-byte header with the loop count at offset 28 is followed by 24-byte loop
            // records; only the first record is used. The end is widened before adding 1 so it
            // cannot wrap.
            if (Le32(s + 28) >= 1) {
                smplLoop = true;
                smplStart = Le32(s + 36 + 8);
                smplEnd = static_cast<uint64_t>(Le32(s + 36 + 12)) + 1; // stored inclusive
            }
        }
        if (size > avail) {
            cut = true;
            break;
        }
        uint64_t next = body + size;
        // A 5-byte body at 100 ends at 105. If a printable id starts at 105 the walk goes on
        // there, otherwise at 106; a zero pad byte is not printable, so it fails the test.
        if (size & 1) {
            // Skip the pad byte (a zero), unless the writer left it out and
            // the next chunk's id starts straight after the body.
            if (!(next + 8 <= end && LooksLikeChunkId(src, next))) {
                next += 1;
            }
        }
        pos = next;
    }
    // One to seven leftover bytes are a partial chunk header, which matters only if a required
    // chunk is still missing.
    if (pos < end && pos + 8 > end && !(haveFormat && haveData)) {
        cut = true;
    }
    if (!haveFormat || !haveData) {
        return cut || shortFile ? ErrFileEof : ErrFileBad;
    }
    const Format& f = info->format;
    // Drops a partial last frame: 1003 bytes at blockAlign 4 become 250 frames and 1000 bytes.
    info->frames = info->dataBytes / f.blockAlign;
    info->dataBytes = info->frames * f.blockAlign;
    // A data chunk declared with size 0 passes and yields zero frames.
    if (info->frames == 0 && declaredData != 0) {
        return ErrFileEof; // a data chunk that promised samples and holds none
    }
    // Done here because the loop chunk may come before the data chunk. With 1000 frames, a stored
    // 200 to 1200 becomes 200 to 1000; a loop left empty by the clamp is dropped.
    if (smplLoop) {
        if (smplEnd > info->frames) {
            smplEnd = info->frames;
        }
        if (smplStart < smplEnd) {
            info->hasLoop = true;
            info->loopStart = smplStart;
            info->loopEnd = smplEnd;
        }
    }
    return Ok;
}

// raw must hold frames * blockAlign bytes and out frames * channels values. Samples are assembled
// byte by byte, so raw needs no alignment.
void DecodeFrames(const Format& f, const uint8_t* raw, size_t frames, int16_t* out)
{
    size_t samples = frames * static_cast<size_t>(f.channels);
    if (f.encoding == Encoding::Float) {
        if (f.bits == 32) {
            for (size_t i = 0; i < samples; ++i) {
                uint32_t u = Le32(raw + i * 4);
                float v;
                std::memcpy(&v, &u, 4);
                out[i] = FloatToS16(v);
            }
        } else {
            for (size_t i = 0; i < samples; ++i) {
                uint64_t u = static_cast<uint64_t>(Le32(raw + i * 8)) |
                             (static_cast<uint64_t>(Le32(raw + i * 8 + 4)) << 32);
                double v;
                std::memcpy(&v, &u, 8);
                out[i] = FloatToS16(v);
            }
        }
        return;
    }
    switch (f.bits) {
    case 8:
        for (size_t i = 0; i < samples; ++i) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            out[i] = static_cast<int16_t>((raw[i] - 128) * 256);
        }
        break;
    case 16:
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<int16_t>(Le16(raw + i * 2));
        }
        break;
    case 24:
        for (size_t i = 0; i < samples; ++i) {
            // Keeps the upper two of three little-endian bytes, so 0x123456 becomes 0x1234 without
            // rounding. The 32-bit case does the same from byte 2.
            out[i] = static_cast<int16_t>(Le16(raw + i * 3 + 1));
        }
        break;
    default:
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<int16_t>(Le16(raw + i * 4 + 2));
        }
        break;
    }
}

} // namespace snd::wav
