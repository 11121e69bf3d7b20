/*
 * Turns a chunked level file into a Level and keeps track of which background records are on
 * screen. Layer records of all eight layers sit in one shared pool, and a layer knows its part by
 * start index and count. After loading, LayerWindowReset builds a layer's window for a scroll
 * position, LayerWindowAdvance keeps it current as the scroll grows, and the draw functions read
 * only the window copies. Both window functions rely on records sorted by x.
 */
#include "level/level.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Exception.h"
#include "IFFParser.h"
#include "fatal.h"
#include "level/colmap.h"
#include "draw/sprite_draw.h"
#include "level/level_bank_frames.h"
#include "levelrun/level_tweak.h"
#include "math/fixed.h"

Level ActiveLevel;

namespace {

// Closes the file when its owner goes out of scope, so a parse exception thrown half way through a
// level does not leak the handle.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

[[noreturn]] void FailLevel(const std::string& file, const char* fault)
{
    const std::string message = "Level file \"" + file + "\": " + fault;
    throw ParseException(message.c_str());
}

// Reads a chunk header whose id must be `id`; the body must lie within the file.
IFFChunkHeader MatchChunk(IFFParser& parser, const char* id)
{
    // Taken before the header is read, so the message gives the offset where the chunk starts.
    const uint32_t at = parser.position;
    const IFFChunkHeader h = parser.ReadChunkHeader();
    if (std::memcmp(h.id, id, 4) != 0) {
        char message[160];
        std::snprintf(message, sizeof message, "IFFParser::MatchBlockStart(): Failed (file \"%s\", offset %u)",
                      parser.fileName.Text(), static_cast<unsigned>(at));
        throw ParseException(message);
    }
    return h;
}

// Takes n records from the pool; more than 1024 in all throws.
uint16_t TakePoolBlock(Level& level, uint32_t n, const std::string& file)
{
    // The sum is formed in 32 bits so it cannot wrap, and the cursor moves only after the test.
    // With 1000 records taken, 24 more still fit and 25 throw.
    if (uint32_t(level.poolCursor) + n > uint32_t(kLayerPoolSize)) {
        const std::string message = "Level file \"" + file + "\": more than 1024 layer records";
        throw Exception(message.c_str());
    }
    const uint16_t start = level.poolCursor;
    level.poolCursor = static_cast<uint16_t>(level.poolCursor + n);
    return start;
}

// Points the layer at its pool block and empties its window, so nothing is drawn until a window
// function runs. The bank and colourB are left as they were.
void InitLayer(LevelLayer& layer, uint16_t start, uint16_t count)
{
    layer.records = start;
    layer.cursor = start;
    layer.count = count;
    layer.cursorIndex = 0;
    layer.windowCount = 0;
    layer.colourA = 0xFFFFFFFFu;
    layer.scrollFactor = 512;
}

void LevelReadLayer(IFFParser& parser, Level& level, LevelLayer& layer, const std::string& file)
{
    const IFFChunkHeader h = MatchChunk(parser, "LAYR");
    uint8_t countBytes[4];
    parser.ReadNextBytes(4, countBytes);
    const uint32_t count = (countBytes[0] | (countBytes[1] << 8)); // only the low 16 bits count
    // The block is the 4 count bytes plus 6 bytes per record, so 10 records need a size of exactly
    // 64.
    if (h.size != 4 + 6 * count) {
        FailLevel(file, "LAYR block length does not match its record count");
    }
    // The 4 count bytes have already been consumed, hence the + 4. Testing here keeps a short file
    // from taking pool records first.
    if (h.size > parser.BytesLeft() + 4) {
        FailLevel(file, "LAYR block runs past the end of the file");
    }
    const uint16_t start = TakePoolBlock(level, count, file);
    // The extra byte keeps the buffer non-empty for a layer with no records.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[count * 6 + 1]);
    parser.ReadNextBytes(count * 6, raw.get());
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = raw.get() + 6 * i;
        LayerRecord& rec = level.pool[start + i];
        rec.frame = r[0];
        rec.unread = r[1];
        // Built byte by byte, so the result does not depend on the host's byte order. The cast
        // restores the sign: bytes FE FF give -2.
        rec.x = static_cast<int16_t>(r[2] | (r[3] << 8));
        rec.y = static_cast<int16_t>(r[4] | (r[5] << 8));
    }
    InitLayer(layer, start, static_cast<uint16_t>(count));
}

