// The ".spb" reader against banks from the shared writer: round trips, the
// tile codings, Morton placement, limits, lookups, slots and pools.
#include <zlib.h>
#include "banks/bank_ids.h"

#include <cstring>

#include "bank_fixture.h"
#include "startup/main_flow.h"

namespace {

using banks_test::BankTest;
using banks_test::PixelOf;
using banks_test::SimpleBank;
using zarn_writers::EncodeSpb;
using zarn_writers::SpbBank;
using zarn_writers::SpbTileCoding;

constexpr int32_t kMisc1 = 17; // a bank id with no special role

// The third argument of LoadGraphicsBank decides where the pixels end up: 1 leaves a surface, 0
// leaves only a texture. The surface is preferred when there is one. The bank must hold at least
// one of the two, since the texture pointer is followed without a check.
QVD_SurfaceOrTexture* DecodedImage(const SpriteBank& b)
{
    return b.surface ? static_cast<QVD_SurfaceOrTexture*>(b.surface->surface)
                     : static_cast<QVD_SurfaceOrTexture*>(b.texture->surface);
}

TEST_F(BankTest, RoundTripKeepsFramesHitBoxesSpansPiecesAndAnimations)
{
    SpbBank b = SimpleBank(3);
    b.frames[1].ox = -5;
    b.frames[1].oy = 7;
    b.frames[1].w = -32; // mirrored
    b.frames[2].h = -16;
    // Each span word holds 1000 plus its own index, so the first word seen through a span pointer
    // tells which offset the reader resolved: 1000 for offset 0 and 1036 for offset 36.
    b.spanWords.assign(100, 0);
    for (int i = 0; i < 100; ++i) {
        b.spanWords[i] = uint16_t(1000 + i);
    }
    b.frames[0].rowSpans = 0;     // 32 rows, 64 words
    // The two tables overlap on purpose of size: 36 + 64 = 100 ends exactly at the last word,
    // while words 36 to 63 belong to both.
    b.frames[0].columnSpans = 36; // 32 columns, 64 words: 36..99
    std::vector<zarn_writers::SpbPieces> pieces(3);
    // Only frame 1 gets piece rectangles. Frames 0 and 2 keep a stored count of 0, which is a
    // different result from a bank that has no piece records at all.
    pieces[1].count = 2;
    pieces[1].rect[0] = {1, 2, 3, 4};
    pieces[1].rect[1] = {-5, 6, -7, 8};
    b.pieces = pieces;
    zarn_writers::SpbAnimation second;
    second.name = "second";
    second.firstFrame = 2;
    second.width = 17;
    second.height = 19;
    second.boxX = 1;
    second.boxY = 2;
    second.boxWidth = 3;
    second.boxHeight = 4;
    b.animations.push_back(second);
    WriteBank(kMisc1, b);

    LoadGraphicsBank(12, kMisc1, 0);
    const SpriteBank& s = SpriteBanks[12];
    EXPECT_EQ(s.bankId, kMisc1);
    EXPECT_EQ(s.frameCount, 3);
    EXPECT_EQ(s.animationCount, 2);
    EXPECT_EQ(s.textureReady, 1);
    EXPECT_EQ(s.hasTexture, 1);
    EXPECT_EQ(s.frames[1].ox, -5);
    EXPECT_EQ(s.frames[1].oy, 7);
    EXPECT_EQ(s.frames[1].w, -32);
    EXPECT_EQ(s.frames[2].h, -16);
    EXPECT_EQ(s.frames[1].tx, 32);
    EXPECT_EQ(s.frames[0].cx, 8);
    EXPECT_EQ(s.frames[0].cw, 16);
    EXPECT_EQ(s.frameHitBoxes[2].count, 1);
    // The hit box index in the bank becomes a pointer into the slot's own array, so frame 2 must
    // point at element 2 of this same slot.
    EXPECT_EQ(s.frameHitBoxes[2].first, &s.hitBoxes[2]);
    EXPECT_EQ(s.hitBoxes[2].x, 2);
    EXPECT_EQ(s.hitBoxes[2].h, 30);
    ASSERT_NE(s.frameHitBoxes[0].rowSpans, nullptr);
    EXPECT_EQ(s.frameHitBoxes[0].rowSpans[0], 1000); // index 0 is the first word
    EXPECT_EQ(s.frameHitBoxes[0].columnSpans[0], 1036);
    EXPECT_EQ(s.frameHitBoxes[1].rowSpans, nullptr); // 0xFFFF: none
    EXPECT_EQ(s.pieces[1].count, 2);
    EXPECT_EQ(s.pieces[1].rect[1].x, -5);
    EXPECT_EQ(s.pieces[1].rect[1].w, -7);
    EXPECT_EQ(s.pieces[0].count, 0);
    const Animation* a = FindAnimation(s, "second");
    EXPECT_EQ(a->firstFrame, 2);
    EXPECT_EQ(a->width, 17);
    EXPECT_EQ(a->height, 19);
    EXPECT_EQ(a->boxHeight, 4);
    // The bank holds one span block for as long as it is loaded. Unloading by id must hand back
    // both that block and the pool texture, or the counts below stay above zero.
    EXPECT_EQ(SpanBlocksTaken(), 1);
    UnloadBankById(kMisc1);
    EXPECT_EQ(SpanBlocksTaken(), 0);
    EXPECT_EQ(TexturePoolCount(), 0);
}

TEST_F(BankTest, ABankWithoutPieceRecordsHasPieceCountFive)
{
    WriteBank(kMisc1, SimpleBank(2));
    LoadGraphicsBank(11, kMisc1, 1);
    // With no piece records the loader sets the count to 5 instead of 0, so code that reads pieces
    // has to tell 5 (no records) from 0 (a record with no rectangles).
    EXPECT_EQ(SpriteBanks[11].pieces[0].count, 5);
    EXPECT_EQ(SpriteBanks[11].pieces[1].count, 5);
}

TEST_F(BankTest, FrameCount300IsStoredInBit7AndTheSecondByte)
{
    SpbBank b = SimpleBank(300);
    b.hitBoxes.resize(300);
    const std::vector<uint8_t> bytes = EncodeSpb(b);
    // Byte 0 shares its bits: the low seven hold the animation count, here 1, and bit 7 adds 256
    // to the frame count. Byte 1 holds the rest, 300 - 256 = 44.
    EXPECT_EQ(bytes[0], 0x80 | 1);
    EXPECT_EQ(bytes[1], 44);
    WriteBytes(kMisc1, bytes);
    LoadGraphicsBank(11, kMisc1, 1);
    EXPECT_EQ(SpriteBanks[11].frameCount, 300);
    EXPECT_EQ(SpriteBanks[11].frames[299].tx, (299 % 4) * 32);
}

TEST_F(BankTest, HeaderLimitsLoadAtTheMaximumAndStopOneAbove)
{
    // Frames, hit boxes, animations and span words are put at their maximum together, which shows
    // that the limits are inclusive and do not depend on each other.
    SpbBank max = SimpleBank(360);
    max.hitBoxes.resize(1800);
    max.animations.resize(20);
    max.spanWords.resize(16384);
    WriteBank(kMisc1, max);
    LoadGraphicsBank(11, kMisc1, 1);
    EXPECT_EQ(SpriteBanks[11].frameCount, 360);
    EXPECT_EQ(SpriteBanks[11].animationCount, 20);
    ReleaseBankSlot(11);

    struct Case {
        const char* what;
        int byte;
        uint8_t value;
    };
    // patches of the header of a valid bank
    const std::vector<uint8_t> good = EncodeSpb(SimpleBank(2));
    // The byte field is a selector, not always an offset: 0 writes the value into byte 0, while
    // -1, -2 and -3 choose a patch that spans bits or two bytes, and the value is then unused.
    const Case cases[] = {
        {"21 animations", 0, 21},
        {"361 frames", -1, 0},
        {"1801 hit boxes", -2, 0},
        {"16385 span words", -3, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.byte == 0) {
            // The whole byte is replaced, so bit 7 stays clear and the frame count remains 2. Only
            // the animation count goes over its limit.
            bytes[0] = c.value;
        } else if (c.byte == -1) {
            // The animation count in the low seven bits is kept and bit 7 is set. With 361 - 256 =
            // 105 in byte 1 the header then reads 361 frames.
            bytes[0] = uint8_t((bytes[0] & 0x7F) | 0x80);
            bytes[1] = 361 - 256;
        } else if (c.byte == -2) {
            // Header counts are little-endian: 1801 is 0x0709, so byte 2 gets 0x09 and byte 3 gets
            // 0x07. The span word count in bytes 4 and 5 follows the same order.
            bytes[2] = 1801 & 0xFF;
            bytes[3] = 1801 >> 8;
        } else {
            bytes[4] = 16385 & 0xFF;
            bytes[5] = 16385 >> 8;
        }
        WriteBytes(kMisc1, bytes);
        SCOPED_TRACE(c.what);
        EXPECT_FATAL(LoadGraphicsBank(11, kMisc1, 1), 0, 2);
        // A rejected header must leave nothing behind: no span block is taken and the slot still
        // has the id -1 of a free slot, so the next case can use slot 11 again.
        EXPECT_EQ(SpanBlocksTaken(), 0);
        EXPECT_EQ(SpriteBanks[11].bankId, -1);
    }
}

TEST_F(BankTest, MissingFileIsFatalZeroThree)
{
    EXPECT_FATAL(LoadGraphicsBank(11, kMisc1, 0), 0, 3);
}

TEST_F(BankTest, UniformTilesConvertEachFormat)
{
    struct Case {
        uint8_t format;
        uint32_t fill;
        uint32_t expected;
    };
    // Format 3 is one alpha bit and three 5-bit channels; format 4 is four 4-bit channels, each
    // digit doubled, so 0x1234 gives 0x11223344. Format 1 takes its colour from the palette.
    const Case cases[] = {
        {3, 0x7C00, 0x00FF0000u}, // red, alpha bit clear
        {3, 0xFC00, 0xFFFF0000u},
        {3, 0x8421, 0xFF080808u}, // each 5-bit 1 widens to 8
        {4, 0xF00F, 0xFF0000FFu},
        {4, 0x1234, 0x11223344u},
        {1, 0x102, 0xFFABCDEFu}, // low byte 2 picks palette entry 2
    };
    for (const Case& c : cases) {
        SpbBank b = SimpleBank(1);
        b.image.format = c.format;
        b.image.fill = c.fill;
        if (c.format == 1) {
            b.image.palette = {0, 0, 0xFFABCDEFu};
        }
        WriteBank(kMisc1, b);
        LoadGraphicsBank(11, kMisc1, 1);
        SCOPED_TRACE(int(c.format));
        // The tile is one solid colour, so any pixel inside it would do.
        EXPECT_EQ(PixelOf(DecodedImage(SpriteBanks[11]), 5, 77), c.expected);
        ReleaseBankSlot(11);
    }
}

// A hand-made format-1 bank with one tile stream; palette entry i is i.
std::vector<uint8_t> OneTileBank(uint8_t marker, const std::vector<uint8_t>& stream, uint32_t dataSize = 16384)
{
    SpbBank b = SimpleBank(1);
    b.image.format = 1;
    b.image.palette.resize(256);
    for (int i = 0; i < 256; ++i) {
        // The low byte of each palette colour equals its index, so a test can read the decoded
        // index straight from the pixel.
        b.image.palette[i] = 0xFF000000u | uint32_t(i);
    }
    b.image.dataSize = dataSize;
    std::vector<uint8_t> bytes = EncodeSpb(b);
    // This relies on the encoded bank ending in a single marker byte, which holds for a one-tile
    // image in one solid colour. The new marker and stream take its place: marker 0 is a plain
    // tile, 1 a delta tile.
    bytes.pop_back(); // the writer's uniform tile marker
    bytes.push_back(marker);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw)
{
    // compressBound gives the worst-case size. compress then overwrites size with the length it
    // really wrote, and the resize below cuts off the unused tail so that it does not end up in
    // the bank file.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

TEST_F(BankTest, DeltaTileIsAPrefixSumInMortonOrder)
{
    // With 5 first and 1 everywhere else, the running sum at Morton index m is 5 + m, kept to a
    // byte. Indices 0 to 3 therefore decode to 5, 6, 7 and 8, and the four pixels below show both
    // the sum and the placement.
    std::vector<uint8_t> raw(16384, 1);
    raw[0] = 5;
    WriteBytes(kMisc1, OneTileBank(1, Deflate(raw)));
    LoadGraphicsBank(11, kMisc1, 1);
    QVD_SurfaceOrTexture* img = DecodedImage(SpriteBanks[11]);
    // Morton indices 0, 1, 2, 3 are (0,0), (0,1), (1,0), (1,1) as (x, y)
    EXPECT_EQ(PixelOf(img, 0, 0), 0xFF000005u);
    EXPECT_EQ(PixelOf(img, 0, 1), 0xFF000006u);
    EXPECT_EQ(PixelOf(img, 1, 0), 0xFF000007u);
    EXPECT_EQ(PixelOf(img, 1, 1), 0xFF000008u);
    EXPECT_EQ(SpriteBanks[11].palette[255], 0xFF0000FFu);
}

TEST_F(BankTest, PlainTileIsReorderedFromMortonOrder)
{
    std::vector<uint8_t> raw(16384);
    for (int i = 0; i < 16384; ++i) {
        // The byte at Morton index i is i * 7 modulo 256, so a pixel's value reveals the index it
        // was read from, up to a multiple of 256.
        raw[i] = uint8_t(i * 7);
    }
    WriteBytes(kMisc1, OneTileBank(0, Deflate(raw)));
    LoadGraphicsBank(11, kMisc1, 1);
    QVD_SurfaceOrTexture* img = DecodedImage(SpriteBanks[11]);
    // (x 127, y 0): column bits at odd positions
    uint32_t m = 0;
    for (int k = 0; k < 7; ++k) {
        // Setting bits 1, 3, up to 13 gives m = 0x2AAA = 10922. Then m * 7 = 76454, whose low byte
        // is 0xA6, so the pixel must be 0xFF0000A6.
        m |= 1u << (2 * k + 1);
    }
    EXPECT_EQ(PixelOf(img, 127, 0), 0xFF000000u | uint8_t(m * 7));
    // Row bits go to even positions: y = 2 has bit 1 set, which moves to bit 2 and gives index 4,
    // so the stored byte is 28.
    EXPECT_EQ(PixelOf(img, 0, 2), 0xFF000000u | uint8_t(4 * 7));
}

// Alpha is full, red carries the tile column, green the tile row and blue is 1. After widening,
// the tile in column 1, row 0 reads 0xFF110011. Column and row must stay below 16 to fit their
// four bits.
uint16_t TileColour(int x, int y) { return uint16_t(0xF000 | ((x / 128) << 8) | ((y / 128) << 4) | 0x1); }

// A one-frame bank with a w x h image, each 128-pixel tile in its own colour.
SpbBank TiledBank(int w, int h)
{
    SpbBank b = SimpleBank(1);
    b.image.width = uint16_t(w);
    b.image.height = uint16_t(h);
    b.image.pixels = banks_test::Pattern(w, h, &TileColour);
    return b;
}

TEST_F(BankTest, MultiTileImagesLandAtTheirCells)
{
    for (auto [w, h] : {std::pair{256, 128}, std::pair{128, 256}, std::pair{256, 256}, std::pair{512, 256}}) {
        for (SpbTileCoding coding : {SpbTileCoding::Plain, SpbTileCoding::Delta}) {
            SpbBank b = TiledBank(w, h);
            b.image.coding = coding;
            WriteBank(kMisc1, b);
            LoadGraphicsBank(11, kMisc1, 0);
            QVD_SurfaceOrTexture* img = SpriteBanks[11].texture->texture;
            for (int ty = 0; ty < h / 128; ++ty) {
                for (int tx = 0; tx < w / 128; ++tx) {
                    SCOPED_TRACE(testing::Message() << w << "x" << h << " tile " << tx << "," << ty);
                    // Multiplying by 17 repeats a 4-bit digit, as the reader does when it widens a
                    // channel. Tile (3, 1) of the 512 x 256 image must read 0xFF331111.
                    const uint32_t want = 0xFF000011u | uint32_t(tx * 17) << 16 | uint32_t(ty * 17) << 8;
                    EXPECT_EQ(PixelOf(img, tx * 128 + 3, ty * 128 + 100), want);
                }
            }
            ReleaseBankSlot(11);
        }
    }
}

TEST_F(BankTest, ImageSidesNotMultiplesOf128AreClippedToTheImage)
{
    const SpbBank b = TiledBank(200, 100);
    WriteBank(kMisc1, b);
    LoadGraphicsBank(11, kMisc1, 1);
    QVD_SurfaceOrTexture* img = DecodedImage(SpriteBanks[11]);
    EXPECT_EQ(img->width, 200);
    EXPECT_EQ(img->height, 100);
    // The image needs two tile columns, and x = 199 lies 71 pixels into the second one. Tiles are
    // coded as full 128 x 128 blocks, so the part past the image edge has to be dropped without
    // shifting the rest.
    EXPECT_EQ(PixelOf(img, 199, 99), 0xFF110011u); // tile column 1, row 0
}

TEST_F(BankTest, AnAbsentTileConsumesNoBytesAndDrawsNothing)
{
    SpbBank b = TiledBank(256, 128);
    // One tile is 128 * 128 pixels of two bytes, 32768 bytes. The second tile would start at
    // offset 32768, which is not below the data size, so it counts as absent and its pixels stay
    // 0.
    b.image.dataSize = 32768; // only the tile at Morton offset 0
    const std::vector<uint8_t> bytes = EncodeSpb(b);
    WriteBytes(kMisc1, bytes);
    LoadGraphicsBank(11, kMisc1, 1); // a read of a second marker would be a short file
    QVD_SurfaceOrTexture* img = DecodedImage(SpriteBanks[11]);
    EXPECT_EQ(PixelOf(img, 3, 3), 0xFF000011u);
    EXPECT_EQ(PixelOf(img, 200, 3), 0u);
}

TEST_F(BankTest, FindAnimationComparesElevenCharacters)
{
    SpbBank b = SimpleBank(1);
    b.animations[0].name = "abcdefghijk";
    WriteBank(kMisc1, b);
    LoadGraphicsBank(11, kMisc1, 1);
    // Only the first eleven characters count, so the longer name still matches. The ten-character
    // name below fails because its terminator is compared with the k.
    EXPECT_EQ(FindAnimation(SpriteBanks[11], "abcdefghijkXYZ"), &SpriteBanks[11].animations[0]);
    EXPECT_FATAL(FindAnimation(SpriteBanks[11], "abcdefghij"), 19, 0);
    EXPECT_FATAL(FindAnimation(SpriteBanks[11], "nothing"), 19, 0);
}

TEST_F(BankTest, BanksByIdTakeTheLowestFreeDynamicSlot)
{
    // One file more than there are slots is written, so that the last load fails for want of a
    // slot and not for want of a file.
    for (int id = 17; id < 17 + 24; ++id) {
        WriteBank(id, SimpleBank(1));
    }
    EXPECT_EQ(LoadBankById(17, 1), 11);
    EXPECT_EQ(LoadBankById(18, 1), 12);
    // An id can be loaded only once at a time; the second value of the fatal pair is the id in
    // question.
    EXPECT_FATAL(LoadBankById(17, 1), 25, 17);
    EXPECT_EQ(&FindSpriteBank(18), &SpriteBanks[12]);
    EXPECT_FATAL(FindSpriteBank(19), 18, 19);
    // Ids 17 to 39 make 23 banks and fill slots 11 to 33, which leaves no dynamic slot for id 40.
    for (int id = 19; id < 17 + 23; ++id) {
        LoadBankById(id, 1);
    }
    EXPECT_FATAL(LoadBankById(17 + 23, 1), 26, 17 + 23);
    // the surfaces go newest first
    for (int id = 17 + 22; id >= 17; --id) {
        UnloadBankById(id);
    }
    EXPECT_EXCEPTION(UnloadBankById(17));
    EXPECT_EQ(SurfacePoolCount(), 0);
}

TEST_F(BankTest, PoolsReleaseLastInFirstOut)
{
    BankSurfaceEntry* s1 = CreatePoolSurface(4, 0, 16, 16, 100);
    BankSurfaceEntry* s2 = CreatePoolSurface(1, 0, 16, 16, 100);
    EXPECT_EQ(s2->colours, 256);
    // The requested 100 bytes are rounded up to 128, and the pool total counts the rounded sizes:
    // 128 + 128 = 256.
    EXPECT_EQ(s1->size, 128u);
    EXPECT_EQ(SurfacePoolBytes(), 256u);
    // Only the newest entry may be freed. s2 is still on top here, so freeing s1 must throw and
    // leave the pool as it was, which the two ordered frees after it depend on.
    EXPECT_EXCEPTION(FreePoolSurface(s1));
    FreePoolSurface(s2);
    FreePoolSurface(s1);
    EXPECT_EXCEPTION(FreePoolSurface(s1));

    BankTextureEntry* t1 = CreatePoolTexture(100, 60, 4, 0);
    // The size is counted from rounded-up sides, 100 x 60 becoming 128 x 64, at two bytes a pixel
    // for format 4. The format 1 texture below takes one byte a pixel.
    EXPECT_EQ(t1->size, 128u * 64 * 2);
    BankTextureEntry* t2 = CreatePoolTexture(16, 16, 1, 0);
    EXPECT_EQ(t2->size, 256u);
    EXPECT_EXCEPTION(FreePoolTexture(t1));
    FreePoolTexture(t2);
    FreePoolTexture(t1);
    EXPECT_EXCEPTION(FreePoolTexture(t1));

    std::vector<BankSurfaceEntry*> all;
    // The surface pool holds 32 entries, the texture pool below 33. Both are emptied from the
    // highest index down because of the newest-first rule.
    for (int i = 0; i < 32; ++i) {
        all.push_back(CreatePoolSurface(4, 0, 1, 1, 32));
    }
    EXPECT_EXCEPTION(CreatePoolSurface(4, 0, 1, 1, 32));
    for (int i = 31; i >= 0; --i) {
        FreePoolSurface(all[i]);
    }
    std::vector<BankTextureEntry*> textures;
    for (int i = 0; i < 33; ++i) {
        textures.push_back(CreatePoolTexture(1, 1, 4, 32));
    }
    EXPECT_EXCEPTION(CreatePoolTexture(1, 1, 4, 32));
    for (int i = 32; i >= 0; --i) {
        FreePoolTexture(textures[i]);
    }
}

TEST_F(BankTest, SurfaceBudgetStopsAtNineMillionBytes)
{
    BankSurfaceEntry* big = CreatePoolSurface(4, 0, 1, 1, 9000000);
    // The real ceiling lies above nine million: 9,000,000 + 445,952 = 9,445,952 bytes still fit,
    // while a request for 446,000 on top does not. The failed request must not leave an entry in
    // the pool.
    EXPECT_FATAL(CreatePoolSurface(4, 0, 1, 1, 446000), 21, 0);
    EXPECT_EQ(SurfacePoolCount(), 1);
    BankSurfaceEntry* fits = CreatePoolSurface(4, 0, 1, 1, 445952);
    FreePoolSurface(fits);
    FreePoolSurface(big);
}

TEST_F(BankTest, SpanBlocksAndWorkBuffersHaveTheirLimits)
{
    std::vector<uint16_t*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(AllocSpanBlock());
    }
    EXPECT_EXCEPTION(AllocSpanBlock());
    // Freeing null is allowed and does nothing, whereas a pointer that did not come from the pool
    // throws.
    FreeSpanBlock(nullptr);
    uint16_t foreign[4];
    EXPECT_EXCEPTION(FreeSpanBlock(foreign));
    FreeSpanBlock(blocks[3]);
    // The other seven blocks are still taken, so the freed one is the only candidate. As the same
    // pointer comes back, the blocks list stays valid for the loop that frees them.
    EXPECT_EQ(AllocSpanBlock(), blocks[3]);
    for (uint16_t* b : blocks) {
        FreeSpanBlock(b);
    }

    std::vector<void*> buffers;
    for (int i = 0; i < 8; ++i) {
        buffers.push_back(WorkBufferTake(nullptr, 1, 32768));
    }
    // All eight buffers are out, so even a one-byte request fails. The codes tell the cases apart:
    // 4,0 for no free buffer, 4,1 for a request that is too large.
    EXPECT_FATAL(WorkBufferTake(nullptr, 1, 1), 4, 0);
    int dummy;
    EXPECT_FATAL(WorkBufferGive(nullptr, &dummy), 5, 1);
    WorkBufferGive(nullptr, buffers[0]);
    // A buffer that belongs to the pool but is already free gives 5,0, while the unknown address
    // above gives 5,1.
    EXPECT_FATAL(WorkBufferGive(nullptr, buffers[0]), 5, 0);
    // buffers[0] is free again at this point, so the failure comes from the size, 2 * 32768 bytes
    // against buffers of 32768, and not from a lack of buffers.
    EXPECT_FATAL(WorkBufferTake(nullptr, 2, 32768), 4, 1);
    for (size_t i = 1; i < buffers.size(); ++i) {
        WorkBufferGive(nullptr, buffers[i]);
    }
    EXPECT_EQ(WorkBuffersTaken(), 0);
}

TEST_F(BankTest, MortonIndexAndLog2Exact)
{
    // The lowest bit of y comes first, then the lowest bit of x. In a 4 x 2 grid y has no bits
    // left after that, so the second bit of x moves down to position 2: (3, 1) is 1 + 2 + 4 = 7.
    const uint32_t grid42[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(MortonIndex(x, y, 4, 2), grid42[y][x]);
        }
    }
    // Here x runs out first, and the second bit of y takes position 2: (1, 3) is 1 + 2 + 4 = 7.
    const uint32_t grid24[4][2] = {{0, 2}, {1, 3}, {4, 6}, {5, 7}};
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 2; ++x) {
            EXPECT_EQ(MortonIndex(x, y, 2, 4), grid24[y][x]);
        }
    }
    EXPECT_EQ(MortonIndex(4, 0, 5, 4), 16u); // 640 x 512: offsets past the tile count
    EXPECT_EQ(Log2Exact(4096), 12u);
    EXPECT_EXCEPTION(Log2Exact(3));
    // 4096 is accepted and 8192, the next power of two, is not. Zero and values that are no power
    // of two throw as well.
    EXPECT_EXCEPTION(Log2Exact(8192));
    EXPECT_EXCEPTION(Log2Exact(0));
}

