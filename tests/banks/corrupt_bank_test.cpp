// Corrupt banks: every cut of a valid file, wrong counts and indices, bad
// compression. Each stops with fatal error 0 (or throws Exception) and
// leaves the slot empty and the pools as they were.
#include <zlib.h>

#include <cstring>

#include "bank_fixture.h"

namespace {

using banks_test::BankTest;
using banks_test::SimpleBank;
using zarn_writers::EncodeSpb;
using zarn_writers::SpbBank;

constexpr int32_t kMisc1 = 17;

// A bank that uses every section of the format: pieces, spans, two
// animations, a palettised image of two zlib tiles (one delta coded).
SpbBank FullBank()
{
    SpbBank b = SimpleBank(3);
    b.spanWords.assign(64, 7);
    b.frames[0].rowSpans = 0;
    b.pieces = std::vector<zarn_writers::SpbPieces>(3);
    (*b.pieces)[0].count = 1;
    b.animations.push_back(b.animations[0]);
    b.animations[1].name = "other";
    b.image.format = 1;
    b.image.width = 256;
    b.image.palette = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
    b.image.pixels = banks_test::Pattern(256, 128, [](int x, int y) { return uint16_t((x * 3 + y) % 3); });
    return b;
}

// What a refusal must be: fatal 0 with that sub-code (>= 0), or:
constexpr int kException = -1; // Exception
constexpr int kFatal0 = -2;    // fatal 0, any sub-code
constexpr int kEither = -3;    // fatal 0 or Exception

// Loads the bytes and expects a clean stop, the slot empty afterwards, and
// no pool entry, span block or work buffer left taken.
void ExpectRefused(const std::vector<uint8_t>& bytes, const char* what, int expectedSub = kEither)
{
    SCOPED_TRACE(what);
    bool refused = false;
    try {
        LoadGraphicsBankFromMemory(11, kMisc1, 1, bytes.data(), bytes.size());
    } catch (const FatalError& f) {
        refused = expectedSub != kException;
        EXPECT_EQ(f.code, 0);
        if (expectedSub >= 0) {
            EXPECT_EQ(f.sub, expectedSub);
        }
    } catch (const Exception&) {
        refused = expectedSub == kException || expectedSub == kEither;
    }
    EXPECT_TRUE(refused);
    if (SpriteBanks[11].bankId != -1) {
        ReleaseBankSlot(11);
    }
    EXPECT_EQ(SpriteBanks[11].bankId, -1);
    EXPECT_EQ(SurfacePoolCount(), 0);
    EXPECT_EQ(TexturePoolCount(), 0);
    EXPECT_EQ(SpanBlocksTaken(), 0);
    EXPECT_EQ(WorkBuffersTaken(), 0);
}

TEST_F(BankTest, EveryCutOfAValidBankIsRefused)
{
    const std::vector<uint8_t> good = EncodeSpb(FullBank());
    LoadGraphicsBankFromMemory(11, kMisc1, 1, good.data(), good.size());
    ReleaseBankSlot(11);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
        const std::string what = "cut at " + std::to_string(cut) + " of " + std::to_string(good.size());
        ExpectRefused(bytes, what.c_str());
        if (HasFailure()) {
            break;
        }
    }
}

// Offsets in FullBank's file.
constexpr size_t kFrames = 6;
constexpr size_t kFrameBytes = 28;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

TEST_F(BankTest, WrongCountsAndIndicesAreRefused)
{
    const std::vector<uint8_t> good = EncodeSpb(FullBank());
    const size_t imageHeader = kFrames + 3 * kFrameBytes + 3 * 34 + 3 * 8 + 64 * 2 + 2 * 24;
    ASSERT_EQ(good[imageHeader], 1); // the pixel format
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
        int sub;
    };
    const Case cases[] = {
        {"hit-box index past the hit boxes", kFrames + 4, 3, 2},
        {"hit-box count past the hit boxes", kFrames + 6, 4, 2},
        {"row spans past the span words", kFrames + 8, 1, 2},
        {"column spans past the span words", kFrames + 10, 1, 2},
        {"row spans with no span words at all", kFrames + kFrameBytes + 8, 64, 2},
        {"span-word count larger than the file", 4, 0x8000 | 5000, 1},
        {"frame count larger than the file", 0, 0x0E02, kFatal0},
        {"pixel format 2", imageHeader, 0x0302, kException},
        {"pixel format 6", imageHeader, 0x0306, kException},
        {"image width 0", imageHeader + 2, 0, 2},
        {"image width above 4096", imageHeader + 2, 8192, 2},
        {"a 3 x 3 tile grid", imageHeader + 2, 384, kException},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        Put16(bytes, c.at, c.value);
        if (std::string(c.what) == "a 3 x 3 tile grid") {
            Put16(bytes, imageHeader + 4, 384);
        }
        ExpectRefused(bytes, c.what, c.sub);
    }
}

