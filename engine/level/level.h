// The level record: background layers with their windows of active records,
// the enemy placements, and the three collision bitmaps (the level's map, its
// untouched copy and the per-step map), filled from "level%d.lvl" and
// "level%d.enl".
#pragma once

#include <cstdint>
#include <cstdio>

#include "level/enemy_list.h"

constexpr int kLayerCount = 8;
constexpr int kLayerPoolSize = 1024;
constexpr int kLayerWindowSize = 32;

// Collision maps: one u32 per row of a 128 px column block; bit k is the
// 4 x 4 px cell at x = 128 b + 4 k, y = 4 r - 272.
constexpr int kColMapBlocks = 256;
constexpr int kColMapRows = 256;
constexpr int kColMapWords = kColMapBlocks * kColMapRows;
constexpr int kStepColMapBlocks = 16;
constexpr int kStepColMapWords = kStepColMapBlocks * kColMapRows;
constexpr int kColMapTop = -272; // y of row 0
constexpr int kColMapFileRow = 68; // first row stored in the file (y 0)
constexpr int kColMapFileRows = 120; // rows 68..187 (y 0..479)
// Longest level whose collision map fits: 256 column blocks.
constexpr int kMaxLevelLength = kColMapBlocks * 128 + 127;
constexpr int kScreenW = 640;

// One record of a background layer, 6 bytes in the file.
struct LayerRecord {
    uint8_t frame;
    uint8_t unread;
    int16_t x;
    int16_t y;
};

struct LevelLayer {
    uint16_t records = 0;      // index of its first record in the pool
    uint16_t cursor = 0;       // pool index of the first record not yet taken into the window
    uint16_t count = 0;
    uint16_t cursorIndex = 0;
    int32_t scrollFactor = 512; // 512 = moves with the scroll
    LayerRecord window[kLayerWindowSize] = {};
    uint8_t windowCount = 0;
    uint8_t bank = 5;          // sprite bank slot of its frames
    uint32_t colourA = 0xFFFFFFFFu;
    uint32_t colourB = 0;
};

struct Level {
    uint16_t poolCursor = 0;   // next free record of the layer record pool
    EnemyPlacement placements[kMaxPlacements] = {};
    LevelLayer layers[kLayerCount];
    LayerRecord pool[kLayerPoolSize] = {};
    uint32_t colMap[kColMapWords] = {};
    uint32_t pristineColMap[kColMapWords] = {};
    uint32_t stepColMap[kStepColMapWords] = {};
    uint16_t length = 0;       // px
    uint32_t spawnIndex = 0;   // next placement to spawn (the placement cursor), 0..512
    int32_t scrollX = 0;       // px
    int32_t scrollXFine = 0;   // 1/512 px
    int32_t cameraY = 0;
    int32_t cameraYFine = 0;
    int32_t scrollEnd = 0;     // px, length - 640 at load
    int32_t scrollDelta = 0;   // change of scroll x fine in the last step
    int32_t cameraYDelta = 0;
    uint8_t levelIndex = 0;    // 0..5
    uint16_t wavePhase = 0;    // camera wave of level 4
};

// The level being played.
extern Level ActiveLevel;

// Loads "level%d.lvl" and "level%d.enl" (index + 1) from the working folder.
void LevelLoad(Level& level, int index);
// Reads name + ".lvl". A file that cannot be opened is fatal error 29 with
// the level index as sub-code; a damaged one throws (ParseException or
// FileIOException naming the file, Exception for a full record pool).
void LevelReadFile(Level& level, const char* name, int index);
// The same over an open stream; fileName names it in messages.
void LevelReadStream(Level& level, FILE* stream, const char* fileName, int index);

// Stable sort of a layer's records by x.
void LayerSortByX(Level& level, LevelLayer& layer);
// Window maintenance for a scroll x in px.
void LayerWindowReset(LevelLayer& layer, const Level& level, int32_t scrollX);
void LayerWindowAdvance(LevelLayer& layer, const Level& level, int32_t scrollX);
void LayerWindowRemove(LevelLayer& layer, int i);

// Draws the layers whose bit is set in the mask. bank < 0 means slot 5.
void LevelDrawLayers(int plane, int32_t offset, int bank, uint8_t layerMask, bool selectBank);
void LevelDrawLayerPieces(Level& level, int plane, int32_t offset, int bank, uint8_t layerMask, bool selectBank);