TEST_F(BankTest, WriterSizesDataForMortonOffsetsPastTheTileCount)
{
    // The image has 5 x 4 = 20 tiles, but column 4 starts at Morton index 16 and row 3 adds 5,
    // giving 21. Data sized by the tile count alone would make that tile absent; it must read
    // 0xFF443311.
    const SpbBank b = TiledBank(640, 512);
    WriteBank(kMisc1, b);
    LoadGraphicsBank(11, kMisc1, 1);
    QVD_SurfaceOrTexture* img = DecodedImage(SpriteBanks[11]);
    EXPECT_EQ(PixelOf(img, 4 * 128 + 1, 3 * 128 + 1), 0xFF000011u | (4u * 17) << 16 | (3u * 17) << 8);
}

TEST_F(BankTest, SectionTexturesUploadInBudgetedSteps)
{
    SpbBank b = SimpleBank(1);
    b.image.pixels = banks_test::Pattern(128, 128, &TileColour);
    WriteBank(kMisc1, b);
    // Target 1 keeps the decoded surface and makes no texture, which is why a step and a free both
    // fail until MakeBankTextureById has run.
    const int slot = LoadBankById(kMisc1, 1);
    SpriteBank& s = SpriteBanks[slot];
    EXPECT_EQ(s.hasTexture, 0);
    EXPECT_FATAL(StepBankUpload(slot, 1000), 21, 0); // no texture yet
    EXPECT_FATAL(FreeBankTexture(kMisc1), 23, kMisc1);
    MakeBankTextureById(kMisc1);
    EXPECT_FATAL(MakeBankTextureById(kMisc1), 22, kMisc1);
    EXPECT_TRUE(BankTexturePending(slot));
    // The surface is 128 * 128 * 2 = 32768 bytes. A step copies at most its budget and returns the
    // bytes it copied, so the second one returns 12768, and only then is the texture marked ready.
    EXPECT_EQ(StepBankUpload(slot, 20000), 20000u);
    EXPECT_EQ(s.textureReady, 0);
    EXPECT_EQ(StepBankUpload(slot, 20000), 32768u - 20000u);
    EXPECT_EQ(s.textureReady, 1);
    EXPECT_EQ(PixelOf(s.texture->texture, 10, 10), 0xFF000011u);
    // Once the upload is complete, a further step is an error and not a harmless no-op.
    EXPECT_FATAL(StepBankUpload(slot, 1), 21, 0);
    FreeBankTexture(kMisc1);
    EXPECT_EQ(s.hasTexture, 0);
    EXPECT_EQ(s.textureReady, 0);
    MakeBankTexture(slot); // again, from the kept surface
    UploadBankTextures();
    EXPECT_EQ(s.textureReady, 1);
    EXPECT_FATAL(CopySurfaceToBankTexture(slot), 21, 0);
    EXPECT_EXCEPTION(MakeBankTextureById(99));
    EXPECT_EXCEPTION(FreeBankTexture(99));
}

