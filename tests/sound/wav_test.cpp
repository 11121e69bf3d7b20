// WAV reading: every supported format decodes to the expected 16-bit
// values, and damaged files are refused or read only as far as they go.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "wav.h"
#include "wav_writer.h"

namespace {

using snd::wav::Info;
using snd::wav::MemorySource;

// The source is given only a pointer and a size, so bytes must outlive the call. An empty vector
// is a valid input and gives a size of zero.
snd::Result ParseBytes(const std::vector<uint8_t>& bytes, Info* info)
{
    MemorySource src(bytes.data(), bytes.size());
    return snd::wav::Parse(src, info);
}

// Parses the file, then decodes all its frames from dataOffset, which counts from the start of the
// file. The result check is an EXPECT because gtest's ASSERT macros return without a value and
// cannot be used in a function that returns one.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& bytes, Info* info)
{
    EXPECT_EQ(ParseBytes(bytes, info), snd::Ok);
    std::vector<int16_t> out(info->frames * info->format.channels);
    snd::wav::DecodeFrames(info->format, bytes.data() + info->dataOffset, info->frames, out.data());
    return out;
}

struct FormatCase {
    const char* name;
    uint16_t tag;
    // Reaches the file only when tag is 0xFFFE; for plain tags the writer leaves it out.
    uint16_t subTag;
    uint16_t bits;
    uint16_t channels;
    // For pcm8, full scale is stored as 127 above the midpoint. As a top byte that is 127 * 256 =
    // 32,512, which is 255 below 32,767 and just inside the 256 allowed.
    int tolerance;  // 8-bit keeps only its top byte
};

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodesToSixteenBit)
{
    const FormatCase& c = GetParam();
    wavfix::Spec s;
    s.tag = c.tag;
    s.subTag = c.subTag;
    s.bits = c.bits;
    s.channels = c.channels;
    s.rate = 22050;
    s.samples = {0.0, 0.5, -0.5, 1.0, -1.0, 0.25};
    Info info;
    std::vector<int16_t> got = DecodeAll(wavfix::Build(s), &info);
    // This has to stop the test on a wrong count, because the loop below indexes expected by the
    // size of got. The six samples make six mono frames or three stereo ones.
    ASSERT_EQ(info.frames, 6u / c.channels);
    EXPECT_EQ(info.format.rate, 22050u);
    EXPECT_EQ(info.format.channels, c.channels);
    // Values are scaled by 32,767 and rounded: 0.5 gives 16,383.5 and so 16,384, 0.25 gives
    // 8,191.75 and so 8,192. Full scale down is -32,767 here, not -32,768.
    const int expected[] = {0, 16384, -16384, 32767, -32767, 8192};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], expected[i], c.tolerance) << c.name << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(All, WavFormats,
                         ::testing::Values(FormatCase{"pcm8", 1, 1, 8, 1, 256},
                                           FormatCase{"pcm16", 1, 1, 16, 1, 1},
                                           FormatCase{"pcm16 stereo", 1, 1, 16, 2, 1},
                                           FormatCase{"pcm24", 1, 1, 24, 1, 1},
                                           FormatCase{"pcm32", 1, 1, 32, 2, 1},
                                           FormatCase{"float32", 3, 3, 32, 1, 1},
                                           FormatCase{"float64", 3, 3, 64, 2, 1},
                                           FormatCase{"extensible pcm24", 0xFFFE, 1, 24, 2, 1},
                                           FormatCase{"extensible float", 0xFFFE, 3, 32, 1, 1}),
                         [](const auto& info) {
                             // gtest does not accept spaces in a test name, so "pcm16 stereo"
                             // becomes "pcm16_stereo". Names must also stay unique after this
                             // change.
                             std::string n = info.param.name;
                             for (char& ch : n) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold, hence the cast.
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

TEST(Wav, FloatOutOfRangeAndNanAreClampedNotWrapped)
{
    wavfix::Spec s;
    s.tag = 3;
    s.bits = 32;
    // Float samples are written without scaling or clamping, so these values reach the decoder as
    // they are. The clamp goes to the full int16 range, down to -32,768, and NaN becomes silence.
    s.samples = {2.0, -3.0, std::nan("")};
    Info info;
    std::vector<int16_t> got = DecodeAll(wavfix::Build(s), &info);
    EXPECT_EQ(got, (std::vector<int16_t>{32767, -32768, 0}));
}

TEST(Wav, UnknownChunksAreSkippedWithTheirPadding)
{
    wavfix::Spec s;
    s.samples = {0.5, -0.5};
    // LIST and junk have odd sizes and carry a pad byte that their size does not count. A reader
    // that forgot it would look for the next chunk id one byte early. The fact chunk is even and
    // gets no pad.
    s.before = {{"LIST", {1, 2, 3}, true}, {"fact", {4, 0, 0, 0}, true}, {"junk", {9}, true}};
    s.after = {{"cue ", {1, 2, 3, 4, 5}, true}};
    Info info;
    std::vector<int16_t> got = DecodeAll(wavfix::Build(s), &info);
    EXPECT_EQ(got, (std::vector<int16_t>{16384, -16384}));
}

TEST(Wav, OddChunkWithoutItsPadByteIsStillFollowed)
{
    wavfix::Spec s;
    s.samples = {0.25};
    // The LIST body covers bytes 44 to 46 and the data id follows directly at 47. A reader that
    // always rounds up to an even offset would start at 48 and miss it.
    s.before = {{"LIST", {1, 2, 3}, false}};
    Info info;
    std::vector<int16_t> got = DecodeAll(wavfix::Build(s), &info);
    EXPECT_EQ(got, (std::vector<int16_t>{8192}));
}

TEST(Wav, SampleLoopIsReadAndClampedToTheData)
{
    wavfix::Spec s;
    s.samples = std::vector<double>(100, 0.1);
    s.hasLoop = true;
    s.loopStart = 10;
    // The file stores the last frame of the loop, while Info gives the frame after it, so 49 is
    // read back as 50.
    s.loopEndInclusive = 49;
    Info info;
    ASSERT_EQ(ParseBytes(wavfix::Build(s), &info), snd::Ok);
    EXPECT_TRUE(info.hasLoop);
    EXPECT_EQ(info.loopStart, 10u);
    EXPECT_EQ(info.loopEnd, 50u);

    s.loopEndInclusive = 5000; // past the data
    ASSERT_EQ(ParseBytes(wavfix::Build(s), &info), snd::Ok);
    // The end is cut down to the 100 frames that exist.
    EXPECT_EQ(info.loopEnd, 100u);

    s.loopStart = 200; // starts past the data: no loop
    ASSERT_EQ(ParseBytes(wavfix::Build(s), &info), snd::Ok);
    // The same Info held a loop from the parse before, so this also checks that Parse clears the
    // old answer.
    EXPECT_FALSE(info.hasLoop);
}

// ---- damaged and unsupported files ----------------------------------------

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    snd::Result result;
    uint64_t frames;  // when accepted
    // Expected when the data chunk claims more bytes than the file holds; compared only for
    // accepted files.
    bool truncated;
};

// The default layout that the cuts below rely on: RIFF header in bytes 0 to 11, fmt chunk in 12 to
// 35, data header in 36 to 43, samples from 44. Eight mono 16-bit frames make 60 bytes.
std::vector<uint8_t> GoodFile(size_t frames = 8)
{
    wavfix::Spec s;
    s.samples = std::vector<double>(frames, 0.5);
    return wavfix::Build(s);
}

std::vector<BadCase> BadCases()
{
    std::vector<BadCase> v;
    v.push_back({"empty file", {}, snd::ErrFileEof, 0, false});
    v.push_back({"three bytes", {'R', 'I', 'F'}, snd::ErrFileEof, 0, false});
    v.push_back({"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, snd::ErrFileBad, 0, false});
    // Too short for a header, but the first four bytes already rule out RIFF, so it is bad and not
    // cut. "RIF" above could still have become a RIFF file.
    v.push_back({"short not riff", {'O', 'g', 'g', 'S', 0}, snd::ErrFileBad, 0, false});
    v.push_back({"riff not wave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, snd::ErrFileBad, 0, false});
    // The RIFF size of 4 covers just the WAVE id, so the file is complete and merely lacks its
    // chunks. The same 12 bytes with a larger size count as cut, as in "cut after the header".
    v.push_back({"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, snd::ErrFileBad, 0, false});
    {
        auto b = GoodFile();
        b.resize(30); // inside the fmt chunk
        v.push_back({"cut in fmt", b, snd::ErrFileEof, 0, false});
    }
    {
        auto b = GoodFile();
        b.resize(12); // right after the RIFF header, before any chunk
        v.push_back({"cut after the header", b, snd::ErrFileEof, 0, false});
    }
    {
        auto b = GoodFile();
        b.resize(36); // between the fmt chunk and the data chunk
        v.push_back({"cut between chunks", b, snd::ErrFileEof, 0, false});
    }
    {
        wavfix::Spec s;
        s.samples = std::vector<double>(4, 0.5);
        s.before = {{"LIST", {1, 2, 3, 4}, true}};
        auto b = wavfix::Build(s);
        b.resize(36 + 8 + 4); // after the fmt chunk and a whole LIST chunk
        v.push_back({"cut after a list chunk", b, snd::ErrFileEof, 0, false});
    }
    {
        // the RIFF size says the file ends there: a file without data, not a cut one
        auto b = GoodFile();
        b.resize(36);
        // 36 bytes less the 8 of the RIFF id and size.
        b[4] = 28;
        b[5] = b[6] = b[7] = 0;
        v.push_back({"no data chunk", b, snd::ErrFileBad, 0, false});
    }
    {
        auto b = GoodFile();
        b.resize(40); // right after the data chunk's id
        v.push_back({"cut in data header", b, snd::ErrFileEof, 0, false});
    }
    {
        auto b = GoodFile();
        // The header still promises 16 bytes of samples. With none of them present the file is
        // refused, not accepted with zero frames.
        b.resize(44); // data header complete, no samples
        v.push_back({"no samples left", b, snd::ErrFileEof, 0, false});
    }
    {
        auto b = GoodFile(8);
        // Seven bytes at two per frame give 3 whole frames; the odd byte is dropped.
        b.resize(44 + 7); // three and a half frames
        v.push_back({"cut in data", b, snd::Ok, 3, true});
    }
    {
        wavfix::Spec s;
        s.samples = std::vector<double>(4, 0.5);
        s.dataSizeOverride = 1000000; // past the end of the file
        v.push_back({"data size past end", wavfix::Build(s), snd::Ok, 4, true});
    }
    {
        wavfix::Spec s;
        s.samples = std::vector<double>(4, 0.5);
        s.dataSizeOverride = 0xFFFFFFFF; // "to the end"
        v.push_back({"data size unknown", wavfix::Build(s), snd::Ok, 4, false});
    }
    {
        wavfix::Spec s;
        s.samples = std::vector<double>(4, 0.5);
        // Only the outer size is wrong. The data chunk is whole, so the file is not reported as
        // truncated.
        s.riffSizeOverride = 0x7FFFFFF0; // RIFF size past the end
        v.push_back({"riff size past end", wavfix::Build(s), snd::Ok, 4, false});
    }
    {
        wavfix::Spec s;
        s.samples = std::vector<double>(5, 0.5);
        // These bytes replace the samples above, which are then not written.
        s.rawData = {1, 2, 3}; // odd data: one whole frame and a half
        s.after = {{"LIST", {1, 2}, true}};
        v.push_back({"odd data chunk padded", wavfix::Build(s), snd::Ok, 1, false});
    }
    {
        wavfix::Spec s;
        s.tag = 2; // ADPCM
        s.samples = {0.5};
        v.push_back({"adpcm", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        s.tag = 0x55; // MPEG layer 3
        s.samples = {0.5};
        v.push_back({"mp3 in wav", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        s.bits = 12;
        // Raw bytes are given because the sample encoder has no 12-bit form.
        s.rawData = {0, 0};
        v.push_back({"pcm 12 bit", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        s.tag = 3;
        s.bits = 16;
        s.rawData = {0, 0};
        v.push_back({"float 16 bit", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        s.channels = 6;
        // Exactly one six-channel frame of 16 bits, so the channel count is the only reason to
        // refuse it.
        s.rawData = std::vector<uint8_t>(12, 0);
        v.push_back({"six channels", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        // Block align becomes 0 too, so the refusal must come before any division by the frame
        // size.
        s.channels = 0;
        s.rawData = {0, 0};
        v.push_back({"zero channels", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        wavfix::Spec s;
        s.rate = 0;
        s.samples = {0.5};
        v.push_back({"zero rate", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        auto b = GoodFile();
        // Byte 32 is the low byte of block align, which is 2 for mono 16-bit.
        b[32] = 3; // block align that does not match the format
        v.push_back({"bad block align", b, snd::ErrFormat, 0, false});
    }
    {
        auto b = GoodFile();
        // Byte 16 is the low byte of the fmt chunk's size, normally 16.
        b[16] = 10; // fmt chunk too small to hold a format
        v.push_back({"tiny fmt", b, snd::ErrFileBad, 0, false});
    }
    {
        wavfix::Spec s;
        s.tag = 0xFFFE;
        // The outer tag is one the reader accepts, so the refusal has to come from the sub-format.
        s.subTag = 2; // extensible ADPCM
        s.samples = {0.5};
        v.push_back({"extensible adpcm", wavfix::Build(s), snd::ErrFormat, 0, false});
    }
    {
        // data before fmt is legal RIFF: both chunks are found
        std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        b.insert(b.end(), {'d', 'a', 't', 'a', 2, 0, 0, 0, 0x00, 0x40});
        b.insert(b.end(), {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0,
                           0x88, 0x58, 1, 0, 2, 0, 16, 0});
        uint32_t size = static_cast<uint32_t>(b.size() - 8);
        // The file is 46 bytes, so the size is 38 and fits the lowest byte; the other three stay
        // 0.
        b[4] = static_cast<uint8_t>(size);
        v.push_back({"data before fmt", b, snd::Ok, 1, false});
    }
    {
        // a chunk size that runs past the end before any data
        std::vector<uint8_t> b = GoodFile();
        std::vector<uint8_t> head(b.begin(), b.begin() + 36);
        // The chunk claims 0x0FFFFFFF bytes and has two. Skipping it must end in a clean refusal
        // at the end of the file.
        head.insert(head.end(), {'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0x0F, 1, 2});
        v.push_back({"list past end", head, snd::ErrFileEof, 0, false});
    }
    return v;
}

TEST(Wav, DamagedFilesAreRefusedOrReadToTheirEnd)
{
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        Info info;
        snd::Result r = ParseBytes(c.bytes, &info);
        EXPECT_EQ(r, c.result);
        if (r == snd::Ok) {
            EXPECT_EQ(info.frames, c.frames);
            EXPECT_EQ(info.truncated, c.truncated);
            // Never past the buffer.
            EXPECT_LE(info.dataOffset + info.dataBytes, c.bytes.size());
            // One extra element after the last frame acts as a guard: if decoding writes past its
            // frames, the marker changes.
            std::vector<int16_t> out(info.frames * info.format.channels + 1, 0x7A7A);
            snd::wav::DecodeFrames(info.format, c.bytes.data() + info.dataOffset, info.frames, out.data());
            EXPECT_EQ(out.back(), 0x7A7A);
        } else {
            EXPECT_STRNE(snd::ErrorString(r), "");
        }
    }
}

TEST(Wav, EveryPrefixOfAFileIsSafe)
{
    // Whatever point a file is cut at, reading it stays inside the bytes.
    wavfix::Spec s;
    s.channels = 2;
    s.samples = std::vector<double>(20, 0.3);
    s.before = {{"LIST", {1, 2, 3}, true}};
    s.hasLoop = true;
    s.loopEndInclusive = 5;
    std::vector<uint8_t> full = wavfix::Build(s);
    // Both ends are included: n = 0 is an empty file and the last n is the whole file, which also
    // covers cuts inside the smpl chunk after the data.
    for (size_t n = 0; n <= full.size(); ++n) {
        std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(n));
        Info info;
        const snd::Result r = ParseBytes(part, &info);
        if (r == snd::Ok) {
            EXPECT_LE(info.dataOffset + info.dataBytes, part.size()) << n;
            // Twenty interleaved samples in two channels are 10 frames, and a cut can only lower
            // that.
            EXPECT_LE(info.frames, 10u);
        } else {
            // Wherever the cut falls, inside a chunk or between two, the
            // file reads as cut short.
            EXPECT_EQ(r, snd::ErrFileEof) << n;
        }
    }
}

} // namespace
