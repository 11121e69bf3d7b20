// The options record and the 256-byte save file: a golden file byte for
// byte, its read-back, and damaged, short and long files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "save/options.h"
#include "save/save_file.h"
#include "score/highscores.h"
#include "startup/save_data_overwrite_tweak.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Ties the save format to fixed bytes: FromHex turns the golden text into 256 bytes, and
// kGoldenOptions with GoldenTable is the same content as structs. Encoding must give those bytes
// and reading must give those structs. Bytes 0 to 127 hold the options and 128 to 255 the scores,
// and each half is accepted or replaced by its defaults on its own. Most tests use explicit paths
// in a temporary folder; the fixture at the end runs the entry points that use the working folder
// and the globals.
std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> out;
    int nibbles = 0;
    uint8_t value = 0;
    for (const char* p = hex; *p; ++p) {
        int v;
        // Only digits and upper-case letters count; anything else, such as the spaces between
        // bytes, is skipped.
        if (*p >= '0' && *p <= '9') v = *p - '0';
        else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
        else continue;
        // The high half comes first: '4' then 'F' gives 4, then 0x4F. A single digit left over at
        // the end is dropped.
        value = static_cast<uint8_t>(value << 4 | v);
        if (++nibbles == 2) {
            out.push_back(value);
            nibbles = 0;
            value = 0;
        }
    }
    return out;
}

// Options: sound 2, music 1, reserved 1, visibility 2, controls 1, loops 3.
// Table: "ACE" "1-3" 1,234,567; "BOB" "2-E" 99; three empty entries.
const char* const kGoldenHex =
    // 0..127: the options record
    "4F 50 54 02 01 01 03 02 01 0A 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    // 128..255: checksum 1577 = 0x629, then five entries of 15 bytes
    "29 06 00 00"
    "41 43 45 31 2D 33 00 00 01 02 03 04 05 06 07"
    "42 4F 42 32 2D 45 00 00 00 00 00 00 00 09 09"
    "2D 2D 2D 2D 2D 2D 00 00 00 00 00 00 00 00 00"
    "2D 2D 2D 2D 2D 2D 00 00 00 00 00 00 00 00 00"
    "2D 2D 2D 2D 2D 2D 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00";

// Member order is not file order: in the record the loops come right after the reserved byte, so
// these values are stored as 2, 1, 1, 3, 2, 1, followed by their sum 10.
const Options kGoldenOptions = {2, 1, 1, 2, 1, 3};
// What the options become when their half of the file is rejected or the file is missing.
const Options kDefaults = {3, 3, 0, 0, 0, 0};

HighscoreTable GoldenTable() {
    HighscoreTable t;
    HighscoresReset(t);
    HighscoreInsert("BOB", "2-E", MakeScoreDigits(99), t);
    // ACE goes in second but scores more, so it lands above BOB, as in the golden bytes.
    HighscoreInsert("ACE", "1-3", MakeScoreDigits(1234567), t);
    return t;
}

HighscoreTable ResetTable() {
    HighscoreTable t;
    HighscoresReset(t);
    return t;
}

