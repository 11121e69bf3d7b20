/*
 * Turns the options into a 128-byte record with a sum byte and back. Both directions list the
 * values through FileOrder, so the sum covers the same six bytes. Decoding works on a local copy
 * and hands it over only when the sum matches.
 */
#include "save/options.h"

#include <cstring>

Options GameOptions = {3, 3, 0, 0, 0, 0};

namespace {

uint8_t Clamp(uint8_t value, uint8_t max) { return value >= max ? max : value; }

// File order of the six values: bytes 3..8.
void FileOrder(const Options& o, uint8_t (&bytes)[6]) {
    bytes[0] = o.sfxVolume;
    bytes[1] = o.musicVolume;
    bytes[2] = o.reserved;
    bytes[3] = o.loopsUnlocked;
    bytes[4] = o.visibility;
    bytes[5] = o.controls;
}

}  // namespace

void SetDefaultOptions(Options& options) { options = Options{3, 3, 0, 0, 0, 0}; }

void OptionsEncode(uint8_t* record, const Options& options) {
    std::memset(record, 0, kOptionsRecordSize);
    record[0] = 'O';
    record[1] = 'P';
    record[2] = 'T';
    uint8_t values[6];
    FileOrder(options, values);
    uint8_t sum = 0;
    for (int i = 0; i < 6; ++i) {
        record[3 + i] = values[i];
        sum = static_cast<uint8_t>(sum + values[i]);
    }
    record[9] = sum;
}

bool OptionsDecode(const uint8_t* record, Options& options) {
    if (record[0] != 'O' || record[1] != 'P' || record[2] != 'T') {
        SetDefaultOptions(options);
        return false;
    }
    // The sum is taken after clamping, so an out-of-range byte normally fails the check: a stored
    // volume of 7 becomes 3, the sum comes out 4 lower than the one written with it, and all six
    // options fall back to their defaults.
    Options read;
    read.sfxVolume = Clamp(record[3], kMaxSfxVolume);
    read.musicVolume = Clamp(record[4], kMaxMusicVolume);
    read.reserved = Clamp(record[5], kMaxReservedFlag);
    read.loopsUnlocked = Clamp(record[6], kMaxLoopsUnlocked);
    read.visibility = Clamp(record[7], kMaxVisibility);
    read.controls = Clamp(record[8], kMaxControls);
    uint8_t values[6];
    FileOrder(read, values);
    uint8_t sum = 0;
    for (uint8_t v : values) sum = static_cast<uint8_t>(sum + v);
    if (record[9] != sum) {
        SetDefaultOptions(options);
        return false;
    }
    options = read;
    return true;
}