TEST_F(BankTest, ABankLoadedWithItsTextureCannotRemakeItOnceFreed)
{
    // target 0 decodes straight into the texture: no surface stays behind
    WriteBank(kMisc1, SimpleBank(1));
    const int slot = LoadBankById(kMisc1, 0);
    EXPECT_EQ(SpriteBanks[slot].surface, nullptr);
    FreeBankTexture(kMisc1);
    // With no surface to copy from, the call must fail before it takes a pool texture, so that
    // neither the slot nor the pool count changes.
    EXPECT_FATAL(MakeBankTexture(slot), 21, 0);
    EXPECT_EQ(SpriteBanks[slot].texture, nullptr);
    EXPECT_EQ(TexturePoolCount(), 0);
}

// Green in the right half of the top 32 rows and blue elsewhere, so a frame at (64, 0) can be told
// from the one at the origin.
uint16_t StreamPattern(int x, int y) { return x >= 64 && y < 32 ? 0xF0F0 : 0xF00F; }

TEST_F(BankTest, StreamedBankCopiesAFrameToTheTextureCorner)
{
    SpbBank b = SimpleBank(4);
    b.streamed = true;
    b.frames[2].tx = 64;
    b.frames[2].ty = 0;
    b.image.pixels = banks_test::Pattern(128, 128, &StreamPattern);
    WriteBank(3, b);
    LoadGraphicsBank(3, 3, 0);
    SpriteBank& s = SpriteBanks[3];
    EXPECT_EQ(s.textureReady, 1);
    // A streamed bank's texture is sized from the frame, not from the 128 x 128 image, because it
    // receives one frame at a time.
    EXPECT_EQ(s.texture->texture->width, 64); // 2 x 32
    EXPECT_EQ(s.texture->texture->height, 32);
    // The frame number comes first and the slot second. After the copy the frame's texture
    // position is the corner, so drawing it must use (0, 0) and not its place in the image.
    CopyBankFrame(2, 3);
    EXPECT_EQ(s.frames[2].tx, 0);
    EXPECT_EQ(s.frames[2].ty, 0);
    EXPECT_EQ(PixelOf(s.texture->texture, 5, 5), 0xFF00FF00u);
    // Both frames share the corner, so this copy overwrites frame 2.
    CopyBankFrame(0, 3);
    EXPECT_EQ(PixelOf(s.texture->texture, 5, 5), 0xFF0000FFu);
    EXPECT_FATAL(CopyBankFrame(4, 3), 8, 0);
    WriteBank(kMisc1, SimpleBank(1));
    LoadGraphicsBank(11, kMisc1, 0);
    // Slot 11 has a texture but its bank is not streamed, which is a different failure from a
    // frame number out of range.
    EXPECT_FATAL(CopyBankFrame(0, 11), 21, 0);
}

