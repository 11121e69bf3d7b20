/*
 * Encodes a sprite bank into bytes: a packed header, the frame, piece, hit box, span and animation
 * tables, then the image cut into 128 px tiles. EncodeSpb checks most limits up front, then
 * appends the sections in a fixed order without writing any offsets to them, so their order and
 * sizes are part of the format. Morton order is used twice, for a tile's place in the image data
 * and for the pixels inside a tile. WriteSpb encodes first and only then touches the disk.
 */
#include "spb_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace zarn_writers {
namespace {

constexpr int kTile = 128;

void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(uint8_t(v)); }
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Accepts exact powers of two only; 0 and values such as 3 or 6 throw.
uint32_t Log2(uint32_t v)
{
    for (uint32_t k = 0; k <= 12; ++k) {
        if (v == (1u << k)) {
            return k;
        }
    }
    throw std::invalid_argument("spb: the smaller side of the tile grid must be a power of two up to 4096");
}

// Interleaves 7 bits of each coordinate, y in the even bits and x in the odd ones, covering 0 to
// 16383 once each. For x 3 and y 1 the result is 2 + 8 + 1 = 11.
uint32_t MortonInTile(uint32_t x, uint32_t y)
{
    uint32_t m = 0;
    for (int k = 0; k < 7; ++k) {
        m |= ((y >> k) & 1u) << (2 * k);
        m |= ((x >> k) & 1u) << (2 * k + 1);
    }
    return m;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw)
{
    // compressBound gives the worst-case size, so the buffer suffices. compress2 then overwrites
    // size with the real length, to which the vector is cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("spb: zlib compression failed");
    }
    out.resize(size);
    return out;
}

} // namespace

uint32_t SpbMortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    const uint32_t k = Log2(std::min(width, height));
    uint32_t index = 0;
    for (uint32_t i = 0; i < k; ++i) {
        index |= ((y >> i) & 1u) << (2 * i);
        index |= ((x >> i) & 1u) << (2 * i + 1);
    }
    // Only the longer side can have bits left above k, so the two shifted parts never collide. In
    // an 8 x 2 grid, tile (5, 1) has k = 1: the low bits give 3, and 5 >> 1 = 2 adds 8, making 11.
    return index | (x >> k) << (2 * k) | (y >> k) << (2 * k);
}

