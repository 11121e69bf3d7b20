// The data kit: writes the whole placeholder data set into a program folder
// and its parent, as the game expects them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace datakit {

struct GenerateOptions {
    bool banks = true;   // the 170 ".spb" files (the slowest part)
    bool sounds = true;  // effects and music
};

// What was written, relative to the program folder ("../" for the parent).
struct GenerateReport {
    std::vector<std::string> files;
};

// Writes everything; throws std::runtime_error (or InventoryError for a bad
// inventory entry) naming what failed.
GenerateReport Generate(const std::filesystem::path& programFolder, const GenerateOptions& options = {});

// The parts, for tests and for callers that want only some of the files.
void WriteBanks(const std::filesystem::path& programFolder, GenerateReport& report);
void WriteLevels(const std::filesystem::path& programFolder, GenerateReport& report);
void WriteTweakSets(const std::filesystem::path& programFolder, GenerateReport& report);
void WritePaletteAndFog(const std::filesystem::path& programFolder, GenerateReport& report);
void WriteSounds(const std::filesystem::path& programFolder, GenerateReport& report);
void WriteFonts(const std::filesystem::path& programFolder, GenerateReport& report);

// The 128 colours of "level2_alt_pal" (the level-2 blend target) and the fog
// tables "l2nebel" / "l5nebel" (level index 1 or 4), as bytes.
std::vector<uint8_t> BuildAltPalette();
std::vector<uint8_t> BuildFogTable(int levelIndex);

// The music files: "music/zarn_<name>.wav" of the 17 tracks (12 files).
std::vector<std::string> MusicFileNames();

// Where the free fonts are copied from (Debian's fonts-liberation and fonts-dejavu-core).
extern const char* const kArialSource;
extern const char* const kFontSource;

} // namespace datakit