TEST_F(BankTest, Level2PaletteBlendMixesTowardTheAlternativePalette)
{
    for (int i = 0; i < 128; ++i) {
        AltPalette[i] = 0xFF000000u | 0x00FF00u;
    }
    SpbBank b = SimpleBank(1);
    b.image.format = 1;
    b.image.palette = {0x80FF0000u, 0xFF0000FFu};
    // In format 1 the pattern supplies palette indices, not colours: entry 0 on the left half and
    // entry 1 on the right.
    b.image.pixels = banks_test::Pattern(128, 128, [](int x, int) { return uint16_t(x < 64 ? 0 : 1); });
    WriteBank(BankId::level2, b);
    LoadGraphicsBank(5, BankId::level2, 0);
    SpriteBank& s = SpriteBanks[5];
    ASSERT_NE(s.indexSurface, nullptr);
    ASSERT_NE(s.blendTexture, nullptr);
    BlendBankPalette(0, 5);
    EXPECT_EQ(PixelOf(s.texture->texture, 1, 1), 0x80FF0000u);
    BlendBankPalette(128, 5);
    // The weight runs from 0 to 256. At 128, red falls to 255 * 128 / 256 = 127 and green rises to
    // 127, both 0x7F. Alpha stays at the bank's own 0x80 even at full weight, although the
    // alternative entry is opaque.
    EXPECT_EQ(PixelOf(s.texture->texture, 1, 1), 0x807F7F00u);
    EXPECT_EQ(PixelOf(s.texture->texture, 100, 1), 0xFF007F7Fu);
    BlendBankPalette(256, 5);
    EXPECT_EQ(PixelOf(s.texture->texture, 1, 1), 0x8000FF00u);
}