// Writes the next record of a block already taken from the pool and counts n up. There is no bound
// test here, so the caller must keep n within its block and the coordinates within 16 bits.
void Append(Level& level, uint16_t start, uint16_t& n, uint8_t frame, int64_t x, int64_t y)
{
    LayerRecord& r = level.pool[start + n++];
    r.frame = frame;
    r.unread = 0;
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(y);
}

// Level 1's layer 1 is generated from the scroll tuning.
void GenerateLevel1Layer(Level& level, const std::string& file)
{
    // The 100 records are an upper bound: 2 + 40 * 2 + 4 + 5 = 91 are written below. The file's
    // own layer 1 records stay in the pool, but the layer no longer points to them.
    const uint16_t start = TakePoolBlock(level, 100, file);
    const int64_t speed = LevelTweak.scroll_speed[0];
    const int64_t perFrame = ((int64_t(LevelTweak.bg_speed2[0]) * speed) >> 9) + LevelTweak.bg_speed2_self[0];
    // Shifts the whole layer to match the tuned speeds. Speed 512, bg_speed2 256 and
    // bg_speed2_self 0 give perFrame 256 and a quotient of 3522, so b is 256 * 3522 >> 9 = 1761.
    const int64_t b = (perFrame * SafeDiv64(1803264, speed)) >> 9;
    uint16_t n = 0;
    Append(level, start, n, 4, b + 437, 127);
    Append(level, start, n, 5, b + 437, 262);
    for (int k = 0; k <= 41; ++k) {
        // These two columns would start at b + 1520 and b + 1840; frames 9 to 12 are placed in
        // that gap after the loop.
        if (k == 3 || k == 4) {
            continue;
        }
        Append(level, start, n, static_cast<uint8_t>(2 + (k & 1)), b + 560 + 320 * k, 0);
        Append(level, start, n, static_cast<uint8_t>(k & 1), b + 560 + 320 * k, 262);
    }
    Append(level, start, n, 9, b + 1520, 0);
    Append(level, start, n, 10, b + 1520, 262);
    Append(level, start, n, 11, b + 1937, 0);
    Append(level, start, n, 12, b + 1937, 262);
    const int dx[5] = {11921, 12080, 12128, 12176, 12224};
    const uint8_t fr[5] = {6, 7, 8, 7, 8};
    for (int i = 0; i < 5; ++i) {
        Append(level, start, n, fr[i], b + dx[i], 184);
    }
    LevelLayer& layer = level.layers[1];
    InitLayer(layer, start, n);
    // The special pieces were appended after the columns although they lie between them, so the
    // records must be sorted before a window is built.
    LayerSortByX(level, layer);
}

struct Level3Piece {
    uint8_t frame;
    int16_t dx;
    int16_t dy;
};
// Replaces one source frame by one or two pieces, placed relative to the source record. Frame 7 at
// (1000, 50) gives frame 41 at (997, 51) and frame 32 at (1295, 176).
struct Level3Rule {
    uint8_t source;
    Level3Piece first;
    Level3Piece second; // frame 0xFF: none
};
constexpr Level3Piece kNone{0xFF, 0, 0};
constexpr Level3Rule kLevel3Rules[] = {
    {4, {29, 0, 1}, kNone},      {5, {28, 0, 1}, kNone},       {6, {33, 0, 0}, kNone},
    {7, {41, -3, 1}, {32, 295, 126}}, {8, {30, 0, 1}, kNone},  {9, {31, 0, 126}, {42, 295, 1}},
    {10, {24, 0, -2}, {24, 173, -2}}, {11, {23, 0, 1}, {23, 173, 1}}, {12, {25, 2, 1}, {25, 93, 1}},
    {13, {26, 2, 0}, {26, 93, 0}},    {16, {15, 0, 2}, {40, 186, 2}}, {17, {43, -3, 0}, {34, 290, 0}},
    {18, {27, 0, 1}, kNone},     {19, {26, 0, 0}, {26, 93, 0}}, {20, {25, 0, 1}, {25, 93, 1}},
    {35, {37, 0, 1}, kNone},     {36, {38, 0, -6}, kNone},
};

