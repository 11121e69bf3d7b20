/*
 * Generates the game's data files in a program folder and its parent: sprite banks, levels, tuning
 * values, palette and fog tables, sounds and fonts. Generate makes the folders and then runs the
 * writers one after another; each builds its data in memory or through a library call, stores it
 * and adds the file name to a shared report. A failure throws, so Generate returns its report only
 * when the whole run succeeded. The tuning step works on the game's global structures and changes
 * their values in the running process.
 */
#include "datakit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>

#include "bank_art.h"
#include "canvas.h"
#include "inventory.h"
#include "level_plan.h"
#include "synth.h"

#include "levelrun/game_tweak.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level5_tweak.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "objects/object_types.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace fs = std::filesystem;

namespace datakit {

const char* const kArialSource = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kFontSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Creates missing parent folders and replaces an existing file. Writing to a stream that did not
// open leaves it failed, so the one check after the write covers both cases.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void Note(GenerateReport& report, const std::string& name)
{
    report.files.push_back(name);
}

// The table is global, so the static flag keeps repeated calls of WriteLevels from filling it
// again.
void EnsureTypeTable()
{
    static bool filled = false;
    if (!filled) {
        FillObjectTypeTable();
        filled = true;
    }
}

} // namespace

void WriteBanks(const fs::path& programFolder, GenerateReport& report)
{
    for (const BankSpec& bank : BuiltInInventory()) {
        const zarn_writers::SpbBank spb = BuildBank(bank);
        std::vector<uint8_t> bytes;
        // The encoder's errors do not have to know which bank they concern; they are rethrown here
        // with its name and id. Errors from BuildBank pass through as they are.
        try {
            bytes = zarn_writers::EncodeSpb(spb);
        } catch (const std::exception& e) {
            throw InventoryError("inventory entry \"" + bank.name + "\" (bank " + std::to_string(bank.id) + "): " + e.what());
        }
        WriteBytes(programFolder / (bank.name + ".spb"), bytes);
        Note(report, bank.name + ".spb");
    }
}

void WriteLevels(const fs::path& programFolder, GenerateReport& report)
{
    EnsureTypeTable();
    // Plans count from 0 and file names from 1, so plan 0 becomes level1.lvl in the program folder
    // and level1.txt in its parent.
    for (int i = 0; i < 6; ++i) {
        const LevelPlan& plan = PlanOfLevel(i);
        const std::string lvl = "level" + std::to_string(i + 1) + ".lvl";
        WriteBytes(programFolder / lvl, zarn_writers::BuildLevelFile(BuildLevelFile(plan)));
        Note(report, lvl);
        const std::string txt = "level" + std::to_string(i + 1) + ".txt";
        const std::string text = zarn_writers::BuildEnemyListText(BuildEnemyList(plan));
        WriteBytes(programFolder / ".." / txt, std::vector<uint8_t>(text.begin(), text.end()));
        Note(report, "../" + txt);
    }
}

namespace {

// The star field's layers from slow and far to fast and near; the water of
// levels 2 and 5 rising and falling along the level.
void SetEffectTuning()
{
    LevelTweak.star_speeds = {192, 256, 384, 512, 640, 768, 1024, 1280, 1536, 2048};
    static const int32_t kLevel2Line[6] = {380, 360, 395, 350, 370, 385};
    static const int32_t kLevel5Line[6] = {330, 350, 320, 345, 310, 340};
    for (int i = 0; i < 30; ++i) {
        Level2Tweak.water_table[2 * i] = 600 * i;
        Level2Tweak.water_table[2 * i + 1] = kLevel2Line[i % 6];
        Level5Tweak.water_table[2 * i] = 600 * i;
        Level5Tweak.water_table[2 * i + 1] = kLevel5Line[i % 6];
    }
}

} // namespace

void WriteTweakSets(const fs::path& programFolder, GenerateReport& report)
{
    // The real tables give every variable its default; the playable values
    // are set over them and written with the real writer.
    RegisterEngineTweakGroups();
    // The work folder is a global setting, so the caller's value is kept and put back at the end.
    const fs::path previous = TweakWorkFolder();
    SetTweakWorkFolder(programFolder);
    bool ok = true;
    for (int loop = 0; loop < 3; ++loop) {
        // Defaults are restored on every pass, before the values below are set, so that one loop's
        // settings do not carry over into the next loop's files. The shared group is reset only on
        // the first pass, the one that saves it.
        for (int file = 0; file < TweakFileCount; ++file) {
            if (file == TweakFileShared && loop > 0) {
                continue; // one shared file for all loops
            }
            SetTweakDefaults(TweakFileRoot(file));
        }
        GameTweak.show_title = 1;
        GameTweak.show_logos = 0;
        GameTweak.show_hud = 1;
        GameTweak.show_ltar = 1;
        // The three loops start with 4, 3 and 2 lives.
        PlayerTweak.start_lives = 4 - loop;
        PlayerTweak.start_continues = 3;
        SetEffectTuning();
        for (int file = 0; file < TweakFileCount; ++file) {
            if (file == TweakFileShared && loop > 0) {
                continue;
            }
            const std::string name = TweakFileName(file, loop);
            fs::create_directories((programFolder / name).parent_path());
            // The save stands left of && so it still runs after an earlier one has failed; the
            // failure is remembered and thrown once at the end.
            ok = SaveTweakFile(name.c_str(), TweakFileRoot(file)) && ok;
            Note(report, name);
        }
    }
    // Restored before the check below, so a failed save does not leave the work folder changed.
    SetTweakWorkFolder(previous);
    if (!ok) {
        throw std::runtime_error("a tweak file could not be written");
    }
}

