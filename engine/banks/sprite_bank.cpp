// Sprite banks: slots, pools, the ".spb" reader and the tile decoder.
//
// A bank file is read whole into memory and parsed through a bounded reader:
// any read past its end is fatal 0/1, so a short or cut file never reads
// stale or foreign bytes, and a tile stream that runs out of input stops
// instead of spinning in the decompressor.
#include "banks/sprite_bank.h"
#include "banks/bank_ids.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Exception.h"
#include "fatal.h"
#include "startup/main_flow.h"
#include "vantrel_qvd.h"

// Turns bank files into drawable textures held in fixed slots. LoadBankById picks a free slot,
// LoadGraphicsBank reads the file named for the bank id, and the tables are then parsed before the
// tiles are decoded into pool images. Target 0 gives a texture at once; target 1 leaves a surface,
// for which MakeBankTexture and then CopySurfaceToBankTexture or StepBankUpload make the texture
// later. The image pools are stacks shared by the slots, so textures and surfaces must be given
// back newest first. ResetBankSlots has to run before LoadBankById, because a slot counts as free
// only when its bankId is -1.
const char* const BankNames[kBankIdCount] = {
    "standard", "standard2", "explosions", "player", "pod", "submenu", "highscore_font", "enter_name", "logo1",
    "logo2", "title1", "title2", "title3", "title4", "title5", "continue", "credits", "misc1", "misc2", "misc3",
    "misc4", "misc5", "misc6", "misc7", "misc8", "misc9", "misc10", "misc11", "level1", "level2", "level3",
    "level4", "level5", "level6", "level3_b", "bg1", "bg2", "bg3", "bg4", "bg5", "bg6", "bg1b", "bg2b", "bg5b",
    "enemies2", "enemies3", "enemies4", "enemies6", "menu", "menu2", "menu3", "menu4", "ranking", "gameover1",
    "gameover2", "gameover3", "stageclear", "leveltitle1", "leveltitle2", "leveltitle3", "leveltitle4",
    "leveltitle5", "leveltitle6", "enemies1_a", "enemies1_b", "enemies1_gbw", "flyer", "blaster", "rotatecannon",
    "boss1", "boss1_b", "boss1_k", "boss1_lasers", "lumps", "boss2", "boss2_2", "boss2_3", "blumdreher", "buxa",
    "plumps", "chuba", "taumel", "triball", "blumbomb", "blumbullet", "bigblumbullet", "flix", "gravityfield",
    "galama", "lasor", "lasorlaser", "dreher", "walker2", "walker2_shot", "gripas", "biggor", "babbel", "babbel2",
    "bibbel", "wurm", "blubbel", "boss3", "boss3_k", "boss3_s", "knubbe_shot2", "l5_griffel", "l5_griffel_b",
    "l5_griffel_c", "gruenb", "gruenb_l6", "barrikade", "klampe", "schmuckugrube", "tophanger", "tophangerm",
    "leuchtkegel", "schmetta", "l3_kreuz", "dimantstrahl", "cannonball", "vogel", "dimant", "l4_base", "l4_kiste",
    "schwebmant", "boss4", "boss4k", "boss4kk", "boss4s", "walker3", "boss5", "boss5_hc", "boss5_oben",
    "boss5_oben2", "boss5_unten", "boss5_unten2", "blimb", "boss6", "boss6_b", "boss6_c", "boss6_d", "boss6_s",
    "planet", "l1_entrance", "halterung", "egghead", "enemies6_gb", "enemies6_ct", "blubbel_l6", "lasor_l6",
    "lasorlaser_l6", "lumps_l6", "level1_basement", "level6_basement", "l4_kanone", "schmuckx", "buggel3", "bully",
    "base_cannon", "dimantbatterie", "knubbe", "funkel", "bg_schmucka", "boss6_mine", "hinterklampe", "roehre",
    "roehre_l4", "fensterboss", "balken", "boss1_ext",
};

// The position in this array is the slot number. Frames hold pointers into their own slot's
// hitBoxes array, so a SpriteBank must not be copied or moved while loaded.
SpriteBank SpriteBanks[kBankSlotCount];
SpriteBank* CurrentBank = nullptr;

namespace {

// A tile is 128 x 128 pixels: 16384 bytes for format 1 and 32768 bytes for the two-byte formats.
constexpr int kTileSide = 128;
constexpr int kSpanBlocks = 8;
constexpr int kWorkBuffers = 8;
// This equals the largest window a deflate stream can ask for (32 KB), so a full window just fits
// into one buffer.
constexpr uint32_t kWorkBufferBytes = 32768;

// ---- pools ----

uint16_t g_spanBlocks[kSpanBlocks][kSpanBlockWords];
// Bit i set means span block i is taken. The mask has exactly as many bits as there are blocks, so
// raising kSpanBlocks also needs a wider type here.
uint8_t g_spanMask = 0;

BankSurfaceEntry g_surfaces[kSurfacePoolEntries];
// The entries below this count are in use; the one at count - 1 is the newest and the only one
// that can be removed.
int g_surfaceCount = 0;
uint64_t g_surfaceBytes = 0;

BankTextureEntry g_textures[kTexturePoolEntries];
int g_textureCount = 0;
uint64_t g_textureBytes = 0;

alignas(16) uint8_t g_workBuffers[kWorkBuffers][kWorkBufferBytes];
bool g_workTaken[kWorkBuffers];
// A failure inside zlib's allocation callbacks, raised once zlib has
// returned (a fatal stop never unwinds through zlib's frames).
int g_pendingFatalCode = -1;
// Has meaning only while g_pendingFatalCode is not -1.
int g_pendingFatalSub = 0;

// Both tile buffers hold one tile of the largest size, 128 * 128 * 2 = 32768 bytes. They are
// shared by every load, so two loads must not overlap.
alignas(16) uint8_t g_tileBuffer[32768];
uint8_t g_tileRows[32768];

// Rounds up to a multiple of 32, so 33 becomes 64. Sums too large for 32 bits are capped at
// 0xFFFFFFE0, the largest multiple of 32 that fits, instead of wrapping to a small size.
uint32_t RoundUp32(uint64_t v)
{
    const uint64_t r = (v + 31) & ~uint64_t(31);
    return r > 0xFFFFFFE0u ? 0xFFFFFFE0u : uint32_t(r);
}

// Gives 1 for 0 and 1, and 128 for 100. The second loop condition stops at the top bit; without it
// a larger value would shift p to 0 and the loop would never end.
uint32_t NextPow2(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) {
        p <<= 1;
    }
    return p;
}