// Level 3's even layers are generated from the odd ones.
void GenerateLevel3Layers(Level& level, const std::string& file)
{
    // Each generated layer takes a fixed 112 records, 448 for the four, whatever it uses. Pieces
    // beyond 112 are dropped, and source frames without a rule add nothing.
    constexpr uint16_t kBlock = 112;
    for (int L = 1; L < kLayerCount; L += 2) {
        const LevelLayer& src = level.layers[L];
        const uint16_t start = TakePoolBlock(level, kBlock, file);
        uint16_t n = 0;
        for (uint16_t i = 0; i < src.count; ++i) {
            const LayerRecord r = level.pool[src.records + i];
            for (const Level3Rule& rule : kLevel3Rules) {
                if (rule.source != r.frame) {
                    continue;
                }
                for (const Level3Piece& p : {rule.first, rule.second}) {
                    if (p.frame != 0xFF && n < kBlock) {
                        Append(level, start, n, p.frame, int64_t(r.x) + p.dx, int64_t(r.y) + p.dy);
                    }
                }
            }
        }
        LevelLayer& dst = level.layers[L - 1];
        InitLayer(dst, start, n);
        // Piece offsets run up to 295 px, so a second piece can land behind the first piece of the
        // next source record.
        LayerSortByX(level, dst);
    }
}

// Mirrored frames have a negative width; the window tests need the extent in px. A frame the bank
// lacks counts as 0 wide.
int32_t AbsFrameWidth(const LevelLayer& layer, uint8_t frame)
{
    const int32_t w = BankFrameWidth(layer.bank, frame);
    return w < 0 ? -w : w;
}

// Left screen edge in the layer's own coordinates: factor 256 at scroll 1000 gives 500. The 64-bit
// product avoids overflow.
int32_t LayerScroll(const LevelLayer& layer, int32_t scrollX)
{
    return static_cast<int32_t>((int64_t(layer.scrollFactor) * scrollX) >> 9);
}

void DrawLayersOf(Level& level, int plane, int32_t offset, int bank, uint8_t layerMask, bool selectBank, bool pieces)
{
    if (bank < 0) {
        bank = 5;
    }
    // Leaves before any bank or depth state is touched when the texture is not ready.
    if (!BankTextureReady(bank)) {
        return;
    }
    if (selectBank) {
        if (pieces) {
            UseBankOpaqueChecked(&SpriteBanks[bank]);
        } else {
            UseBankOpaque(&SpriteBanks[bank]);
        }
    }
    const int frames = BankFrameCount(bank);
    for (int i = 0; i < kLayerCount; ++i) {
        if ((layerMask & (1u << i)) == 0) {
            continue;
        }
        const LevelLayer& layer = level.layers[i];
        // Gives each layer its own depth band of 4096: plane 0, offset 0, layer 2 starts at 12288.
        // The step of 3 per window slot adds at most 96, so a layer stays inside its band.
        QVD_SetZ((plane + 1) * 4096 + offset + 4096 * i);
        // Keeps the fraction until the subtraction is done. Record x 100, factor 256 and fine
        // scroll 10250 give (51200 - 5125) >> 9 = 89, where whole pixels would give 90.
        const int64_t scrolled = (int64_t(layer.scrollFactor) * level.scrollXFine) >> 9;
        for (int k = 0; k < layer.windowCount; ++k) {
            const LayerRecord& r = layer.window[k];
            if (r.frame < frames) {
                const int32_t sx = static_cast<int32_t>((int64_t(r.x) * 512 - scrolled) >> 9);
                const int32_t sy = r.y - level.cameraY;
                if (pieces) {
                    DrawLayerFramePieces(r.frame, sx, sy, layer.colourA, layer.colourB);
                } else {
                    DrawLayerFrame(r.frame, sx, sy, layer.colourA, layer.colourB);
                }
            }
            QVD_SetZ(QVD_GetZ() + 3);
        }
    }
    // Cleared only when this call selected the bank; otherwise the caller's selection stands.
    if (selectBank) {
        CurrentBank = nullptr;
    }
}

} // namespace

