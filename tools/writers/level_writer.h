// Builds ".lvl" level files: a "ZQVK" container holding "HEAD" (the level
// length), eight "LAYR" blocks of 6-byte layer records and "COLD", the
// collision map of rows y 0..479 for each 128 px column block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn_writers {

struct LayerRecordSpec {
    uint8_t frame = 0;
    int16_t x = 0;
    int16_t y = 0;
};

struct LevelFileSpec {
    uint16_t length = 768; // px
    // Chunks in file order (level 3 reads them into layers 0, 2, 4, 6, 1, 3, 5, 7).
    std::array<std::vector<LayerRecordSpec>, 8> layers;
    // (length >> 7) blocks of 120 words, rows y 0..479; sized by Resize().
    std::vector<uint32_t> cold;

    explicit LevelFileSpec(uint16_t len = 768) : length(len) { ResizeCold(); }
    void ResizeCold() { cold.assign(size_t(length >> 7) * 120, 0); }
    // Marks the cells of a rectangle (px, y 0..479) solid; clipped to the map.
    void SetSolid(int32_t x, int32_t y, int32_t w, int32_t h);
};

// The file's bytes; layers are written sorted by x (the game uses the file
// order of layers it does not generate).
std::vector<uint8_t> BuildLevelFile(const LevelFileSpec& spec);
bool WriteLevelFile(const std::string& path, const LevelFileSpec& spec);

// Offsets of the blocks in a built file, for tests that damage them.
struct LevelFileLayout {
    size_t head;                 // "HEAD" header
    std::array<size_t, 8> layr;  // each "LAYR" header
    size_t cold;                 // "COLD" header
    size_t end;
};
LevelFileLayout LayoutOf(const LevelFileSpec& spec);

} // namespace zarn_writers