// Keeps the top bits of each channel without rounding, so alpha counts as set from 128 up.
// 0xFF8040C0 becomes 0xC118.
uint16_t SpbPackA1R5G5B5(uint32_t c)
{
    return uint16_t(((c >> 31) & 1) << 15 | ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
}

// Keeps the upper half of each channel byte: 0xFF8040C0 becomes 0xF84C.
uint16_t SpbPackA4R4G4B4(uint32_t c)
{
    return uint16_t(((c >> 28) & 15) << 12 | ((c >> 20) & 15) << 8 | ((c >> 12) & 15) << 4 | ((c >> 4) & 15));
}

std::vector<uint8_t> EncodeSpb(const SpbBank& bank)
{
    const size_t frames = bank.frames.size();
    // These limits also protect the header packing below, where the counts share their fields with
    // flag bits.
    if (bank.animations.size() > 20 || frames > 360 || bank.hitBoxes.size() > 1800 ||
        bank.spanWords.size() > 16384) {
        throw std::invalid_argument("spb: more animations, frames, hit boxes or span words than a bank holds");
    }
    if (bank.pieces && bank.pieces->size() != frames) {
        throw std::invalid_argument("spb: piece records must come one per frame");
    }
    const SpbImage& img = bank.image;
    if (img.format != 1 && img.format != 3 && img.format != 4) {
        throw std::invalid_argument("spb: pixel format must be 1, 3 or 4");
    }
    if (img.width == 0 || img.height == 0) {
        throw std::invalid_argument("spb: the image needs a width and a height");
    }
    if (!img.pixels.empty() && img.pixels.size() != size_t(img.width) * img.height) {
        throw std::invalid_argument("spb: pixel count differs from width x height");
    }
    if (img.format == 1 && (img.palette.empty() || img.palette.size() > 256)) {
        throw std::invalid_argument("spb: a palettised image needs 1 to 256 colours");
    }

    std::vector<uint8_t> out;
    // The frame count needs 9 bits, so its top bit travels in bit 7 of the animation count. With
    // 300 frames that bit is set and the next byte holds 44.
    Put8(out, uint32_t(bank.animations.size()) | ((frames >> 8) & 1) << 7);
    Put8(out, uint32_t(frames & 0xFF));
    // Bit 15 is free for the flag because the count stays at or below 1800; the span word count
    // below leaves it free too.
    Put16(out, uint32_t(bank.hitBoxes.size()) | (bank.streamed ? 0x8000u : 0u));
    Put16(out, uint32_t(bank.spanWords.size()) | (bank.pieces ? 0x8000u : 0u));
    for (const SpbFrame& f : bank.frames) {
        Put16(out, uint16_t(f.ox));
        Put16(out, uint16_t(f.oy));
        Put16(out, f.firstHitBox);
        Put16(out, f.hitBoxCount);
        Put16(out, f.rowSpans);
        Put16(out, f.columnSpans);
        Put16(out, f.tx);
        Put16(out, f.ty);
        Put16(out, uint16_t(f.w));
        Put16(out, uint16_t(f.h));
        Put16(out, uint16_t(f.cx));
        Put16(out, uint16_t(f.cy));
        Put16(out, uint16_t(f.cw));
        Put16(out, uint16_t(f.ch));
    }
    if (bank.pieces) {
        for (const SpbPieces& p : *bank.pieces) {
            Put16(out, p.count);
            // Writes all four rectangles whatever count says, so each piece record is 34 bytes.
            for (const SpbRect& r : p.rect) {
                Put16(out, uint16_t(r.x));
                Put16(out, uint16_t(r.y));
                Put16(out, uint16_t(r.w));
                Put16(out, uint16_t(r.h));
            }
        }
    }
    for (const SpbHitBox& h : bank.hitBoxes) {
        Put16(out, h.x);
        Put16(out, h.y);
        Put16(out, h.w);
        Put16(out, h.h);
    }
    for (uint16_t w : bank.spanWords) {
        Put16(out, w);
    }
    for (const SpbAnimation& a : bank.animations) {
        if (a.name.size() > 11) {
            throw std::invalid_argument("spb: animation names hold at most 11 bytes");
        }
        // Starts zeroed so that shorter names are padded; a name of 11 bytes has no terminator.
        char name[11] = {};
        std::memcpy(name, a.name.data(), a.name.size());
        out.insert(out.end(), name, name + 11);
        Put8(out, a.firstFrame);
        Put16(out, a.width);
        Put16(out, a.height);
        Put16(out, a.boxX);
        Put16(out, a.boxY);
        Put16(out, a.boxWidth);
        Put16(out, a.boxHeight);
    }

    // Rounds up, so a width of 300 px needs 3 tiles.
    const uint32_t tw = (img.width + kTile - 1) / kTile, th = (img.height + kTile - 1) / kTile;
    const uint32_t bpp = img.format == 1 ? 1 : 2;
    const uint32_t tileBytes = kTile * kTile * bpp;
    // Morton indexes can leave gaps, so the data size follows the largest index and not the tile
    // count. A 5 x 4 grid has 20 tiles, but its last index is 21, which takes 22 slots.
    uint32_t maxIndex = 0;
    for (uint32_t r = 0; r < th; ++r) {
        for (uint32_t c = 0; c < tw; ++c) {
            maxIndex = std::max(maxIndex, SpbMortonIndex(c, r, tw, th));
        }
    }
    const uint32_t dataSize = img.dataSize != 0 ? img.dataSize : (maxIndex + 1) * tileBytes;

    Put8(out, img.format);
    // Only the low byte is stored, so a full palette of 256 colours is written as 0.
    Put8(out, img.format == 1 ? uint32_t(img.palette.size() & 0xFF) : 0u);
    Put16(out, img.width);
    Put16(out, img.height);
    Put16(out, 0);
    Put32(out, img.fill);
    Put32(out, dataSize);
    if (img.format == 1) {
        for (uint32_t c : img.palette) {
            Put32(out, c);
        }
    }
    // Cut to the pixel's width so that it can be compared with pixel values; the header above
    // keeps the full fill.
    const uint32_t fillValue = img.format == 1 ? (img.fill & 0xFF) : (img.fill & 0xFFFF);
    std::vector<uint8_t> raw(tileBytes);
    // Tiles are emitted row by row. The Morton index decides only which part of the image data a
    // tile covers, and a tile starting at or beyond dataSize writes nothing, not even a marker.
    for (uint32_t t = 0; t < tw * th; ++t) {
        const uint32_t c = t % tw, r = t / tw;
        const uint64_t offset = uint64_t(SpbMortonIndex(c, r, tw, th)) * tileBytes;
        if (offset >= dataSize) {
            continue;
        }
        // An explicit dataSize may end inside a tile. With 16384-byte tiles and a size of 20000,
        // the tile at index 1 keeps 3616 bytes.
        const uint32_t n = uint32_t(std::min<uint64_t>(tileBytes, dataSize - offset));
        bool uniform = true;
        std::fill(raw.begin(), raw.end(), 0);
        for (uint32_t y = 0; y < uint32_t(kTile); ++y) {
            for (uint32_t x = 0; x < uint32_t(kTile); ++x) {
                const uint32_t px = c * kTile + x, py = r * kTile + y;
                uint32_t v = fillValue;
                if (px < img.width && py < img.height) {
                    if (!img.pixels.empty()) {
                        v = img.pixels[size_t(py) * img.width + px];
                    }
                } else {
                    // Padding beyond the image's edge is zero and is left out of the uniform test,
                    // so an edge tile can still count as uniform.
                    v = 0;
                }
                if (px < img.width && py < img.height && v != fillValue) {
                    uniform = false;
                }
                const uint32_t m = MortonInTile(x, y);
                if (bpp == 1) {
                    raw[m] = uint8_t(v);
                } else {
                    raw[m * 2] = uint8_t(v);
                    raw[m * 2 + 1] = uint8_t(v >> 8);
                }
            }
        }
        // A uniform tile is the single byte 0xFF with no data after it. Plain and Delta skip this
        // shortcut and write a stream for every tile within dataSize.
        if (img.coding == SpbTileCoding::Auto && uniform) {
            Put8(out, 0xFF);
            continue;
        }
        const bool delta = img.coding != SpbTileCoding::Plain;
        std::vector<uint8_t> stream(raw.begin(), raw.begin() + n);
        if (delta) {
            // Runs backwards so that stream[i - 1] still holds its original value when subtracted.
            // Differences wrap modulo 256: 5, 7, 4 becomes 5, 2, 253.
            for (uint32_t i = n; i-- > 1;) {
                stream[i] = uint8_t(stream[i] - stream[i - 1]);
            }
        }
        // The coding byte comes before the zlib stream. No compressed length is stored, so a
        // reader finds the next tile where the stream ends.
        Put8(out, delta ? 1 : 0);
        const std::vector<uint8_t> z = Compress(stream);
        out.insert(out.end(), z.begin(), z.end());
    }
    return out;
}

void WriteSpb(const std::filesystem::path& file, const SpbBank& bank)
{
    // Encoding comes before fopen, so a bank that is rejected leaves an existing file untouched.
    const std::vector<uint8_t> bytes = EncodeSpb(bank);
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) {
        throw std::runtime_error("spb: cannot write " + file.string());
    }
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closes even after a short write, and counts a failed close as an error because buffered
    // bytes may be flushed only then.
    const bool closed = std::fclose(f) == 0;
    if (written != bytes.size() || !closed) {
        throw std::runtime_error("spb: cannot write " + file.string());
    }
}

}  // namespace zarn_writers