// Byte comparison of the whole struct. For tables this includes the text bytes after a NUL.
bool Same(const Options& a, const Options& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const HighscoreTable& a, const HighscoreTable& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<uint8_t> Golden() {
    std::vector<uint8_t> g = FromHex(kGoldenHex);
    // EXPECT, not ASSERT: a fatal assertion needs a function returning void. Callers that index
    // the result check the size themselves.
    EXPECT_EQ(g.size(), 256u);
    return g;
}

TEST(Options, EncodeWritesFileOrderAndSum) {
    uint8_t r[128];
    // Junk that the encoder must overwrite up to byte 127, not just in the ten bytes it has values
    // for.
    std::memset(r, 0xCC, sizeof r);
    OptionsEncode(r, kGoldenOptions);
    const uint8_t head[] = {0x4F, 0x50, 0x54, 2, 1, 1, 3, 2, 1, 10};
    EXPECT_EQ(std::memcmp(r, head, sizeof head), 0);
    for (int i = 10; i < 128; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(Options, DecodeCases) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // bytes 0..9 of the record
        bool valid;
        Options expected;
    };
    // Values are clamped before they are summed. Sound 3 with music 9 counts as 3 + 3 = 6, so a
    // stored 6 is accepted and the raw sum 12 is refused. Six bytes of 0xFF clamp to 3, 3, 1, 3,
    // 2, 1, sum 13. The all-zero values pass only because the magic is there; without it the same
    // zeros are refused.
    const Case cases[] = {
        {"defaults record", {'O', 'P', 'T', 3, 3, 0, 0, 0, 0, 6}, true, kDefaults},
        {"sum one off", {'O', 'P', 'T', 3, 3, 0, 0, 0, 0, 7}, false, kDefaults},
        {"music 9 with the sum over the clamped 3", {'O', 'P', 'T', 3, 9, 0, 0, 0, 0, 6}, true, kDefaults},
        {"music 9 with the sum over the raw 9", {'O', 'P', 'T', 3, 9, 0, 0, 0, 0, 12}, false, kDefaults},
        {"every value at its maximum", {'O', 'P', 'T', 3, 3, 1, 3, 2, 1, 13}, true, {3, 3, 1, 2, 1, 3}},
        {"bytes 0xFF clamp as unsigned", {'O', 'P', 'T', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 13}, true,
         {3, 3, 1, 2, 1, 3}},
        {"golden", {'O', 'P', 'T', 2, 1, 1, 3, 2, 1, 10}, true, kGoldenOptions},
        {"all zero", {'O', 'P', 'T', 0, 0, 0, 0, 0, 0, 0}, true, {0, 0, 0, 0, 0, 0}},
        {"bad magic", {'O', 'P', 'X', 2, 1, 1, 3, 2, 1, 10}, false, kDefaults},
        {"lower-case magic", {'o', 'p', 't', 2, 1, 1, 3, 2, 1, 10}, false, kDefaults},
        {"empty record", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, kDefaults},
    };
    for (const Case& c : cases) {
        uint8_t r[128] = {};
        std::memcpy(r, c.bytes.data(), c.bytes.size());
        // 9 occurs in no expected result, so every member must be set by the decode, also when it
        // fails.
        Options o = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(OptionsDecode(r, o), c.valid) << c.what;
        EXPECT_TRUE(Same(o, c.expected)) << c.what;
    }
}

TEST(SaveFile, EncodeMatchesGoldenByteForByte) {
    uint8_t file[256];
    std::memset(file, 0xAB, sizeof file);
    EncodeSaveFile(file, kGoldenOptions, GoldenTable());
    const std::vector<uint8_t> golden = Golden();
    // Stops here on a wrong size, since the loop below indexes golden.
    ASSERT_EQ(golden.size(), sizeof file);
    for (size_t i = 0; i < sizeof file; ++i) EXPECT_EQ(file[i], golden[i]) << "byte " << i;
}

TEST(SaveFile, WriteProducesGoldenFileAndNoTemporary) {
    TempDir dir;
    const fs::path path = dir / "zarn_savefile";
    ASSERT_TRUE(WriteSaveFileAt(path.string(), kGoldenOptions, GoldenTable()));
    EXPECT_EQ(ReadFile(path), Golden());
    // The new content goes through a neighbouring .tmp file, which must be gone after a successful
    // write.
    EXPECT_FALSE(fs::exists(dir / "zarn_savefile.tmp"));
}

TEST(SaveFile, ReadBackOfGolden) {
    TempDir dir;
    const fs::path path = dir / "zarn_savefile";
    WriteFile(path, Golden());
    Options o = {};
    HighscoreTable t = {};
    // The last argument replaces the loops read from the file if it is 0 to 3; 4 keeps them.
    const SaveFileHalves h = ReadSaveFileAt(path.string(), o, t, 4);
    EXPECT_TRUE(h.options);
    EXPECT_TRUE(h.scores);
    EXPECT_TRUE(Same(o, kGoldenOptions));
    EXPECT_TRUE(Same(t, GoldenTable()));
}

TEST(SaveFile, RoundTripKeepsEveryByte) {
    TempDir dir;
    const fs::path path = dir / "zarn_savefile";
    WriteFile(path, Golden());
    Options o;
    HighscoreTable t;
    // o and t start uninitialised: the read has to fill both completely for the second file to
    // match.
    ReadSaveFileAt(path.string(), o, t, 4);
    const fs::path again = dir / "again";
    ASSERT_TRUE(WriteSaveFileAt(again.string(), o, t));
    EXPECT_EQ(ReadFile(again), Golden());
}

TEST(SaveFile, DamagedShortAndLongFiles) {
    const std::vector<uint8_t> golden = Golden();
    auto withByte = [&](size_t i, uint8_t v) {
        std::vector<uint8_t> b = golden;
        b[i] = v;
        return b;
    };
    auto prefix = [&](size_t n) { return std::vector<uint8_t>(golden.begin(), golden.begin() + n); };
    std::vector<uint8_t> longer = golden;
    // 256 + 44 = 300 bytes.
    longer.insert(longer.end(), 44, 0x5A);

    // What the table holds afterwards: the golden entries, the reset
    // entries, or (for an all-zero half with a matching zero sum) NUL names.
    enum TableAfter { kGoldenEntries, kResetEntries, kZeroEntries };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The two halves are judged separately, so every mix of these flags can occur.
        bool optionsRead;
        bool scoresRead;
        TableAfter table;
    };
    HighscoreTable zeroTable;
    std::memset(&zeroTable, 0, sizeof zeroTable);
    // The lengths sit around the edges of the halves: 127 is one short of the options, 255 one
    // short of the scores. The damaged bytes each break one sum: options byte 3 going from 2 to 1
    // makes the sum 9 against a stored 10, and byte 128 + 4 + 6 + 2 is the third digit of ACE,
    // where 5 for 1 makes 1581 against 1577. Byte 255 is padding but is summed too.
    const Case cases[] = {
        {"empty file", {}, false, false, kResetEntries},
        {"1 byte", prefix(1), false, false, kResetEntries},
        {"100 bytes", prefix(100), false, false, kResetEntries},
        {"127 bytes", prefix(127), false, false, kResetEntries},
        {"128 bytes: options only", prefix(128), true, false, kResetEntries},
        {"200 bytes", prefix(200), true, false, kResetEntries},
        {"255 bytes", prefix(255), true, false, kResetEntries},
        {"256 bytes", golden, true, true, kGoldenEntries},
        {"300 bytes: the first 256 count", longer, true, true, kGoldenEntries},
        {"options magic damaged", withByte(1, 'Q'), false, true, kGoldenEntries},
        {"options sum damaged", withByte(9, 11), false, true, kGoldenEntries},
        {"options value damaged", withByte(3, 1), false, true, kGoldenEntries},
        {"score checksum damaged", withByte(128, 0x28), true, false, kResetEntries},
        {"score digit damaged", withByte(128 + 4 + 6 + 2, 5), true, false, kResetEntries},
        {"score padding damaged", withByte(255, 1), true, false, kResetEntries},
        {"all 0xFF", std::vector<uint8_t>(256, 0xFF), false, false, kResetEntries},
        {"all zero", std::vector<uint8_t>(256, 0x00), false, true, kZeroEntries},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file carries over to the next.
        TempDir dir;
        const fs::path path = dir / "zarn_savefile";
        WriteFile(path, c.bytes);
        Options o = {7, 7, 7, 7, 7, 7};
        HighscoreTable t = GoldenTable();
        // 777 lands between ACE and BOB, so the table held before the read equals none of the
        // three expected ones and an untouched table is noticed.
        HighscoreInsert("OLD", "9-9", MakeScoreDigits(777), t);
        const SaveFileHalves h = ReadSaveFileAt(path.string(), o, t, 4);
        EXPECT_EQ(h.options, c.optionsRead) << c.what;
        EXPECT_EQ(h.scores, c.scoresRead) << c.what;
        // Rejected options become the defaults as a whole; no single value from the file is kept.
        EXPECT_TRUE(Same(o, c.optionsRead ? kGoldenOptions : kDefaults)) << c.what;
        const HighscoreTable expected =
            c.table == kGoldenEntries ? GoldenTable() : c.table == kResetEntries ? ResetTable() : zeroTable;
        EXPECT_TRUE(Same(t, expected)) << c.what;
        // Reading never touches the file.
        EXPECT_EQ(ReadFile(path), c.bytes) << c.what;
    }
}