// Hands out the first free buffer whatever size was asked for. A request that is too large, or
// finds no free buffer, returns null and only records the fatal code, since zlib is still on the
// call stack here.
void* ZlibTake(void*, unsigned items, unsigned size)
{
    if (uint64_t(items) * size > kWorkBufferBytes) {
        g_pendingFatalCode = 4;
        g_pendingFatalSub = 1;
        return Z_NULL;
    }
    for (int i = 0; i < kWorkBuffers; ++i) {
        if (!g_workTaken[i]) {
            g_workTaken[i] = true;
            return g_workBuffers[i];
        }
    }
    g_pendingFatalCode = 4;
    g_pendingFatalSub = 0;
    return Z_NULL;
}

// -1 when the address is none of the buffers.
int WorkBufferIndex(const void* address)
{
    for (int i = 0; i < kWorkBuffers; ++i) {
        if (address == g_workBuffers[i]) {
            return i;
        }
    }
    return -1;
}

// An address that is not the start of a buffer is recorded as 5/1 and a buffer given back twice as
// 5/0; neither changes the taken flags.
void ZlibGive(void*, void* address)
{
    const int i = WorkBufferIndex(address);
    if (i < 0) {
        g_pendingFatalCode = 5;
        g_pendingFatalSub = 1;
    } else if (!g_workTaken[i]) {
        g_pendingFatalCode = 5;
        g_pendingFatalSub = 0;
    } else {
        g_workTaken[i] = false;
    }
}

// Call this only when zlib has returned. The code is cleared before Fatal, so the same failure
// cannot be raised a second time by a later call.
void RaisePendingFatal()
{
    if (g_pendingFatalCode >= 0) {
        const int code = g_pendingFatalCode;
        g_pendingFatalCode = -1;
        Fatal(code, g_pendingFatalSub);
    }
}

// ---- bounded reading ----

