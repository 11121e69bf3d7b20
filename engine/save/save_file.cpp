/*
 * Joins the options record and the score record into one 256-byte file and splits them again.
 * Writing encodes into a local buffer and passes it to WriteFileReplacing; reading sets defaults,
 * decodes what was read and applies the tuning override last.
 */
#include "save/save_file.h"

#include <cstdio>
#include <cstring>

#include "save/replace_file.h"
#include "startup/save_data_overwrite_tweak.h"

void EncodeSaveFile(uint8_t* file, const Options& options, const HighscoreTable& table) {
    OptionsEncode(file, options);
    HighscoresEncode(file + kSaveFileScoresOffset, table);
}

SaveFileHalves DecodeSaveFile(const uint8_t* data, size_t count, Options& options, HighscoreTable& table) {
    SaveFileHalves halves{false, false};
    // The halves are judged separately: 200 bytes still give the options, but the table is reset
    // because its record is incomplete.
    if (count >= kOptionsRecordSize) {
        halves.options = OptionsDecode(data, options);
    } else {
        SetDefaultOptions(options);
    }
    if (count >= kSaveFileSize) {
        halves.scores = HighscoresDecode(data + kSaveFileScoresOffset, table);
    } else {
        HighscoresReset(table);
    }
    return halves;
}

bool WriteSaveFileAt(const std::string& path, const Options& options, const HighscoreTable& table) {
    uint8_t file[kSaveFileSize];
    EncodeSaveFile(file, options, table);
    return WriteFileReplacing(path, file, sizeof file);
}

bool WriteSaveFile(const Options& options) { return WriteSaveFileAt(kSaveFileName, options, Highscores); }

void ApplySaveDataOverwrite(Options& options, uint8_t numLoops) {
    if (numLoops == 4) return;
    options.loopsUnlocked = numLoops > kMaxLoopsUnlocked ? kMaxLoopsUnlocked : numLoops;
}

SaveFileHalves ReadSaveFileAt(const std::string& path, Options& options, HighscoreTable& table,
                              uint8_t numLoopsOverride) {
    // Set first because a file that cannot be opened skips the decoding altogether.
    HighscoresReset(table);
    SetDefaultOptions(options);
    SaveFileHalves halves{false, false};
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[kSaveFileSize];
        std::memset(buffer, 0, sizeof buffer);
        const size_t count = std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
        halves = DecodeSaveFile(buffer, count, options, table);
    }
    // Must follow the decoding, which would otherwise overwrite the replaced value. It also
    // applies when no file was read, and does not change the returned halves.
    ApplySaveDataOverwrite(options, numLoopsOverride);
    return halves;
}

SaveFileHalves ReadSaveFile(Options& options, HighscoreTable& table) {
    return ReadSaveFileAt(kSaveFileName, options, table, SaveDataOverwriteTweak.num_loops);
}