TEST(SaveFile, AllZeroScoreHalfIsAValidTableOfEmptyNames) {
    // A zero checksum over zero bytes is consistent: names and stages stay NUL.
    std::vector<uint8_t> bytes = Golden();
    // The score half starts at 128. The options half stays golden, but only the scores flag is
    // looked at here.
    std::fill(bytes.begin() + 128, bytes.end(), 0);
    TempDir dir;
    WriteFile(dir / "zarn_savefile", bytes);
    Options o;
    HighscoreTable t;
    EXPECT_TRUE(ReadSaveFileAt((dir / "zarn_savefile").string(), o, t, 4).scores);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.name[i][0], 0);
        EXPECT_EQ(GetScoreDigitsValue(t.score[i]), 0);
    }
}

TEST(SaveFile, MissingFileGivesDefaultsAndEmptyTable) {
    TempDir dir;
    Options o = {1, 1, 1, 1, 1, 1};
    HighscoreTable t = GoldenTable();
    const SaveFileHalves h = ReadSaveFileAt((dir / "zarn_savefile").string(), o, t, 4);
    EXPECT_FALSE(h.options);
    EXPECT_FALSE(h.scores);
    EXPECT_TRUE(Same(o, kDefaults));
    EXPECT_TRUE(Same(t, ResetTable()));
    // Reading must not create the file it did not find.
    EXPECT_FALSE(fs::exists(dir / "zarn_savefile"));
}

