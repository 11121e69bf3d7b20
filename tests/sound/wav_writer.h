// Builds WAV files in memory for the sound tests: any format tag, channel
// count, rate and bit depth, extra chunks, a sample loop, and the damage
// that bad files carry (wrong sizes, missing pad bytes, cut files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavfix {

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    bool pad = true;  // write the pad byte after an odd-sized body
};

struct Spec {
    uint16_t tag = 1;          // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t subTag = 1;       // extensible's sub-format
    uint16_t channels = 1;
    uint32_t rate = 48000;
    uint16_t bits = 16;
    std::vector<double> samples;  // interleaved, -1..1 (PCM is scaled and rounded)
    std::vector<uint8_t> rawData; // used instead of samples when not empty
    std::vector<Chunk> before;    // chunks between fmt and data
    std::vector<Chunk> after;     // chunks after data
    bool dataPad = true;
    int64_t dataSizeOverride = -1;  // the size written in the data header
    int64_t riffSizeOverride = -1;
    bool hasLoop = false;
    uint32_t loopStart = 0, loopEndInclusive = 0;
};

std::vector<uint8_t> Build(const Spec& spec);
// 16-bit mono or stereo from int16 values, unscaled.
std::vector<uint8_t> Pcm16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples,
                           bool loop = false, uint32_t loopStart = 0, uint32_t loopEndInclusive = 0);
// A sine of the given frequency and amplitude (int16 units).
std::vector<int16_t> Sine(uint32_t rate, double freq, double amplitude, uint32_t frames);

void Put16(std::vector<uint8_t>& v, uint16_t x);
void Put32(std::vector<uint8_t>& v, uint32_t x);

// Reads a whole 16-bit stereo WAV written by the sequence test (for checks).
void WriteStereo16(const std::string& path, uint32_t rate, const std::vector<int16_t>& interleaved);

} // namespace wavfix
