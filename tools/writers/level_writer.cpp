/*
 * Builds a level file as nested chunks, each with a four-character id and a payload size. LayoutOf
 * computes where every chunk starts, and BuildLevelFile takes the container size from it, so both
 * must change together. SetSolid fills the collision bits that end up in the last chunk.
 */
#include "level_writer.h"

#include <algorithm>
#include <cstdio>

namespace zarn_writers {

namespace {

void Put16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        o.push_back(uint8_t(v >> (8 * i)));
    }
}
// The size counts only the payload, not these 8 bytes.
void Header(std::vector<uint8_t>& o, const char* id, uint32_t size)
{
    o.insert(o.end(), id, id + 4);
    Put32(o, size);
}

} // namespace

// Works in 4 px cells, with one bit per cell and one word per row of a 128 px block; partly
// covered cells count. With x 130 and w 4, cells 32 and 33 become bits 0 and 1 of block 1. After
// changing length, call ResizeCold first, as the indexing relies on it.
void LevelFileSpec::SetSolid(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int32_t blocks = length >> 7;
    for (int32_t cy = std::max(0, y >> 2); cy <= std::min(119, (y + h - 1) >> 2); ++cy) {
        for (int32_t cx = std::max(0, x >> 2); cx <= std::min(blocks * 32 - 1, (x + w - 1) >> 2); ++cx) {
            cold[size_t(cx >> 5) * 120 + size_t(cy)] |= 1u << (cx & 31);
        }
    }
}

// An empty spec of length 768 puts "COLD" at 120 and the end at 120 + 8 + 4 * 720 = 3008.
LevelFileLayout LayoutOf(const LevelFileSpec& spec)
{
    LevelFileLayout l{};
    l.head = 8;
    size_t at = l.head + 16;
    for (int i = 0; i < 8; ++i) {
        l.layr[i] = at;
        at += 12 + 6 * spec.layers[i].size();
    }
    l.cold = at;
    l.end = at + 8 + 4 * spec.cold.size();
    return l;
}

std::vector<uint8_t> BuildLevelFile(const LevelFileSpec& spec)
{
    const LevelFileLayout layout = LayoutOf(spec);
    std::vector<uint8_t> o;
    o.reserve(layout.end);
    Header(o, "ZQVK", uint32_t(layout.end - 8));
    Header(o, "HEAD", 8);
    Put16(o, spec.length);
    o.insert(o.end(), 6, 0);
    for (const std::vector<LayerRecordSpec>& layer : spec.layers) {
        std::vector<LayerRecordSpec> sorted = layer;
        // Sorts a copy; stability keeps records with equal x in their given order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        Header(o, "LAYR", uint32_t(4 + 6 * sorted.size()));
        Put32(o, uint32_t(sorted.size()));
        for (const LayerRecordSpec& r : sorted) {
            o.push_back(r.frame);
            o.push_back(0);
            Put16(o, uint16_t(r.x));
            Put16(o, uint16_t(r.y));
        }
    }
    Header(o, "COLD", uint32_t(4 * spec.cold.size()));
    for (uint32_t w : spec.cold) {
        Put32(o, w);
    }
    return o;
}

bool WriteLevelFile(const std::string& path, const LevelFileSpec& spec)
{
    const std::vector<uint8_t> bytes = BuildLevelFile(spec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace zarn_writers