TEST(SaveFile, NumLoopsOverride) {
    struct Case {
        uint8_t numLoops;
        uint8_t expected;
    };
    // 0 to 3 replace the saved value; 4 and 200 are out of that range and leave the saved 3.
    const Case cases[] = {{4, 3}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {200, 3}};
    TempDir dir;
    const fs::path path = dir / "zarn_savefile";
    Options saved = kGoldenOptions;
    // The highest value, so a result of 0, 1 or 2 can only come from the override.
    saved.loopsUnlocked = 3;
    ASSERT_TRUE(WriteSaveFileAt(path.string(), saved, ResetTable()));
    for (const Case& c : cases) {
        Options o;
        HighscoreTable t;
        ReadSaveFileAt(path.string(), o, t, c.numLoops);
        EXPECT_EQ(o.loopsUnlocked, c.expected) << int(c.numLoops);
    }
    // The override applies to the defaults of a missing file too.
    Options o;
    HighscoreTable t;
    ReadSaveFileAt((dir / "missing").string(), o, t, 2);
    // The default is 0, so the 2 comes from the argument.
    EXPECT_EQ(o.loopsUnlocked, 2);
}

TEST(SaveFile, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path path = dir / "zarn_savefile";
    const std::vector<uint8_t> old(256, 0x11);  // a damaged file from before
    WriteFile(path, old);
    // The temporary file cannot be created: a folder stands in its place.
    fs::create_directory(dir / "zarn_savefile.tmp");
    EXPECT_FALSE(WriteSaveFileAt(path.string(), kGoldenOptions, GoldenTable()));
    // The failure happens at the temporary file, before the old file is replaced, so its bytes are
    // all still there.
    EXPECT_EQ(ReadFile(path), old);
    // Clears the way for the temporary file of the next write.
    fs::remove(dir / "zarn_savefile.tmp");
    // A good write then replaces it whole.
    EXPECT_TRUE(WriteSaveFileAt(path.string(), kGoldenOptions, GoldenTable()));
    EXPECT_EQ(ReadFile(path), Golden());
}

TEST(SaveFile, WriteIntoMissingFolderFailsQuietly) {
    TempDir dir;
    EXPECT_FALSE(WriteSaveFileAt((dir / "no" / "zarn_savefile").string(), kGoldenOptions, GoldenTable()));
    // The write does not create the folder it lacks.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// The game's own entry points work in the working folder on the globals.
class SaveFileInWorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The working folder and the globals belong to the whole process, so they are saved here
        // and put back in TearDown for the tests that follow. The old folder must be read before
        // switching.
        old_ = fs::current_path();
        fs::current_path(dir_.path());
        savedOptions_ = GameOptions;
        savedTable_ = Highscores;
        savedNumLoops_ = SaveDataOverwriteTweak.num_loops;
        SaveDataOverwriteTweak.num_loops = 4;  // keep the saved value
    }
    void TearDown() override {
        // Leaves the temporary folder first; dir_ is destroyed only after TearDown.
        fs::current_path(old_);
        GameOptions = savedOptions_;
        Highscores = savedTable_;
        SaveDataOverwriteTweak.num_loops = savedNumLoops_;
    }
    TempDir dir_;
    fs::path old_;
    Options savedOptions_;
    HighscoreTable savedTable_;
    uint8_t savedNumLoops_ = 4;
};

TEST_F(SaveFileInWorkingFolder, WriteThenReadAtStartUp) {
    GameOptions = kGoldenOptions;
    Highscores = GoldenTable();
    ASSERT_TRUE(WriteSaveFile());
    EXPECT_EQ(ReadFile(dir_ / kSaveFileName), Golden());

    // Overwrites both globals, so that the golden values found below must have come from the file.
    SetDefaultOptions(GameOptions);
    HighscoresReset();
    const SaveFileHalves h = ReadSaveFile();
    EXPECT_TRUE(h.options && h.scores);
    EXPECT_TRUE(Same(GameOptions, kGoldenOptions));
    EXPECT_TRUE(Same(Highscores, GoldenTable()));

    // The tuning value replaces the saved loops unlocked.
    SaveDataOverwriteTweak.num_loops = 1;
    // The file still holds 3 loops; only the value in memory becomes 1.
    ReadSaveFile();
    EXPECT_EQ(GameOptions.loopsUnlocked, 1);
}

}  // namespace
