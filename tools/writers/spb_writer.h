// Writer of ".spb" sprite banks: header, frames, pieces, hit boxes, span
// words, animations and the tiled image (uniform tiles, zlib tiles with or
// without delta coding, pixels in Morton order). Used by the data kit and by
// the tests' fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zarn_writers {

struct SpbFrame {
    int16_t ox = 0;
    int16_t oy = 0;
    uint16_t firstHitBox = 0;
    uint16_t hitBoxCount = 0;
    uint16_t rowSpans = 0xFFFF;     // word index, 0xFFFF none
    uint16_t columnSpans = 0xFFFF;  // word index, 0xFFFF none
    uint16_t tx = 0;
    uint16_t ty = 0;
    int16_t w = 0;
    int16_t h = 0;
    int16_t cx = 0;
    int16_t cy = 0;
    int16_t cw = 0;
    int16_t ch = 0;
};

struct SpbRect {
    int16_t x = 0;
    int16_t y = 0;
    int16_t w = 0;
    int16_t h = 0;
};

struct SpbPieces {
    uint16_t count = 0;
    SpbRect rect[4];
};

struct SpbHitBox {
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t w = 0;
    uint16_t h = 0;
};

struct SpbAnimation {
    std::string name;  // at most 11 bytes; zero-padded in the file
    uint8_t firstFrame = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t boxX = 0;
    uint16_t boxY = 0;
    uint16_t boxWidth = 0;
    uint16_t boxHeight = 0;
};

// How the tiles are written. Auto: a tile whose pixels all equal the fill
// value is uniform, any other is delta coded.
enum class SpbTileCoding { Auto, Plain, Delta };

struct SpbImage {
    uint8_t format = 4;            // 1 palettised, 3 A1R5G5B5, 4 A4R4G4B4
    uint16_t width = 128;
    uint16_t height = 128;
    std::vector<uint32_t> palette; // format 1: 1..256 ARGB colours
    uint32_t fill = 0;             // value of uniform tiles
    // width x height values in rows: palette indices (format 1) or 16-bit
    // pixels. Empty: every pixel is the fill value.
    std::vector<uint16_t> pixels;
    SpbTileCoding coding = SpbTileCoding::Auto;
    // 0: large enough for every tile (the largest Morton offset + 1 tiles).
    uint32_t dataSize = 0;
};

struct SpbBank {
    bool streamed = false;
    std::vector<SpbFrame> frames;
    std::optional<std::vector<SpbPieces>> pieces;  // one per frame when present
    std::vector<SpbHitBox> hitBoxes;
    std::vector<uint16_t> spanWords;
    std::vector<SpbAnimation> animations;
    SpbImage image;
};

// The file's bytes. Throws std::invalid_argument when the bank breaks the
// format's limits (20 animations, 360 frames, 1800 hit boxes, 16384 span
// words, names of 11 bytes, a pixel count or palette that does not fit).
std::vector<uint8_t> EncodeSpb(const SpbBank& bank);
// Writes the file; throws std::runtime_error when it cannot be written.
void WriteSpb(const std::filesystem::path& file, const SpbBank& bank);

// Index of tile (x, y) in a width x height grid, min(width, height) a power
// of two: bit i of y to bit 2i, bit i of x to bit 2i + 1, the rest above.
uint32_t SpbMortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// Packs 0xAARRGGBB into the 16-bit formats (3: A1R5G5B5, 4: A4R4G4B4).
uint16_t SpbPackA1R5G5B5(uint32_t argb);
uint16_t SpbPackA4R4G4B4(uint32_t argb);

}  // namespace zarn_writers