class BankReader {
public:
    // The reader does not own the bytes; they must stay alive until the load is over.
    BankReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Left() const { return size_ - pos_; }
    const uint8_t* Here() const { return data_ + pos_; }
    void Skip(size_t n)
    {
        Need(n);
        pos_ += n;
    }
    uint8_t U8()
    {
        Need(1);
        return data_[pos_++];
    }
    uint16_t U16()
    {
        Need(2);
        // Values are put together byte by byte, low byte first, so bytes 34 12 (hex) give 0x1234
        // on any machine and at any alignment.
        const uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32()
    {
        Need(4);
        const uint32_t v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
                           uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    void Bytes(void* out, size_t n)
    {
        Need(n);
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
    }

private:
    void Need(size_t n) const
    {
        // pos_ never exceeds size_, so this subtraction cannot wrap, whereas pos_ + n could for a
        // huge n.
        if (n > size_ - pos_) {
            Fatal(0, 1); // the file is short
        }
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Frame sizes are 16-bit values widened to 32 bits before they get here, so even -32768 has a
// positive counterpart.
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// Interleaved bit spread of a 7-bit coordinate: bit k goes to bit 2k.
uint32_t Spread7(uint32_t v)
{
    uint32_t r = 0;
    for (int k = 0; k < 7; ++k) {
        r |= ((v >> k) & 1u) << (2 * k);
    }
    return r;
}

// Holds the spread of each coordinate from 0 to 127, so that swizzling a pixel takes two lookups.
// The largest entry, for 127, is 0x1555 and fits 16 bits.
struct SpreadTable {
    uint16_t row[kTileSide];
    SpreadTable()
    {
        for (int i = 0; i < kTileSide; ++i) {
            row[i] = uint16_t(Spread7(uint32_t(i)));
        }
    }
};
const SpreadTable kSpread;

// Morton order (row bits even, column bits odd) into rows of 128 pixels.
void SwizzleBytes(const uint8_t* in, uint8_t* out)
{
    for (int y = 0; y < kTileSide; ++y) {
        const uint32_t ry = kSpread.row[y];
        for (int x = 0; x < kTileSide; ++x) {
            // For x = 3 and y = 5 the row part is 17 and the column part is 5 << 1 = 10, so the
            // pixel comes from input byte 27.
            out[y * kTileSide + x] = in[ry | (uint32_t(kSpread.row[x]) << 1)];
        }
    }
}

// Same order as SwizzleBytes, with the Morton number counting two-byte pixels; both bytes of a
// pixel move together and keep their order.
void SwizzleWords(const uint8_t* in, uint8_t* out)
{
    for (int y = 0; y < kTileSide; ++y) {
        const uint32_t ry = kSpread.row[y];
        for (int x = 0; x < kTileSide; ++x) {
            const uint32_t m = ry | (uint32_t(kSpread.row[x]) << 1);
            out[(y * kTileSide + x) * 2] = in[m * 2];
            out[(y * kTileSide + x) * 2 + 1] = in[m * 2 + 1];
        }
    }
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 255 and 16
// becomes 132.
uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }

// Turns a stored pixel into A8R8G8B8. Format 1 looks it up in the palette, format 3 has one alpha
// bit and five bits per colour, and the rest is read as four bits per channel. The factor 17 maps
// 15 to 255, so 0xF80F becomes 0xFF8800FF.
uint32_t ConvertPixel(uint8_t format, uint32_t value, const uint32_t* palette)
{
    switch (format) {
    case 1:
        return palette[value & 0xFF];
    case 3: {
        const uint32_t a = (value & 0x8000) ? 255u : 0u;
        return a << 24 | Widen5((value >> 10) & 31) << 16 | Widen5((value >> 5) & 31) << 8 | Widen5(value & 31);
    }
    default: {
        const uint32_t a = ((value >> 12) & 15) * 17, r = ((value >> 8) & 15) * 17;
        const uint32_t g = ((value >> 4) & 15) * 17, b = (value & 15) * 17;
        return a << 24 | r << 16 | g << 8 | b;
    }
    }
}

// Inflates one tile stream of exactly n bytes into g_tileBuffer.
void InflateTile(BankReader& reader, uint32_t n)
{
    z_stream z{};
    z.zalloc = &ZlibTake;
    z.zfree = &ZlibGive;
    z.next_in = const_cast<Bytef*>(reader.Here());
    z.avail_in = uInt(std::min<size_t>(reader.Left(), 0x7FFFFFFF));
    z.next_out = g_tileBuffer;
    z.avail_out = n;
    if (inflateInit(&z) != Z_OK) {
        RaisePendingFatal();
        Fatal(0, 0);
    }
    int result = Z_OK;
    for (;;) {
        const uInt inBefore = z.avail_in, outBefore = z.avail_out;
        // Once the output is full, the stream may still hold its end mark and checksum. Z_FINISH
        // lets zlib consume them and report the end, without which a tile of exactly n bytes would
        // not be accepted.
        result = inflate(&z, z.avail_out > 0 ? Z_SYNC_FLUSH : Z_FINISH);
        if (result == Z_STREAM_END) {
            break;
        }
        // An error, or no progress at all: the input ran out, or the stream
        // holds more than the tile's n bytes.
        if ((result != Z_OK && result != Z_BUF_ERROR) || (z.avail_in == inBefore && z.avail_out == outBefore)) {
            result = Z_DATA_ERROR;
            break;
        }
    }
    // The reader has not moved since the stream began, so this difference is the compressed
    // length. Skipping it afterwards puts the reader on the next tile's marker.
    const size_t consumed = size_t(z.next_in - reader.Here());
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Comes after inflateEnd, so the work buffers are already back, and before the general check,
    // so that a refused allocation is reported with its own code and not as bad data.
    RaisePendingFatal();
    if (result != Z_STREAM_END || produced != n) {
        Fatal(0, 1);
    }
    reader.Skip(consumed);
}

// Resources taken by the load in progress, released if it fails.
struct LoadGuard {
    SpriteBank* bank = nullptr;
    QVD_Surface* locked = nullptr;
    bool done = false;
    ~LoadGuard()
    {
        if (done || !bank) {
            return;
        }
        // The surface is unlocked first because ReleaseBankSlot frees it. Nothing may escape from
        // here: an exception leaving a destructor while another one is in flight would end the
        // program.
        try {
            if (locked) {
                locked->Unlock();
            }
            ReleaseBankSlot(bank->slotIndex);
        } catch (...) {
            // the failure that brought us here is the one to report
        }
    }
};

// The texture a streamed bank draws from: twice the first animation's width
// by its height, each rounded up to a power of two (at most 65535).
BankTextureEntry* CreateStreamedTexture(const SpriteBank& bank, uint8_t format)
{
    // A first animation of 100 x 60 gives a texture of 256 x 64. The size passed below is 0, so
    // the pool works out the byte count itself.
    const uint32_t pw = NextPow2(bank.animations[0].width), ph = NextPow2(bank.animations[0].height);
    return CreatePoolTexture(uint16_t(std::min<uint32_t>(2 * pw, 0xFFFF)), uint16_t(std::min<uint32_t>(ph, 0xFFFF)),
                             format, 0);
}

// Reads the image header and palette, creates the destination, then decodes tile after tile into
// it. Images are stored in the bank as soon as they exist, so that the guard can release them if a
// later tile fails.
void DecodeBankImages(BankReader& reader, int target, SpriteBank& bank, LoadGuard& guard)
{
    const uint8_t format = reader.U8();
    const uint8_t colours = reader.U8();
    const uint16_t width = reader.U16();
    const uint16_t height = reader.U16();
    reader.U16();
    const uint32_t fill = reader.U32();
    const uint32_t dataSize = reader.U32();
    bank.texture = nullptr;
    bank.surface = nullptr;
    bank.hasTexture = 0;
    if (target != 0 && target != 1) {
        throw Exception();
    }
    if (format != 1 && format != 3 && format != 4) {
        throw Exception();
    }
    if (width == 0 || height == 0 || width > kMaxBankImageSide || height > kMaxBankImageSide) {
        Fatal(0, 2);
    }
    // A partly filled tile counts as a whole one: a width of 300 needs 3 columns.
    const uint32_t tw = (width + kTileSide - 1) / kTileSide;
    const uint32_t th = (height + kTileSide - 1) / kTileSide;
    // The result is not used; the call is made for its exception. A 3 x 3 grid is refused here,
    // while 3 x 1 passes because only the shorter side counts.
    Log2Exact(std::min(tw, th)); // the tile grid must have a power-of-two side
    const uint32_t tileBytes = format == 1 ? 16384 : 32768;

    // palette before anything is created, so that a short file takes nothing
    if (format == 1) {
        // The count is stored in one byte, so 0 stands for a full palette of 256 entries. Unlisted
        // entries stay 0.
        const int count = colours == 0 ? 256 : colours;
        std::memset(bank.palette, 0, sizeof bank.palette);
        for (int i = 0; i < count; ++i) {
            bank.palette[i] = reader.U32();
        }
    }

    QVD_Surface* destination = nullptr;
    // A plain bank with target 0 decodes straight into its texture's own surface and keeps no pool
    // surface. A streamed bank needs its surface in either case, because CopyBankFrame later takes
    // single frames from it.
    if (target == 0 && !bank.streamed) {
        bank.texture = CreatePoolTexture(width, height, format, dataSize);
        destination = bank.texture->surface;
        bank.hasTexture = 1;
    } else {
        bank.surface = CreatePoolSurface(format, colours, width, height, dataSize);
        destination = bank.surface->surface;
        if (target == 0) {
            bank.texture = CreateStreamedTexture(bank, format);
            bank.hasTexture = 1;
        }
    }
    uint8_t* indexPixels = nullptr;
    int32_t indexPitch = 0;
    // BlendBankPalette recolours this bank from its palette indices, which are lost once pixels
    // are converted, so a second image keeps them.
    if (bank.bankId == BankId::level2) {
        bank.indexSurface = QVD_CreateSurface(width, height, QVD_FORMAT_P8, 0);
        bank.blendTexture = QVD_CreateTexture(width, height, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_SYSTEMMEM);
        indexPixels = static_cast<uint8_t*>(bank.indexSurface->pixels);
        indexPitch = bank.indexSurface->pitch;
    }

    destination->Lock(QVD_LOCK_WRITE);
    guard.locked = destination;
    uint8_t* out = static_cast<uint8_t*>(destination->pixels);
    const int32_t pitch = destination->pitch;
    const int dstW = std::min<int>(width, destination->width);
    const int dstH = std::min<int>(height, destination->height);

    // The file holds the tiles row by row, in the order of t. The Morton position is used only to
    // find out whether a tile is present and how many bytes it has.
    for (uint32_t t = 0; t < tw * th; ++t) {
        const uint32_t column = t % tw, row = t / tw;
        const uint64_t offset = uint64_t(MortonIndex(column, row, tw, th)) * tileBytes;
        if (offset >= dataSize) {
            continue; // absent: nothing read, nothing drawn
        }
        // Only the tile at the end of the data can be short. With format 1 and dataSize 20000,
        // position 0 has 16384 bytes, position 1 has 3616, and position 2 onwards is absent.
        const uint32_t n = uint32_t(std::min<uint64_t>(tileBytes, dataSize - offset));
        const uint8_t marker = reader.U8();
        // A uniform tile has no stream after its marker; it is painted with the header's fill
        // value.
        const bool uniform = marker == 0xFF;
        if (!uniform) {
            InflateTile(reader, n);
            // the bytes past the stream's n are zero, not left from the last tile
            std::memset(g_tileBuffer + n, 0, tileBytes - n);
            if (marker == 1) {
                // Marker 1 means each byte is stored as the difference from the one before, modulo
                // 256: 5, 1, 255 decodes to 5, 6, 5. This has to happen before swizzling, while
                // the bytes are still in stream order. In a short tile the zeroed tail repeats the
                // last value.
                for (uint32_t i = 1; i < tileBytes; ++i) {
                    g_tileBuffer[i] = uint8_t(g_tileBuffer[i] + g_tileBuffer[i - 1]);
                }
            }
            if (format == 1) {
                SwizzleBytes(g_tileBuffer, g_tileRows);
            } else {
                SwizzleWords(g_tileBuffer, g_tileRows);
            }
        }
        const int x0 = int(column) * kTileSide, y0 = int(row) * kTileSide;
        // Clips tiles that reach over the image edge: at width 300 the third column starts at 256
        // and draws 44 pixels. A tile wholly outside gives zero or less, and the loops do not run.
        const int cw = std::min(kTileSide, dstW - x0), ch = std::min(kTileSide, dstH - y0);
        const uint32_t fillValue = format == 1 ? (fill & 0xFF) : (fill & 0xFFFF);
        const uint32_t fillPixel = ConvertPixel(format, fillValue, bank.palette);
        for (int y = 0; y < ch; ++y) {
            // The pitch counts bytes and x0 counts pixels, so the row offset is added before the
            // cast and x0 after it.
            uint32_t* line = reinterpret_cast<uint32_t*>(out + size_t(y0 + y) * pitch) + x0;
            uint8_t* indexLine = indexPixels ? indexPixels + size_t(y0 + y) * indexPitch + x0 : nullptr;
            for (int x = 0; x < cw; ++x) {
                uint32_t value;
                if (uniform) {
                    value = fillValue;
                    line[x] = fillPixel;
                } else if (format == 1) {
                    value = g_tileRows[y * kTileSide + x];
                    line[x] = bank.palette[value];
                } else {
                    const int i = (y * kTileSide + x) * 2;
                    value = uint32_t(g_tileRows[i]) | uint32_t(g_tileRows[i + 1]) << 8;
                    line[x] = ConvertPixel(format, value, bank.palette);
                }
                if (indexLine) {
                    indexLine[x] = uint8_t(value);
                }
            }
        }
    }
    destination->Unlock();
    // Cleared straight after the unlock, so that a failure in the copy below does not make the
    // guard unlock a second time.
    guard.locked = nullptr;
    if (target == 0 && !bank.streamed) {
        destination->CopyToTexture(bank.texture->texture);
    }
}

// Wipes the pointers without freeing what they point to, so a slot in use must go through
// ReleaseBankSlot first. The id is set to -1 because 0 is a real bank.
void ClearSlot(SpriteBank& bank)
{
    const uint16_t slot = bank.slotIndex;
    std::memset(static_cast<void*>(&bank), 0, sizeof bank);
    bank.slotIndex = slot;
    bank.bankId = -1;
}

} // namespace

// ---- pools ----

uint16_t* AllocSpanBlock()
{
    for (int i = 0; i < kSpanBlocks; ++i) {
        if (!(g_spanMask & (1u << i))) {
            g_spanMask = uint8_t(g_spanMask | (1u << i));
            return g_spanBlocks[i];
        }
    }
    throw Exception();
}

// Null is accepted, because a bank without span data has no block. Any other address that is not
// the start of a block is an internal fault.
void FreeSpanBlock(uint16_t* block)
{
    if (!block) {
        return;
    }
    for (int i = 0; i < kSpanBlocks; ++i) {
        if (block == g_spanBlocks[i]) {
            g_spanMask = uint8_t(g_spanMask & ~(1u << i));
            return;
        }
    }
    throw Exception();
}

namespace {

// The surface and texture pools hand out their entries in order and take
// back only the newest one.
template <typename Entry, size_t N>
Entry& NextPoolEntry(Entry (&pool)[N], int count)
{
    if (count >= int(N)) {
        throw Exception();
    }
    // The entry is not counted yet. If creating its image fails, the count stays as it was and the
    // next request gets the same entry.
    return pool[count];
}

// Called last, once the entry's images exist, so that the count and the byte total cover only
// complete entries.
template <typename Entry>
Entry* AddPoolEntry(Entry& e, int& count, uint64_t& bytes)
{
    bytes += e.size;
    ++count;
    return &e;
}

template <typename Entry, size_t N>
void RemovePoolEntry(Entry (&pool)[N], int& count, uint64_t& bytes, const Entry* entry)
{
    // With A created before B, freeing A first throws; B has to go first, then A. An empty pool
    // throws too, which also keeps pool[count - 1] inside the array.
    if (count == 0 || entry != &pool[count - 1]) {
        throw Exception();
    }
    --count;
    bytes -= entry->size;
}

} // namespace

// Charges the rounded data size from the file against the budget, not the size of the 32-bit image
// that is created. The budget is checked before the image exists, so a refusal leaves nothing to
// free.
BankSurfaceEntry* CreatePoolSurface(uint8_t format, uint16_t colours, uint16_t width, uint16_t height,
                                    uint32_t dataSize)
{
    BankSurfaceEntry& e = NextPoolEntry(g_surfaces, g_surfaceCount);
    e.size = RoundUp32(dataSize);
    e.colours = (format == 1 && colours == 0) ? 256 : colours;
    e.width = width;
    e.height = height;
    e.format = format;
    e.surface = nullptr;
    if (g_surfaceBytes > kSurfacePoolBudget) {
        throw Exception();
    }
    if (g_surfaceBytes + e.size >= kSurfacePoolBudget) {
        Fatal(21, 0);
    }
    e.surface = QVD_CreateSurface(width, height, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D);
    return AddPoolEntry(e, g_surfaceCount, g_surfaceBytes);
}

void FreePoolSurface(BankSurfaceEntry* entry)
{
    RemovePoolEntry(g_surfaces, g_surfaceCount, g_surfaceBytes, entry);
    QVD_FreeSurface(entry->surface);
    entry->surface = nullptr;
}

BankTextureEntry* CreatePoolTexture(uint16_t width, uint16_t height, uint8_t format, uint32_t size)
{
    BankTextureEntry& e = NextPoolEntry(g_textures, g_textureCount);
    // Without a given size it is worked out from the rounded sides: 100 x 60 in a two-byte format
    // counts 128 * 64 * 2 = 16384 bytes.
    e.size = size != 0 ? RoundUp32(size)
                       : RoundUp32(uint64_t(NextPow2(width)) * NextPow2(height) * (format == 1 ? 1 : 2));
    e.format = format;
    e.texture = QVD_CreateTexture(width, height, QVD_FORMAT_A8R8G8B8, 0);
    try {
        e.surface = QVD_CreateSurface(width, height, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D);
    } catch (...) {
        // The entry is not counted yet, so no later pool cleanup would reach this texture; it has
        // to be freed here.
        QVD_FreeTexture(e.texture);
        e.texture = nullptr;
        throw;
    }
    return AddPoolEntry(e, g_textureCount, g_textureBytes);
}

void FreePoolTexture(BankTextureEntry* entry)
{
    RemovePoolEntry(g_textures, g_textureCount, g_textureBytes, entry);
    QVD_FreeTexture(entry->texture);
    QVD_FreeSurface(entry->surface);
    entry->texture = nullptr;
    entry->surface = nullptr;
}

// For callers outside zlib: a failure is raised at once instead of being left pending.
void* WorkBufferTake(void* opaque, unsigned items, unsigned size)
{
    void* p = ZlibTake(opaque, items, size);
    RaisePendingFatal();
    return p;
}

void WorkBufferGive(void* opaque, void* address)
{
    ZlibGive(opaque, address);
    RaisePendingFatal();
}

int SurfacePoolCount() { return g_surfaceCount; }
int TexturePoolCount() { return g_textureCount; }
uint32_t SurfacePoolBytes() { return uint32_t(g_surfaceBytes); }
int SpanBlocksTaken()
{
    int n = 0;
    for (int i = 0; i < kSpanBlocks; ++i) {
        n += (g_spanMask >> i) & 1;
    }
    return n;
}
int WorkBuffersTaken() { return int(std::count(g_workTaken, g_workTaken + kWorkBuffers, true)); }

// ---- Morton order ----

uint32_t Log2Exact(uint32_t value)
{
    for (uint32_t k = 0; k <= 12; ++k) {
        if (value == (1u << k)) {
            return k;
        }
    }
    throw Exception();
}

// Interleaves the low k bits of both coordinates, with k taken from the shorter side, then numbers
// the square blocks along the longer side. In an 8 x 2 grid k is 1, so x = 5, y = 1 gives 3 from
// the low bits plus 2 << 2, which is 11. For coordinates inside the grid only one of the two high
// parts can be non-zero.
uint32_t MortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const uint32_t k = Log2Exact(std::min(width, height));
    uint32_t index = 0;
    for (uint32_t i = 0; i < k; ++i) {
        index |= ((y >> i) & 1u) << (2 * i);
        index |= ((x >> i) & 1u) << (2 * i + 1);
    }
    index |= (x >> k) << (2 * k);
    index |= (y >> k) << (2 * k);
    return index;
}

// ---- slots ----

void ResetBankSlots()
{
    for (int s = 0; s < kBankSlotCount; ++s) {
        // Set before ClearSlot, which carries the slot number over its wipe.
        SpriteBanks[s].slotIndex = uint16_t(s);
        ClearSlot(SpriteBanks[s]);
    }
    CurrentBank = nullptr;
    g_spanMask = 0;
    g_surfaceCount = 0;
    g_surfaceBytes = 0;
    g_textureCount = 0;
    g_textureBytes = 0;
    std::fill(g_workTaken, g_workTaken + kWorkBuffers, false);
    g_pendingFatalCode = -1;
}

// Empties the pools from the top instead of going slot by slot, so it works whatever order the
// banks were loaded in. The blend images belong to no pool and are freed through their slots
// first. The slots' pool pointers dangle until the reset at the end.
void FreeAllBankResources()
{
    for (int s = kBankSlotCount - 1; s >= 0; --s) {
        SpriteBank& b = SpriteBanks[s];
        if (b.indexSurface) {
            QVD_FreeSurface(b.indexSurface);
        }
        if (b.blendTexture) {
            QVD_FreeTexture(b.blendTexture);
        }
        b.indexSurface = nullptr;
        b.blendTexture = nullptr;
    }
    while (g_textureCount > 0) {
        FreePoolTexture(&g_textures[g_textureCount - 1]);
    }
    while (g_surfaceCount > 0) {
        FreePoolSurface(&g_surfaces[g_surfaceCount - 1]);
    }
    ResetBankSlots();
}

// Parses the tables in file order, then the images. Counts and ranges are checked before they are
// used, and a failure by exception after the guard is armed releases the slot again.
void LoadGraphicsBankFromMemory(int slot, int32_t bankId, int target, const uint8_t* data, size_t size)
{
    if (slot < 0 || slot >= kBankSlotCount) {
        Fatal(21, 0);
    }
    if (target != 0 && target != 1) {
        throw Exception();
    }
    SpriteBank& bank = SpriteBanks[slot];
    ClearSlot(bank);
    bank.bankId = int16_t(bankId);
    LoadGuard guard;
    // Armed only after ClearSlot, so a release at any later point finds either null or something
    // this load has taken.
    guard.bank = &bank;
    BankReader reader(data, size);

    const uint8_t b0 = reader.U8();
    const uint8_t b1 = reader.U8();
    const uint16_t w2 = reader.U16();
    const uint16_t w4 = reader.U16();
    const uint32_t animationCount = b0 & 0x7F;
    // The top bit of b0 is the ninth bit of the frame count: b0 = 0x83 and b1 = 0x10 mean 3
    // animations and 272 frames.
    const uint32_t frameCount = b1 | ((b0 & 0x80u) << 1);
    const uint32_t hitBoxCount = w2 & 0x7FFF;
    const uint32_t spanCount = w4 & 0x7FFF;
    const bool hasPieces = (w4 & 0x8000) != 0;
    if (animationCount > kMaxAnimations || frameCount > kMaxFrames || hitBoxCount > kMaxHitBoxes ||
        spanCount > kSpanBlockWords) {
        Fatal(0, 2);
    }
    bank.streamed = uint8_t(w2 >> 15);
    bank.animationCount = uint8_t(animationCount);
    bank.frameCount = uint16_t(frameCount);
    bank.spanWords = spanCount != 0 ? AllocSpanBlock() : nullptr;

    for (uint32_t f = 0; f < frameCount; ++f) {
        BankFrame& fr = bank.frames[f];
        FrameHitBoxes& fh = bank.frameHitBoxes[f];
        fr.ox = reader.I16();
        fr.oy = reader.I16();
        const uint16_t firstBox = reader.U16();
        const uint16_t boxCount = reader.U16();
        const uint16_t rowIndex = reader.U16();
        const uint16_t columnIndex = reader.U16();
        fr.tx = reader.U16();
        fr.ty = reader.U16();
        fr.w = reader.I16();
        fr.h = reader.I16();
        fr.cx = reader.I16();
        fr.cy = reader.I16();
        fr.cw = reader.I16();
        fr.ch = reader.I16();
        // hit boxes and span tables must lie inside what the file holds
        if (uint32_t(firstBox) + boxCount > hitBoxCount) {
            Fatal(0, 2);
        }
        // A span table takes two words per pixel row, and sizes may be negative, so Abs is used:
        // row index 100 with height -32 needs at least 164 span words. 0xFFFF means that the frame
        // has no table.
        if (rowIndex != 0xFFFF && uint32_t(rowIndex) + 2u * uint32_t(Abs(fr.h)) > spanCount) {
            Fatal(0, 2);
        }
        if (columnIndex != 0xFFFF && uint32_t(columnIndex) + 2u * uint32_t(Abs(fr.w)) > spanCount) {
            Fatal(0, 2);
        }
        fh.count = boxCount;
        // The boxes themselves are read further down; the pointer is already right because the
        // array is part of the slot.
        fh.first = &bank.hitBoxes[firstBox];
        fh.rowSpans = (rowIndex != 0xFFFF && bank.spanWords) ? bank.spanWords + rowIndex : nullptr;
        fh.columnSpans = (columnIndex != 0xFFFF && bank.spanWords) ? bank.spanWords + columnIndex : nullptr;
        // Keeps the frame's place in the file's image, since CopyBankFrame sets fr.tx and fr.ty to
        // 0.
        fh.texX = fr.tx;
        fh.texY = fr.ty;
    }
    for (uint32_t f = 0; f < kMaxFrames; ++f) {
        bank.pieces[f].count = 5;
    }
    if (hasPieces) {
        for (uint32_t f = 0; f < frameCount; ++f) {
            FramePieces& p = bank.pieces[f];
            p.count = reader.U16();
            // The file holds the whole rect array for each frame whatever count says, so all of it
            // must be read to keep the reader in step.
            for (PieceRect& r : p.rect) {
                r.x = reader.I16();
                r.y = reader.I16();
                r.w = reader.I16();
                r.h = reader.I16();
            }
        }
    }
    for (uint32_t i = 0; i < hitBoxCount; ++i) {
        HitBox& h = bank.hitBoxes[i];
        h.x = reader.U16();
        h.y = reader.U16();
        h.w = reader.U16();
        h.h = reader.U16();
    }
    for (uint32_t i = 0; i < spanCount; ++i) {
        bank.spanWords[i] = reader.U16();
    }
    for (uint32_t a = 0; a < animationCount; ++a) {
        Animation& an = bank.animations[a];
        std::memset(an.name, 0, sizeof an.name);
        reader.Bytes(an.name, 11);
        an.firstFrame = reader.U8();
        an.width = reader.U16();
        an.height = reader.U16();
        an.boxX = reader.U16();
        an.boxY = reader.U16();
        an.boxWidth = reader.U16();
        an.boxHeight = reader.U16();
    }
    // a streamed bank's texture is sized by its first animation
    if (bank.streamed && (NextPow2(bank.animations[0].width) > kMaxBankImageSide / 2 ||
                          NextPow2(bank.animations[0].height) > kMaxBankImageSide)) {
        Fatal(0, 2);
    }
    DecodeBankImages(reader, target, bank, guard);
    bank.uploadProgress = 0;
    bank.textureReady = target == 0 ? 1 : 0;
    guard.done = true;
}

// The id picks the file name, so it is checked before the table is indexed; the slot is checked
// later, by the parser. An empty file ends in the reader's fatal 0/1 at the first byte.
void LoadGraphicsBank(int slot, int32_t bankId, int target)
{
    if (bankId < 0 || bankId >= kBankIdCount) {
        Fatal(21, 0);
    }
    const std::string file = std::string(BankNames[bankId]) + ".spb";
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        if (slot >= 0 && slot < kBankSlotCount) {
            SpriteBanks[slot].bankId = int16_t(bankId);
        }
        Fatal(0, 3);
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[32768];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(f);
    LoadGraphicsBankFromMemory(slot, bankId, target, bytes.data(), bytes.size());
}

// Only the first 11 characters are compared, the length stored in the file, so longer names that
// differ after that count as equal. A missing name is fatal, so callers need no null check.
const Animation* FindAnimation(const SpriteBank& bank, const char* name)
{
    for (int a = 0; a < bank.animationCount && a < kMaxAnimations; ++a) {
        if (std::strncmp(name, bank.animations[a].name, 11) == 0) {
            return &bank.animations[a];
        }
    }
    Fatal(19, 0);
}

int SlotOfBank(int32_t bankId)
{
    // Free slots carry the id -1, so without this test a search for -1 would return a free slot as
    // if it were loaded.
    if (bankId < 0) {
        return -1;
    }
    for (int s = 0; s < kBankSlotCount; ++s) {
        if (SpriteBanks[s].bankId == bankId) {
            return s;
        }
    }
    return -1;
}

namespace {

// The slot of a bank that must be loaded (an internal fault if it is not).
int LoadedSlotOfBank(int32_t bankId)
{
    const int s = SlotOfBank(bankId);
    if (s < 0) {
        throw Exception();
    }
    return s;
}

} // namespace

SpriteBank& FindSpriteBank(int32_t bankId)
{
    const int s = SlotOfBank(bankId);
    if (s < 0) {
        Fatal(18, bankId);
    }
    return SpriteBanks[s];
}

// Looks for a free slot from kFirstDynamicSlot up; the slots below it are filled only by calling
// LoadGraphicsBank directly. A bank that is already loaded is fatal 25, and having no free slot is
// fatal 26.
int LoadBankById(int32_t bankId, int target)
{
    if (SlotOfBank(bankId) >= 0) {
        Fatal(25, bankId);
    }
    for (int s = kFirstDynamicSlot; s < kBankSlotCount; ++s) {
        if (SpriteBanks[s].bankId == -1) {
            LoadGraphicsBank(s, bankId, target);
            return s;
        }
    }
    Fatal(26, bankId);
}

// Copes with a half-loaded or empty slot, because each part is freed only if it is there. The
// pools throw unless this bank's texture and surface are the newest, so banks are released in the
// reverse order of loading.
void ReleaseBankSlot(int slot)
{
    if (slot < 0 || slot >= kBankSlotCount) {
        Fatal(21, 0);
    }
    SpriteBank& b = SpriteBanks[slot];
    FreeSpanBlock(b.spanWords);
    b.spanWords = nullptr;
    if (b.texture) {
        FreePoolTexture(b.texture);
        b.texture = nullptr;
    }
    if (b.surface) {
        FreePoolSurface(b.surface);
        b.surface = nullptr;
    }
    // the level-2 blend images go with their bank
    if (b.blendTexture) {
        QVD_FreeTexture(b.blendTexture);
        b.blendTexture = nullptr;
    }
    if (b.indexSurface) {
        QVD_FreeSurface(b.indexSurface);
        b.indexSurface = nullptr;
    }
    // CurrentBank must not keep pointing at a slot that the next load may fill with another bank.
    if (CurrentBank == &b) {
        CurrentBank = nullptr;
    }
    b.hasTexture = 0;
    b.textureReady = 0;
    b.uploadProgress = 0;
    b.bankId = -1;
}

void UnloadBankById(int32_t bankId)
{
    const int s = LoadedSlotOfBank(bankId);
    ReleaseBankSlot(s);
}

// A streamed texture counts as ready at once, because CopyBankFrame fills it frame by frame. Any
// other stays pending until the decoded surface has been copied into it.
void MakeBankTexture(int slot)
{
    SpriteBank& b = SpriteBanks[slot];
    if (b.texture) {
        Fatal(22, b.bankId);
    }
    if (b.streamed) {
        b.texture = CreateStreamedTexture(b, b.surface ? b.surface->format : 6);
        b.textureReady = 1;
    } else {
        if (!b.surface) {
            Fatal(21, 0); // nothing decoded to make a texture from
        }
        b.texture = CreatePoolTexture(b.surface->width, b.surface->height, b.surface->format, b.surface->size);
        b.textureReady = 0;
    }
    b.uploadProgress = 0;
    b.hasTexture = 1;
}

void MakeBankTextureById(int32_t bankId)
{
    const int s = LoadedSlotOfBank(bankId);
    MakeBankTexture(s);
}

// The surface stays in the bank after the copy, so the texture can be freed and made again without
// reading the file.
void CopySurfaceToBankTexture(int slot)
{
    SpriteBank& b = SpriteBanks[slot];
    if (!b.texture || b.textureReady || b.streamed || !b.surface) {
        Fatal(21, 0);
    }
    b.surface->surface->CopyToTexture(b.texture->texture);
    b.textureReady = 1;
}

// Spreads the cost of an upload over several calls: progress is only counted, and the whole image
// is copied when the count reaches the size. A size of 100000 with a budget of 40000 charges
// 40000, 40000 and 20000, and the third call copies. The return value is the part of the budget
// used.
uint32_t StepBankUpload(int slot, uint32_t budget)
{
    SpriteBank& b = SpriteBanks[slot];
    if (!b.texture || b.textureReady || b.streamed || !b.surface) {
        Fatal(21, 0);
    }
    const uint32_t size = b.surface->size;
    if (size == 0) {
        // nothing to pace: an empty image completes at once
        CopySurfaceToBankTexture(slot);
        return 0;
    }
    if (b.uploadProgress >= size) {
        Fatal(21, 0);
    }
    const uint32_t spend = std::min(budget, size - b.uploadProgress);
    b.uploadProgress += spend;
    if (b.uploadProgress >= size) {
        CopySurfaceToBankTexture(slot);
    }
    return spend;
}

bool BankTexturePending(int slot)
{
    const SpriteBank& b = SpriteBanks[slot];
    return b.texture && !b.textureReady;
}

// Finishes every pending texture at once, including those StepBankUpload has only partly counted.
// Streamed textures are marked ready when made, so they are passed over.
void UploadBankTextures()
{
    for (int s = 0; s < kBankSlotCount; ++s) {
        if (BankTexturePending(s)) {
            CopySurfaceToBankTexture(s);
        }
    }
}

// Leaves the bank loaded and its surface in place, so MakeBankTexture can follow. A plain bank
// loaded with target 0 has no surface and must be loaded again instead. The texture must be the
// newest in the pool.
void FreeBankTexture(int32_t bankId)
{
    const int s = LoadedSlotOfBank(bankId);
    SpriteBank& b = SpriteBanks[s];
    if (!b.texture) {
        Fatal(23, bankId);
    }
    FreePoolTexture(b.texture);
    b.texture = nullptr;
    b.hasTexture = 0;
    b.textureReady = 0;
    b.uploadProgress = 0;
}

// Copies one frame of a streamed bank to the top left corner of its texture. A bank without a
// texture is skipped before the frame number is checked.
void CopyBankFrame(int frame, int slot)
{
    SpriteBank& b = SpriteBanks[slot];
    if (!b.streamed) {
        Fatal(21, 0);
    }
    if (!b.texture) {
        return;
    }
    if (frame < 0 || frame >= b.frameCount) {
        Fatal(8, 0);
    }
    if (!b.surface) {
        return;
    }
    const FrameHitBoxes& fh = b.frameHitBoxes[frame];
    BankFrame& fr = b.frames[frame];
    QVD_Surface* source = b.surface->surface;
    QVD_Surface* target = b.texture->surface;
    // CopyRect clips against both images, so a frame outside the image copies only what exists
    const QVGR::Rect rect{fh.texX, fh.texY, Abs(fr.w), Abs(fr.h)};
    source->Lock(QVD_LOCK_READ);
    target->Lock(QVD_LOCK_WRITE);
    source->CopyRect(rect, 0, 0, target);
    target->Unlock();
    source->Unlock();
    // The frame now sits at 0, 0 of the texture. Its place in the source image stays in texX and
    // texY, which is why the copy above reads those and can be repeated.
    fr.tx = 0;
    fr.ty = 0;
    target->CopyToTexture(b.texture->texture);
}

// Does nothing for a bank without blend images. Factor 0 gives the bank's own colours and 256 the
// alternative ones. Each call starts from bank.palette, which is never changed, so repeated blends
// do not add up.
void BlendBankPalette(int32_t factor, int slot)
{
    SpriteBank& b = SpriteBanks[slot];
    if (!b.texture || !b.indexSurface || !b.blendTexture) {
        return;
    }
    factor = std::clamp(factor, 0, 256);
    uint32_t blended[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t own = b.palette[i];
        if (i >= 128) {
            blended[i] = own; // outside the alternative palette: unchanged
            continue;
        }
        const uint32_t target = AltPalette[i];
        // Alpha always comes from the bank's own palette; only the three colour channels are
        // mixed.
        uint32_t out = own & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t o = (own >> shift) & 255, t = (target >> shift) & 255;
            // The weights add up to 256, so the shift by 8 brings the result back into 0..255. Own
            // 100 and target 200 at factor 64 give (19200 + 12800) >> 8 = 125.
            out |= ((o * uint32_t(256 - factor) + t * uint32_t(factor)) >> 8) << shift;
        }
        blended[i] = out;
    }
    QVD_Texture* blend = b.blendTexture;
    blend->Lock(QVD_LOCK_WRITE);
    const uint8_t* index = static_cast<const uint8_t*>(b.indexSurface->pixels);
    const int32_t indexPitch = b.indexSurface->pitch;
    uint8_t* out = static_cast<uint8_t*>(blend->pixels);
    const int w = std::min(blend->width, b.indexSurface->width), h = std::min(blend->height, b.indexSurface->height);
    if (out && index) {
        for (int y = 0; y < h; ++y) {
            uint32_t* line = reinterpret_cast<uint32_t*>(out + size_t(y) * blend->pitch);
            const uint8_t* in = index + size_t(y) * indexPitch;
            for (int x = 0; x < w; ++x) {
                // The index is one byte and the table has 256 entries, so no range check is
                // needed.
                line[x] = blended[in[x]];
            }
        }
    }
    blend->Unlock();
    blend->UpdateTexture(b.texture->texture);
}

// Changes no state: it only stops with fatal 23 when the slot has no texture.
void GiveBackPaletteRange(int slot)
{
    const SpriteBank& b = SpriteBanks[slot];
    if (!b.texture) {
        Fatal(23, b.bankId);
    }
}

void TakePaletteRange(int slot)
{
    const SpriteBank& b = SpriteBanks[slot];
    if (!b.texture) {
        Fatal(22, b.bankId);
    }
}