// FullBank with its tiles replaced by the given bytes.
std::vector<uint8_t> WithTiles(const std::vector<uint8_t>& tiles, uint32_t dataSize = 16384)
{
    SpbBank b = FullBank();
    b.image.width = 128;
    b.image.pixels.clear();
    b.image.fill = 1;
    b.image.dataSize = dataSize;
    std::vector<uint8_t> bytes = EncodeSpb(b);
    bytes.pop_back(); // the uniform marker
    bytes.insert(bytes.end(), tiles.begin(), tiles.end());
    return bytes;
}

std::vector<uint8_t> Deflate(size_t n, uint8_t value)
{
    std::vector<uint8_t> raw(n, value);
    uLongf size = compressBound(uLong(n));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), uLong(n));
    out.resize(size);
    return out;
}

TEST_F(BankTest, AStreamedBankWithAHugeFirstAnimationIsRefused)
{
    SpbBank b = SimpleBank(1);
    b.streamed = true;
    b.animations[0].width = 60000; // its texture would be 131072 x 32
    ExpectRefused(EncodeSpb(b), "streamed, 60000 wide", 2);
    b.animations[0].width = 2048;
    b.animations[0].height = 5000;
    ExpectRefused(EncodeSpb(b), "streamed, 5000 high", 2);
    b.animations[0].height = 64;
    const std::vector<uint8_t> ok = EncodeSpb(b);
    LoadGraphicsBankFromMemory(11, kMisc1, 0, ok.data(), ok.size());
    EXPECT_EQ(SpriteBanks[11].texture->texture->width, 4096);
}

TEST_F(BankTest, BadCompressionIsFatalZeroOne)
{
    std::vector<uint8_t> garbage = {0};
    for (int i = 0; i < 200; ++i) {
        garbage.push_back(uint8_t(i * 37 + 11));
    }
    ExpectRefused(WithTiles(garbage), "not a zlib stream", 1);

    std::vector<uint8_t> tooLong = {0};
    const std::vector<uint8_t> z1 = Deflate(20000, 3);
    tooLong.insert(tooLong.end(), z1.begin(), z1.end());
    ExpectRefused(WithTiles(tooLong), "stream longer than the tile", 1);

    std::vector<uint8_t> tooShort = {1};
    const std::vector<uint8_t> z2 = Deflate(1000, 3);
    tooShort.insert(tooShort.end(), z2.begin(), z2.end());
    ExpectRefused(WithTiles(tooShort), "stream shorter than the tile", 1);

    std::vector<uint8_t> cut = {0};
    const std::vector<uint8_t> z3 = Deflate(16384, 2);
    cut.insert(cut.end(), z3.begin(), z3.end() - 6);
    ExpectRefused(WithTiles(cut), "stream cut before its end", 1);

    std::vector<uint8_t> badCheck = {0};
    badCheck.insert(badCheck.end(), z3.begin(), z3.end());
    badCheck.back() ^= 0x55;
    ExpectRefused(WithTiles(badCheck), "wrong checksum", 1);

    std::vector<uint8_t> good = {0};
    good.insert(good.end(), z3.begin(), z3.end());
    const std::vector<uint8_t> bytes = WithTiles(good);
    LoadGraphicsBankFromMemory(11, kMisc1, 1, bytes.data(), bytes.size());
    EXPECT_EQ(WorkBuffersTaken(), 0);
}

TEST_F(BankTest, RandomByteFlipsNeverReadOutsideTheFile)
{
    // a cheap stand-in for the fuzz target inside the test run: every flip
    // either loads or stops cleanly (the sanitizer build checks the reads)
    const std::vector<uint8_t> good = EncodeSpb(FullBank());
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] ^= uint8_t(1u << ((seed >> 4) & 7));
        }
        try {
            LoadGraphicsBankFromMemory(11, kMisc1, 1, bytes.data(), bytes.size());
            ReleaseBankSlot(11);
        } catch (const FatalError& f) {
            EXPECT_TRUE(f.code == 0 || f.code == 21) << f.code << "/" << f.sub;
        } catch (const Exception&) {
        }
        ASSERT_EQ(SurfacePoolCount(), 0);
        ASSERT_EQ(WorkBuffersTaken(), 0);
        ASSERT_EQ(SpanBlocksTaken(), 0);
    }
}

} // namespace