TEST_F(BankTest, Level2BlendImagesAreFreedWithTheBank)
{
    SpbBank b = SimpleBank(1);
    b.image.format = 1;
    b.image.palette = {0xFF000000u};
    WriteBank(BankId::level2, b);
    // more rounds than the library's pools of 1,024 hold: a leak would run them out
    for (int round = 0; round < 1100; ++round) {
        LoadGraphicsBank(5, BankId::level2, 1);
        ReleaseBankSlot(5);
    }
    EXPECT_EQ(SpriteBanks[5].indexSurface, nullptr);
}

TEST_F(BankTest, PaletteRangesOnlyCheckForATexture)
{
    WriteBank(kMisc1, SimpleBank(1));
    LoadGraphicsBank(2, kMisc1, 1); // decoded only
    EXPECT_FATAL(GiveBackPaletteRange(2), 23, kMisc1);
    EXPECT_FATAL(TakePaletteRange(2), 22, kMisc1);
    MakeBankTexture(2);
    GiveBackPaletteRange(2);
    // Taking and giving back a range succeed once a texture exists, and neither creates or frees
    // one, so the pool count stays at 1.
    TakePaletteRange(2);
    EXPECT_EQ(TexturePoolCount(), 1);
}

TEST_F(BankTest, EmptyImageDataUploadsAtOnce)
{
    std::vector<uint8_t> bytes = EncodeSpb(SimpleBank(1));
    // data size 0: every tile absent; the uniform marker goes too
    const size_t imageHeader = bytes.size() - 1 - 16;
    std::memset(&bytes[imageHeader + 12], 0, 4);
    bytes.pop_back();
    WriteBytes(kMisc1, bytes);
    const int slot = LoadBankById(kMisc1, 1);
    MakeBankTexture(slot);
    // There are no bytes to copy, yet the step must still mark the texture ready, or the upload
    // would stay pending for good.
    EXPECT_EQ(StepBankUpload(slot, 98304), 0u);
    EXPECT_EQ(SpriteBanks[slot].textureReady, 1);
}

} // namespace
