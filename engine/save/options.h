// The player's settings and their 128-byte record in the save file.
//
// Record layout: bytes 0..2 "OPT"; 3 sound-effect volume, 4 music volume,
// 5 reserved flag, 6 loops unlocked, 7 visibility, 8 controls (note: the file
// order differs from the order in memory); 9 the sum of bytes 3..8 modulo
// 256; 10..127 zero.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kOptionsRecordSize = 128;

// Maximum of each option; all of them start at 0 except the two volumes.
constexpr uint8_t kMaxSfxVolume = 3;
constexpr uint8_t kMaxMusicVolume = 3;
constexpr uint8_t kMaxReservedFlag = 1;
constexpr uint8_t kMaxVisibility = 2;
constexpr uint8_t kMaxControls = 1;
constexpr uint8_t kMaxLoopsUnlocked = 3;

// Six bytes, in this order.
struct Options {
    uint8_t sfxVolume;      // 0..3, default 3: effect volume x option / 3
    uint8_t musicVolume;    // 0..3, default 3
    uint8_t reserved;       // 0..1, stored and read back only
    uint8_t visibility;     // 0..2
    uint8_t controls;       // 0..1: 1 turns the directions in a level run
    uint8_t loopsUnlocked;  // 0..3
};

// The options in force.
extern Options GameOptions;

// Sound-effect and music volume 3, the other four 0.
void SetDefaultOptions(Options& options);

// Zeroes the 128 bytes, then writes "OPT", the six values in file order and
// the sum byte.
void OptionsEncode(uint8_t* record, const Options& options);

// Reads the record: without "OPT" the defaults; otherwise every byte
// (unsigned) is clamped to its option's maximum, and a sum byte that differs
// from the sum of the clamped values modulo 256 gives the defaults. Returns
// false when the defaults were taken because the record was damaged.
bool OptionsDecode(const uint8_t* record, Options& options);