// Fills the level's data but does not position it: LevelResetTo and then LevelPreSpawn must follow
// before the first scroll step. The index is stored before the enemy list is read because that
// reader gets no index of its own.
void LevelLoad(Level& level, int index)
{
    for (LevelLayer& layer : level.layers) {
        layer.bank = 5;
    }
    level.levelIndex = static_cast<uint8_t>(index);
    char name[32];
    std::snprintf(name, sizeof name, "level%d", index + 1);
    LevelReadFile(level, name, index);
    LevelReadEnemyList(level, name);
    level.levelIndex = static_cast<uint8_t>(index);
}

void LevelReadFile(Level& level, const char* name, int index)
{
    const std::string file = std::string(name) + ".lvl";
    std::unique_ptr<FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) {
        Fatal(29, index);
    }
    LevelReadStream(level, f.get(), file.c_str(), index);
}

// Reads the chunks in fixed order: ZQVK, HEAD, eight LAYR, COLD. Restarting the pool cursor lets
// the same Level be loaded again. An exception part way leaves the level partly overwritten.
void LevelReadStream(Level& level, FILE* stream, const char* fileName, int index)
{
    level.poolCursor = 0;
    const std::string file = fileName;
    IFFParser parser;
    parser.Open(stream, fileName);

    MatchChunk(parser, "ZQVK");
    const IFFChunkHeader head = MatchChunk(parser, "HEAD");
    if (head.size != 8) {
        FailLevel(file, "HEAD block length is not 8");
    }
    uint8_t headBytes[8];
    parser.ReadNextBytes(8, headBytes);
    const uint16_t length = static_cast<uint16_t>(headBytes[0] | (headBytes[1] << 8));
    if (length < kScreenW) {
        FailLevel(file, "level length below 640");
    }
    // 32895 >> 7 is 256 and passes; 32896 >> 7 is 257 and would write past the map.
    if ((length >> 7) > kColMapBlocks) {
        FailLevel(file, "level length beyond the collision map (32895)");
    }
    level.length = length;
    level.scrollEnd = int32_t(length) - kScreenW;
    level.scrollDelta = 0;

    static constexpr int kLevel3Order[kLayerCount] = {0, 2, 4, 6, 1, 3, 5, 7};
    for (int i = 0; i < kLayerCount; ++i) {
        // Level 3 stores its even layers first, so its fifth LAYR block fills layer 1.
        const int target = index == 2 ? kLevel3Order[i] : i;
        LevelReadLayer(parser, level, level.layers[target], file);
    }
    // Must follow the loop: level 3 copies from the odd layers just read, and level 1 replaces a
    // layer the loop fills.
    if (index == 0) {
        GenerateLevel1Layer(level, file);
    } else if (index == 2) {
        GenerateLevel3Layers(level, file);
    }

    const IFFChunkHeader cold = MatchChunk(parser, "COLD");
    const uint32_t blocks = length >> 7;
    // Only whole 128 px blocks are stored, 480 bytes each. Length 1300 needs 10 blocks, 4800
    // bytes; the last 20 px keep the zeros set below.
    if (cold.size != blocks * kColMapFileRows * 4) {
        FailLevel(file, "COLD block length does not match the level length");
    }
    std::memset(level.colMap, 0, sizeof level.colMap);
    std::memset(level.stepColMap, 0, sizeof level.stepColMap);
    uint8_t raw[kColMapFileRows * 4];
    for (uint32_t c = 0; c < blocks; ++c) {
        parser.ReadNextBytes(sizeof raw, raw);
        // All 256 rows of a column block lie next to each other, so the block index is scaled by
        // the row count.
        uint32_t* block = level.colMap + c * kColMapRows;
        for (int r = 0; r < kColMapFileRows; ++r) {
            const uint8_t* w = raw + 4 * r;
            block[kColMapFileRow + r] = uint32_t(w[0]) | (uint32_t(w[1]) << 8) | (uint32_t(w[2]) << 16) | (uint32_t(w[3]) << 24);
        }
        // Rows above the stored area repeat its top row and rows below repeat its bottom row, so
        // collision continues unchanged past y 0 and 479.
        for (int r = 0; r < kColMapFileRow; ++r) {
            block[r] = block[kColMapFileRow];
        }
        for (int r = kColMapFileRow + kColMapFileRows; r < kColMapRows; ++r) {
            block[r] = block[kColMapFileRow + kColMapFileRows - 1];
        }
    }
    // Done before the copy is taken, so the change survives a restart, which restores the map from
    // that copy.
    if (index == 5) {
        ColMapClearRect(level, 7155, 438, 155, 50);
    }
    std::memcpy(level.pristineColMap, level.colMap, sizeof level.colMap);
}

