// The save file "zarn_savefile": 256 bytes in the working folder (the
// program's folder), the options record in bytes 0..127 and the score-table
// record in bytes 128..255.
//
// It is read once at start-up and written after a front-end pass, after game
// over, after the sixth level and by the menu entry "SAVERET" (never on
// quit). Writing goes through a temporary file and a rename, so a failed or
// interrupted write keeps the old file; a damaged file is never replaced
// except by a complete new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "save/options.h"
#include "score/highscores.h"

constexpr size_t kSaveFileSize = 256;
constexpr size_t kSaveFileScoresOffset = 128;
inline constexpr const char* kSaveFileName = "zarn_savefile";

// The 256 bytes for the options and the table.
void EncodeSaveFile(uint8_t* file, const Options& options, const HighscoreTable& table);

// Which halves of a save file were taken as read.
struct SaveFileHalves {
    bool options;  // false: the options took their defaults
    bool scores;   // false: the table was reset
};

// Decodes the first `count` bytes of `data` (bytes beyond 256 are ignored,
// as a read of up to 256 bytes leaves them). A half that the data does not
// supply completely counts as damaged: options to their defaults, or the
// table reset. Each half is otherwise decoded on its own.
SaveFileHalves DecodeSaveFile(const uint8_t* data, size_t count, Options& options, HighscoreTable& table);

// Writes "zarn_savefile" in the working folder with the options and the
// score table. Returns false when the file could not be written (callers
// carry on; the old file, if any, is unchanged).
bool WriteSaveFile(const Options& options = GameOptions);

// The same at a given path and with a given table.
bool WriteSaveFileAt(const std::string& path, const Options& options, const HighscoreTable& table);

// Start-up read: resets the table, gives the options their defaults, reads
// up to 256 bytes of "zarn_savefile" from the working folder and decodes
// both halves; then a `save_data_overwrite.num_loops` value other than 4
// replaces the loops unlocked. A missing file leaves the defaults.
SaveFileHalves ReadSaveFile(Options& options = GameOptions, HighscoreTable& table = Highscores);

// The same from a given path, with the tuning value passed in.
SaveFileHalves ReadSaveFileAt(const std::string& path, Options& options, HighscoreTable& table,
                              uint8_t numLoopsOverride);

// `save_data_overwrite.num_loops`: 4 keeps the saved loops-unlocked option,
// 0..3 replaces it (larger values are taken as 3).
void ApplySaveDataOverwrite(Options& options, uint8_t numLoops);
