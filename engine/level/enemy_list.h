// Enemy lists: the hand-written placement texts "../level1.txt" ..
// "../level6.txt", converted into "level1.enl" .. "level6.enl" (a u16 count,
// then 12-byte little-endian records sorted by trigger x), read back for the
// level run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int kMaxPlacements = 512;
constexpr int kPlacementBytes = 12;

struct EnemyPlacement {
    int16_t triggerX = 32767; // spawned when trigger x - scroll x < 640
    int16_t xOffset = 0;      // created at trigger x + x offset
    int16_t y = 0;
    uint8_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    uint8_t type = 0;         // object type; 0 = no object; 3 also marks a checkpoint
    uint8_t unused = 0;
};

struct Level;

// Prints "Lade Gegnerlisten...\n" and converts the six lists in order.
void LoadEnemyLists();

// Parses the text on the stream (name used in messages) into placements in
// text order. Throws ParseException (or Exception for an unknown type name)
// on bad text, with the file and line in the message.
std::vector<EnemyPlacement> ParseEnemyList(FILE* stream, const char* textName);
// Stable sort by trigger x.
void SortPlacements(std::vector<EnemyPlacement>& records);
// The ".enl" bytes of sorted records.
std::vector<uint8_t> EncodeEnemyList(const std::vector<EnemyPlacement>& records);

// Converts the text file into the ".enl" file (through a temporary file and
// a rename, so a failed conversion leaves the old file). A missing text file
// is reported on the console and leaves the old ".enl" as it is; a bad text
// throws and writes nothing.
void ConvertEnemyList(const char* outputName, const char* textName);

// Reads base name + ".enl" into the level's 512 placements (the rest are
// empty records) and puts the spawn cursor on the first. A file that cannot
// be opened is fatal error 29 with sub-code 0x100 | level index; a file cut
// short, of odd length, with more than 512 records or a type above 205
// throws ParseException naming the file.
void LevelReadEnemyList(Level& level, const char* baseName);
// The same over bytes in memory (for the fuzz target and the tests).
void DecodeEnemyList(Level& level, const uint8_t* data, size_t size, const char* fileName);