// Stable, so records with equal x keep their order and with it their relative depth. Window and
// cursor are not refreshed, so sort before building the window.
void LayerSortByX(Level& level, LevelLayer& layer)
{
    LayerRecord* first = level.pool + layer.records;
    std::stable_sort(first, first + layer.count, [](const LayerRecord& a, const LayerRecord& b) { return a.x < b.x; });
}

// Rebuilds the window from the first record, so it works for any scroll position, also a smaller
// one. With L = 500, a 100 px wide record at x 400 is left out, one at 401 is taken, and one at
// 1140 ends the scan.
void LayerWindowReset(LevelLayer& layer, const Level& level, int32_t scrollX)
{
    const int32_t L = LayerScroll(layer, scrollX);
    layer.cursor = layer.records;
    layer.cursorIndex = 0;
    layer.windowCount = 0;
    while (layer.cursorIndex < layer.count) {
        const LayerRecord& r = level.pool[layer.cursor];
        if (int64_t(r.x) - L >= kScreenW) {
            break;
        }
        // A record that finds all 32 slots taken is passed over for good, since the cursor moves
        // on regardless.
        if (int64_t(r.x) + AbsFrameWidth(layer, r.frame) > L && layer.windowCount < kLayerWindowSize) {
            layer.window[layer.windowCount++] = r;
        }
        ++layer.cursor;
        ++layer.cursorIndex;
    }
}

// Works forward only: the cursor never moves back, so a smaller scroll needs LayerWindowReset.
// Records that have left are removed first, which frees slots for the new ones.
void LayerWindowAdvance(LevelLayer& layer, const Level& level, int32_t scrollX)
{
    const int32_t L = LayerScroll(layer, scrollX);
    for (int i = 0; i < layer.windowCount;) {
        const LayerRecord& r = layer.window[i];
        if (int64_t(r.x) + AbsFrameWidth(layer, r.frame) <= L) {
            // The index stays, because the next record has moved into this slot.
            LayerWindowRemove(layer, i);
        } else {
            ++i;
        }
    }
    while (layer.cursorIndex < layer.count) {
        const LayerRecord& r = level.pool[layer.cursor];
        if (int64_t(r.x) - L >= kScreenW) {
            break;
        }
        if (layer.windowCount < kLayerWindowSize) {
            layer.window[layer.windowCount++] = r;
        }
        ++layer.cursor;
        ++layer.cursorIndex;
    }
}

// Closes the gap by shifting instead of swapping in the last record, so the window keeps its order
// and the draw loop its depth order.
void LayerWindowRemove(LevelLayer& layer, int i)
{
    if (layer.windowCount == 0 || i < 0 || i >= layer.windowCount) {
        Fatal(21, 0);
    }
    for (int k = i; k + 1 < layer.windowCount; ++k) {
        layer.window[k] = layer.window[k + 1];
    }
    --layer.windowCount;
}

void LevelDrawLayers(int plane, int32_t offset, int bank, uint8_t layerMask, bool selectBank)
{
    DrawLayersOf(ActiveLevel, plane, offset, bank, layerMask, selectBank, false);
}

void LevelDrawLayerPieces(Level& level, int plane, int32_t offset, int bank, uint8_t layerMask, bool selectBank)
{
    DrawLayersOf(level, plane, offset, bank, layerMask, selectBank, true);
}
