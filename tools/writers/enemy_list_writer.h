// Writes enemy-list text (blocks of placements by object type name, CR LF
// line ends, no trailing comments) and ".enl" files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarn_writers {

struct PlacementSpec {
    enum class Form { Plain, Plus, Minus, MinusMinus };
    int32_t x = 0;
    int32_t y = 0;
    Form form = Form::Plain;
    int32_t n = 0;              // the number after "+", "-" or "- -"
    std::vector<uint8_t> params; // 0..4 parameters
};

struct PlacementBlock {
    std::string type;           // object type name
    bool hasOffset = false;
    int32_t offsetX = 0, offsetY = 0;
    std::vector<PlacementSpec> placements;
};

struct EnemyListSpec {
    // Each entry starts with a "globaloffset" line when set.
    struct Section {
        bool hasGlobalOffset = false;
        int32_t gx = 0, gy = 0;
        std::vector<PlacementBlock> blocks;
    };
    std::vector<Section> sections;
};

std::string BuildEnemyListText(const EnemyListSpec& spec);
bool WriteEnemyListText(const std::string& path, const EnemyListSpec& spec);

// One ".enl" record as stored.
struct EnlRecord {
    int16_t triggerX = 32767;
    int16_t xOffset = 0;
    int16_t y = 0;
    uint8_t p[4] = {0, 0, 0, 0};
    uint8_t type = 0;
};
// A u16 count, then the records as given (little-endian).
std::vector<uint8_t> BuildEnlFile(const std::vector<EnlRecord>& records);

} // namespace zarn_writers