std::vector<uint8_t> BuildAltPalette()
{
    // The level-2 picture palette shifted toward a deep red dusk, entry by entry.
    const std::vector<uint32_t> pal = PicturePalette(true);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < 128; ++i) {
        // A palette shorter than 128 is padded with black, which the blend turns into 85, 17, 25.
        // The result is thus always 384 bytes, three per colour, red first.
        const uint32_t c = i < pal.size() ? pal[i] : 0;
        const uint32_t d = Mix(c, Rgb(200, 40, 60), 110);
        out.push_back(static_cast<uint8_t>(d >> 16));
        out.push_back(static_cast<uint8_t>(d >> 8));
        out.push_back(static_cast<uint8_t>(d));
    }
    return out;
}

// The table is 160 x 120 one-byte indices, row by row, followed by 64 colours of four bytes: 19456
// bytes in all. Level index 1 has its own wave scale and colours; any other value takes the second
// set.
std::vector<uint8_t> BuildFogTable(int levelIndex)
{
    std::vector<uint8_t> out;
    out.reserve(19200 + 256);
    const double k = levelIndex == 1 ? 1.0 : 1.7;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const double v = std::sin(x * 0.07 * k) * std::cos(y * 0.11) + std::sin((x + y) * 0.045) + std::cos(x * 0.013 * k - y * 0.05);
            // Each of the three wave terms stays within -1..1, so v lies in -3..3 and maps onto
            // the 64 colours: v = 0 gives 31.
            const int f = static_cast<int>((v + 3.0) / 6.0 * 63.0);
            out.push_back(static_cast<uint8_t>(std::clamp(f, 0, 63)));
        }
    }
    const uint32_t a = levelIndex == 1 ? Rgb(10, 40, 90) : Rgb(20, 70, 40);
    const uint32_t b = levelIndex == 1 ? Rgb(150, 210, 255) : Rgb(170, 255, 190);
    for (int i = 0; i < 64; ++i) {
        const uint32_t c = Mix(a, b, i * 4);
        // Lowest byte first, so each colour is stored as blue, green, red, alpha, unlike the
        // red-first palette above.
        for (int s = 0; s < 32; s += 8) {
            out.push_back(static_cast<uint8_t>(c >> s));
        }
    }
    return out;
}

void WritePaletteAndFog(const fs::path& programFolder, GenerateReport& report)
{
    WriteBytes(programFolder / "level2_alt_pal", BuildAltPalette());
    Note(report, "level2_alt_pal");
    WriteBytes(programFolder / "l2nebel", BuildFogTable(1));
    Note(report, "l2nebel");
    WriteBytes(programFolder / "l5nebel", BuildFogTable(4));
    Note(report, "l5nebel");
}

// Several tracks can share one file: names starting with "boss" all become "boss", and the set
// drops repeats while the vector keeps the order of first appearance.
std::vector<std::string> MusicFileNames()
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (int t = 0; t < kMusicTrackCount; ++t) {
        std::string n = GetMusicTrackName(t);
        if (n.rfind("boss", 0) == 0) {
            n = "boss";
        }
        if (seen.insert(n).second) {
            names.push_back("music/zarn_" + n + ".wav");
        }
    }
    return names;
}

void WriteSounds(const fs::path& programFolder, GenerateReport& report)
{
    for (int i = 0; i < SfxCount; ++i) {
        const std::string name = std::string("_sfx/") + kSfxTable[i].name + ".wav";
        WriteBytes(programFolder / ".." / name, EncodeWav(SynthesizeEffect(kSfxTable[i].name)));
        Note(report, "../" + name);
    }
    for (const std::string& file : MusicFileNames()) {
        // The prefix is 11 characters and the suffix 4, so "music/zarn_boss.wav" with 19
        // characters yields the 4 from position 11, "boss". Both numbers depend on the name format
        // in MusicFileNames.
        const std::string track = file.substr(11, file.size() - 15); // "music/zarn_" .. ".wav"
        const int seconds = (track == "fanfare" || track == "gameover") ? 4 : 12;
        WriteBytes(programFolder / file, EncodeWav(SynthesizeMusic(track, seconds)));
        Note(report, file);
    }
}

// copy_file does not create folders, so the program folder must already exist; Generate sees to
// that. An existing font is overwritten, which lets the kit run again in the same folder.
void WriteFonts(const fs::path& programFolder, GenerateReport& report)
{
    const std::pair<const char*, const char*> fonts[] = {{kArialSource, "arial.ttf"}, {kFontSource, "font.ttf"}};
    for (const auto& [from, to] : fonts) {
        // Taking the error code instead of an exception lets the message name the packages to
        // install.
        std::error_code ec;
        fs::copy_file(from, programFolder / to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            throw std::runtime_error(std::string("cannot copy the font ") + from + " to " + to + " (install fonts-liberation and fonts-dejavu-core): " + ec.message());
        }
        Note(report, to);
    }
}

GenerateReport Generate(const fs::path& programFolder, const GenerateOptions& options)
{
    GenerateReport report;
    // Made first, because the ".." path on the next line can only be resolved through a folder
    // that exists.
    fs::create_directories(programFolder);
    fs::create_directories(programFolder / ".." / "_sfx");
    fs::create_directories(programFolder / "music");
    if (options.banks) {
        WriteBanks(programFolder, report);
    }
    WriteLevels(programFolder, report);
    WriteTweakSets(programFolder, report);
    WritePaletteAndFog(programFolder, report);
    if (options.sounds) {
        WriteSounds(programFolder, report);
    }
    WriteFonts(programFolder, report);
    return report;
}

} // namespace datakit
