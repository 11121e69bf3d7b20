/*
 * Turns a description of a WAV file into its bytes, including files that are wrong on purpose.
 * Build collects the format, the extra chunks, the samples and an optional loop in one body, and
 * puts the RIFF header in front last, when the size is known. Samples given as doubles are encoded
 * for the chosen format, but raw bytes take their place when present; Pcm16 and WriteStereo16 use
 * that route to keep int16 values exact. The size overrides change only the number in a header,
 * never the bytes that follow.
 */
#include "wav_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace wavfix {

// Low byte first, as RIFF requires, whatever the byte order of the machine: 0x1234 is written as
// 34 12.
void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) {
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
}

namespace {

// The size field counts the body without its pad byte. A negative override means the real size;
// the wider type leaves room for 0xFFFFFFFF as an override. The id is copied as it is, so it must
// have four characters.
void PutChunk(std::vector<uint8_t>& out, const std::string& id, const std::vector<uint8_t>& body, bool pad,
              int64_t sizeOverride = -1)
{
    out.insert(out.end(), id.begin(), id.end());
    Put32(out, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) {
        out.push_back(0);
    }
}

std::vector<uint8_t> EncodeSamples(const Spec& s)
{
    std::vector<uint8_t> d;
    // An extensible file is encoded by its sub-format, so 0xFFFE with sub-format 3 and 32 bits is
    // written as floats.
    uint16_t tag = s.tag == 0xFFFE ? s.subTag : s.tag;
    for (double x : s.samples) {
        if (tag == 3 && s.bits == 32) {
            float f = static_cast<float>(x);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            Put32(d, u);
        } else if (tag == 3 && s.bits == 64) {
            uint64_t u;
            std::memcpy(&u, &x, 8);
            Put32(d, static_cast<uint32_t>(u));
            Put32(d, static_cast<uint32_t>(u >> 32));
        } else if (s.bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: -1.0 gives 1, 0.0 gives 128 and
            // 1.0 gives 255.
            d.push_back(static_cast<uint8_t>(std::lround(x * 127.0) + 128));
        } else if (s.bits == 16) {
            Put16(d, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767.0))));
        } else if (s.bits == 24) {
            int32_t v = static_cast<int32_t>(std::lround(x * 8388607.0));
            d.push_back(static_cast<uint8_t>(v));
            d.push_back(static_cast<uint8_t>(v >> 8));
            d.push_back(static_cast<uint8_t>(v >> 16));
        } else {
            Put32(d, static_cast<uint32_t>(static_cast<int32_t>(std::llround(x * 2147483647.0))));
        }
    }
    return d;
}

} // namespace

std::vector<uint8_t> Build(const Spec& s)
{
    std::vector<uint8_t> fmt;
    Put16(fmt, s.tag);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Bytes per frame: two channels of 16 bits give 4.
    uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    if (s.tag == 0xFFFE) {
        // Size of the extension that follows: 2 + 4 + 2 + 14 bytes.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        // Speaker mask: front left and right for stereo, front centre otherwise.
        Put32(fmt, s.channels == 2 ? 3u : 4u);
        Put16(fmt, s.subTag);
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    std::vector<uint8_t> body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    PutChunk(body, "fmt ", fmt, true);
    for (const Chunk& c : s.before) {
        PutChunk(body, c.id, c.body, c.pad);
    }
    // An empty rawData means "use samples", so a file without sample data needs both to be empty.
    std::vector<uint8_t> data = s.rawData.empty() ? EncodeSamples(s) : s.rawData;
    PutChunk(body, "data", data, s.dataPad, s.dataSizeOverride);
    if (s.hasLoop) {
        std::vector<uint8_t> smpl;
        for (int i = 0; i < 7; ++i) {
            Put32(smpl, 0);
        }
        Put32(smpl, 1); // one loop
        Put32(smpl, 0);
        Put32(smpl, 0); // cue id
        Put32(smpl, 0); // forward
        Put32(smpl, s.loopStart);
        Put32(smpl, s.loopEndInclusive);
        Put32(smpl, 0);
        Put32(smpl, 0);
        PutChunk(body, "smpl", smpl, true);
    }
    for (const Chunk& c : s.after) {
        PutChunk(body, c.id, c.body, c.pad);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Counts everything after this field, the WAVE id included, which is the file size less 8.
    Put32(out, s.riffSizeOverride >= 0 ? static_cast<uint32_t>(s.riffSizeOverride) : static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Pcm16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples, bool loop,
                           uint32_t loopStart, uint32_t loopEndInclusive)
{
    Spec s;
    s.rate = rate;
    s.channels = channels;
    for (int16_t v : samples) {
        Put16(s.rawData, static_cast<uint16_t>(v));
    }
    s.hasLoop = loop;
    s.loopStart = loopStart;
    s.loopEndInclusive = loopEndInclusive;
    return Build(s);
}

std::vector<int16_t> Sine(uint32_t rate, double freq, double amplitude, uint32_t frames)
{
    std::vector<int16_t> v(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The product is formed in double from the left, so a large i cannot overflow an integer.
        v[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * freq * i / rate)));
    }
    return v;
}

void WriteStereo16(const std::string& path, uint32_t rate, const std::vector<int16_t>& interleaved)
{
    Spec s;
    s.rate = rate;
    s.channels = 2;
    for (int16_t v : interleaved) {
        Put16(s.rawData, static_cast<uint16_t>(v));
    }
    std::vector<uint8_t> bytes = Build(s);
    // Binary mode keeps sample bytes that look like a newline from being translated on Windows.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace wavfix
