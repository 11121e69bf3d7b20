// Enemy lists: the text grammar, sorting, the ".enl" bytes, conversion and
// reading back, and bad input of both kinds.
#include <cstring>
#include "objects/object_type_ids.h"

#include "level/enemy_list.h"
#include "levels_fixture.h"

namespace {

constexpr uint8_t kGlada = ObjType::Glada;
constexpr uint8_t kStar = ObjType::Star;

class EnemyListTest : public LevelsTest {
protected:
    std::vector<EnemyPlacement> Parse(const std::string& text)
    {
        WriteText("list.txt", text);
        FILE* f = std::fopen("list.txt", "rb");
        EXPECT_NE(f, nullptr);
        try {
            std::vector<EnemyPlacement> r = ParseEnemyList(f, "list.txt");
            std::fclose(f);
            SortPlacements(r);
            return r;
        } catch (...) {
            std::fclose(f);
            throw;
        }
    }
};

struct Expected {
    int16_t trigger, offset, y;
    uint8_t p1, p2, p3, p4, type;
};

struct GrammarCase {
    const char* name;
    const char* text;
    std::vector<Expected> records;
};

const GrammarCase kGrammar[] = {
    {"global offset", "globaloffset 100, 0\r\nGlada {\r\n50, 200\r\n}\r\n", {{150, 0, 200, 0, 0, 0, 0, kGlada}}},
    {"plus form", "Glada {\r\noffset 1000, 0\r\n30 + 20, 10\r\n}\r\n", {{1030, 20, 10, 0, 0, 0, 0, kGlada}}},
    {"minus form", "Glada {\r\noffset 1000, 0\r\n30 - 10, 10\r\n}\r\n", {{1010, 20, 10, 0, 0, 0, 0, kGlada}}},
    {"minus minus form", "Glada {\r\noffset 1000, 0\r\n30 -- 10, 10\r\n}\r\n", {{1020, 10, 10, 0, 0, 0, 0, kGlada}}},
    {"minus minus apart", "Glada {\r\noffset 1000, 0\r\n30 - - 10, 10\r\n}\r\n", {{1020, 10, 10, 0, 0, 0, 0, kGlada}}},
    {"negative x and y, one parameter", "Glada {\r\noffset 100, 50\r\n-16, -8 <3>\r\n}\r\n", {{84, 0, 42, 3, 0, 0, 0, kGlada}}},
    {"two parameters", "Glada {\r\n5, 5 <1,2>\r\n}\r\n", {{5, 0, 5, 1, 2, 0, 0, kGlada}}},
    {"four parameters", "Glada {\r\n5, 5 <1, 2, 3, 255>\r\n}\r\n", {{5, 0, 5, 1, 2, 3, 255, kGlada}}},
    {"block offset adds to the global one", "globaloffset 10, 20\r\nGlada {\r\noffset 5, 6\r\n1, 1\r\n}\r\n",
     {{16, 0, 27, 0, 0, 0, 0, kGlada}}},
    {"a new block starts at the global offset", "Glada {\r\noffset 500, 0\r\n1, 1\r\n}\r\nStar {\r\n2, 2\r\n}\r\n",
     {{2, 0, 2, 0, 0, 0, 0, kStar}, {501, 0, 1, 0, 0, 0, 0, kGlada}}},
    {"equal trigger x keep the text order",
     "Glada {\r\n300, 1\r\n100, 2\r\n}\r\nStar {\r\n100, 3\r\n}\r\n",
     {{100, 0, 2, 0, 0, 0, 0, kGlada}, {100, 0, 3, 0, 0, 0, 0, kStar}, {300, 0, 1, 0, 0, 0, 0, kGlada}}},
    {"comments, blank lines and LF line ends", "; head\n\nGlada { ; the block\n\n  7, 8 ; a comment\n}\n",
     {{7, 0, 8, 0, 0, 0, 0, kGlada}}},
    {"comments with CR LF", "Glada {\r\n7, 8 ; a comment\r\n}\r\n", {{7, 0, 8, 0, 0, 0, 0, kGlada}}},
    {"empty file", "", {}},
};

TEST_F(EnemyListTest, GrammarTable)
{
    for (const GrammarCase& c : kGrammar) {
        SCOPED_TRACE(c.name);
        const std::vector<EnemyPlacement> r = Parse(c.text);
        ASSERT_EQ(r.size(), c.records.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const Expected& e = c.records[i];
            EXPECT_EQ(r[i].triggerX, e.trigger) << i;
            EXPECT_EQ(r[i].xOffset, e.offset) << i;
            EXPECT_EQ(r[i].y, e.y) << i;
            EXPECT_EQ(r[i].p1, e.p1) << i;
            EXPECT_EQ(r[i].p2, e.p2) << i;
            EXPECT_EQ(r[i].p3, e.p3) << i;
            EXPECT_EQ(r[i].p4, e.p4) << i;
            EXPECT_EQ(r[i].type, e.type) << i;
        }
    }
}

struct BadCase {
    const char* name;
    const char* text;
    uint8_t kind;
    const char* message; // start of the message
};

const BadCase kBad[] = {
    {"type in other letter case", "glada {\r\n1, 1\r\n}\r\n", kExceptionGeneral, "Enemy list: unknown object type \"glada\""},
    {"unknown type", "Nobody {\r\n1, 1\r\n}\r\n", kExceptionGeneral, "Enemy list: unknown object type"},
    {"end of file inside a block", "Glada {\r\n1, 1\r\n", kExceptionParse, "Enemy list: end of file inside a block"},
    {"missing number", "Glada {\r\n, 1\r\n}\r\n", kExceptionParse, "ParseNumber(): Failed"},
    {"missing y", "Glada {\r\n1,\r\n}\r\n", kExceptionParse, "ParseNumber(): Failed"},
    {"real number", "Glada {\r\n1.5, 1\r\n}\r\n", kExceptionParse, "ParseNumber(): Failed"},
    {"missing comma", "Glada {\r\n1 1\r\n}\r\n", kExceptionParse, "ParseSpecial(): Failed"},
    {"wrong special", "Glada {\r\n1 < 1\r\n}\r\n", kExceptionParse, "MatchSpecial(): Failed"},
    {"block without brace", "Glada\r\n1, 1\r\n}\r\n", kExceptionParse, "ParseSpecial(): Failed"},
    {"number at top level", "12 {\r\n}\r\n", kExceptionParse, "ParseName(): Failed"},
    {"text after the parts", "Glada {\r\n1, 1 <2> 3\r\n}\r\n", kExceptionParse, "MatchLineEnd(): Failed"},
    {"text after y", "Glada {\r\n1, 1 x\r\n}\r\n", kExceptionParse, "MatchLineEnd(): Failed"},
    {"brace not followed by a line end", "Glada {\r\n1, 1\r\n} Star\r\n", kExceptionParse, "MatchLineEnd(): Failed"},
    {"five parameters", "Glada {\r\n1, 1 <1,2,3,4,5>\r\n}\r\n", kExceptionParse, "MatchSpecial(): Failed"},
    {"unclosed parameters", "Glada {\r\n1, 1 <1,2\r\n}\r\n", kExceptionParse, "ParseSpecial(): Failed"},
    {"parameter above 255", "Glada {\r\n1, 1 <256>\r\n}\r\n", kExceptionParse, "Enemy list: parameter above 255"},
    {"x past 16 bits", "globaloffset 32000, 0\r\nGlada {\r\n800, 1\r\n}\r\n", kExceptionParse, "Enemy list: trigger x outside"},
    {"y past 16 bits", "Glada {\r\n1, -40000\r\n}\r\n", kExceptionParse, "Enemy list: y outside"},
    {"created x past 16 bits", "Glada {\r\n32000 + 1000, 1\r\n}\r\n", kExceptionParse, "Enemy list: x outside"},
    {"negative global offset", "globaloffset -5, 0\r\n", kExceptionParse, "ParseNumber(): Failed"},
};

TEST_F(EnemyListTest, BadTextTable)
{
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.name);
        try {
            Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.kind, c.kind) << e.message;
            EXPECT_EQ(std::strncmp(e.message, c.message, std::strlen(c.message)), 0) << e.message;
            EXPECT_NE(std::strstr(e.message, "list.txt"), nullptr) << e.message;
        }
    }
}

TEST_F(EnemyListTest, MoreThan512PlacementsAreRefused)
{
    std::string text = "Glada {\r\n";
    for (int i = 0; i < 512; ++i) {
        text += std::to_string(i) + ", 1\r\n";
    }
    EXPECT_EQ(Parse(text + "}\r\n").size(), 512u);
    try {
        Parse(text + "999, 1\r\n}\r\n");
        ADD_FAILURE() << "accepted";
    } catch (const ParseException& e) {
        EXPECT_NE(std::strstr(e.message, "more than 512 placements"), nullptr) << e.message;
    }
}

TEST_F(EnemyListTest, EncodedRecordIsLittleEndianFieldByField)
{
    const std::vector<EnemyPlacement> r = Parse("globaloffset 100, 0\r\nGlada {\r\n50, 200 <1,2,3,4>\r\n-300 + 2, -2\r\n}\r\n");
    const std::vector<uint8_t> bytes = EncodeEnemyList(r);
    const std::vector<uint8_t> expected = {0x02, 0x00,                                         //
                                           0x38, 0xFF, 0x02, 0x00, 0xFE, 0xFF, 0, 0, 0, 0, 14, 0, // -200, 2, -2
                                           0x96, 0x00, 0x00, 0x00, 0xC8, 0x00, 1, 2, 3, 4, 14, 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(EnemyListTest, ConvertAndReadBackRoundTrip)
{
    zarn_writers::EnemyListSpec spec;
    spec.sections.push_back({true, 100, 10, {}});
    spec.sections[0].blocks.push_back({"Glada", true, 1000, 0,
                                       {{30, 5, zarn_writers::PlacementSpec::Form::Plus, 20, {1}},
                                        {30, 6, zarn_writers::PlacementSpec::Form::Minus, 10, {}},
                                        {-30, -6, zarn_writers::PlacementSpec::Form::MinusMinus, 10, {1, 2, 3, 4}}}});
    spec.sections[0].blocks.push_back({"Star", false, 0, 0, {{3000, 200, {}, 0, {}}, {7000, 200, {}, 0, {}}}});
    ASSERT_TRUE(zarn_writers::WriteEnemyListText("../level2.txt", spec));
    ConvertEnemyList("level2.enl", "../level2.txt");
    Level& level = ActiveLevel;
    level.spawnIndex = 7;
    LevelReadEnemyList(level, "level2");
    EXPECT_EQ(level.spawnIndex, 0u);
    EXPECT_EQ(level.placements[0].triggerX, 1060);
    EXPECT_EQ(level.placements[0].xOffset, 10);
    EXPECT_EQ(level.placements[0].y, 4);
    EXPECT_EQ(level.placements[0].p4, 4);
    EXPECT_EQ(level.placements[1].triggerX, 1110); // 30 - 10: triggered at 1100 + 10
    EXPECT_EQ(level.placements[1].xOffset, 20);
    EXPECT_EQ(level.placements[1].y, 16);
    EXPECT_EQ(level.placements[2].triggerX, 1130); // 30 + 20
    EXPECT_EQ(level.placements[2].xOffset, 20);
    EXPECT_EQ(level.placements[2].y, 15);
    EXPECT_EQ(level.placements[2].p1, 1);
    EXPECT_EQ(level.placements[3].triggerX, 3100);
    EXPECT_EQ(level.placements[3].type, kStar);
    EXPECT_EQ(level.placements[4].triggerX, 7100);
    EXPECT_EQ(level.placements[5].triggerX, 32767); // empty filler
    EXPECT_EQ(level.placements[5].type, 0);
    EXPECT_EQ(level.placements[511].triggerX, 32767);
}

TEST_F(EnemyListTest, MissingOrBadTextKeepsTheOldFile)
{
    const std::vector<uint8_t> old = zarn_writers::BuildEnlFile({{100, 0, 5, {}, kGlada}});
    WriteBytes("level4.enl", old);
    ConvertEnemyList("level4.enl", "../level4.txt"); // no text: reported, old file kept
    EXPECT_EQ(testing_support::ReadFile(std::filesystem::current_path() / "level4.enl"), old);
    WriteText("../level4.txt", "Glada {\r\n1, 1\r\n");
    EXPECT_THROW(ConvertEnemyList("level4.enl", "../level4.txt"), ParseException);
    EXPECT_EQ(testing_support::ReadFile(std::filesystem::current_path() / "level4.enl"), old);
    EXPECT_FALSE(std::filesystem::exists("level4.enl.tmp"));
}

TEST_F(EnemyListTest, LoadEnemyListsConvertsAllSix)
{
    for (int i = 1; i <= 6; ++i) {
        WriteText("../level" + std::to_string(i) + ".txt", "Star {\r\n" + std::to_string(i * 100) + ", 1\r\n}\r\n");
    }
    testing::internal::CaptureStdout();
    LoadEnemyLists();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Lade Gegnerlisten...\n");
    for (int i = 1; i <= 6; ++i) {
        const std::vector<uint8_t> bytes = testing_support::ReadFile(std::filesystem::current_path() / ("level" + std::to_string(i) + ".enl"));
        ASSERT_EQ(bytes.size(), 14u);
        EXPECT_EQ(bytes[2] | (bytes[3] << 8), i * 100);
    }
}

struct BadEnl {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;
};

TEST_F(EnemyListTest, BadEnlFilesAreRefused)
{
    const std::vector<uint8_t> two = zarn_writers::BuildEnlFile({{100, 0, 5, {}, kGlada}, {200, 0, 5, {}, kStar}});
    std::vector<uint8_t> huge = zarn_writers::BuildEnlFile(std::vector<zarn_writers::EnlRecord>(513));
    std::vector<uint8_t> lies = two;
    lies[0] = 0xFF;
    lies[1] = 0xFF;
    const BadEnl cases[] = {
        {"empty", {}, "cut short before its count"},
        {"one byte", {1}, "cut short before its count"},
        {"cut inside a record", std::vector<uint8_t>(two.begin(), two.end() - 1), "cut short"},
        {"cut after the first record", std::vector<uint8_t>(two.begin(), two.begin() + 14), "cut short"},
        {"odd trailing byte", [&] { auto b = two; b.push_back(0); return b; }(), "length does not match its count"},
        {"513 records", huge, "more than 512 placements"},
        {"count 65535", lies, "more than 512 placements"},
    };
    for (const BadEnl& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("level3.enl", c.bytes);
        try {
            LevelReadEnemyList(ActiveLevel, "level3");
            ADD_FAILURE() << "accepted";
        } catch (const ParseException& e) {
            EXPECT_NE(std::strstr(e.message, "level3.enl"), nullptr) << e.message;
            EXPECT_NE(std::strstr(e.message, c.fault), nullptr) << e.message;
        }
    }
    // 512 records are fine.
    WriteBytes("level3.enl", zarn_writers::BuildEnlFile(std::vector<zarn_writers::EnlRecord>(512, {5, 0, 0, {}, kStar})));
    LevelReadEnemyList(ActiveLevel, "level3");
    EXPECT_EQ(ActiveLevel.placements[511].triggerX, 5);
}

TEST_F(EnemyListTest, EnlTypeAbove205IsFatal9)
{
    WriteBytes("level1.enl", zarn_writers::BuildEnlFile({{100, 0, 5, {}, 206}}));
    EXPECT_FATAL(LevelReadEnemyList(ActiveLevel, "level1"), 9, 206);
}

TEST_F(EnemyListTest, MissingEnlIsFatal29)
{
    ActiveLevel.levelIndex = 4;
    EXPECT_FATAL(LevelReadEnemyList(ActiveLevel, "level5"), 29, 0x104);
}

TEST_F(EnemyListTest, WriterTextParsesBackToTheSameRecords)
{
    zarn_writers::EnemyListSpec spec;
    spec.sections.push_back({});
    zarn_writers::PlacementBlock block{"Glada", false, 0, 0, {}};
    for (int i = 0; i < 50; ++i) {
        block.placements.push_back({(i * 7919) % 3000 - 100, i - 25, zarn_writers::PlacementSpec::Form::Plain, 0,
                                    {uint8_t(i), uint8_t(i * 3)}});
    }
    spec.sections[0].blocks.push_back(block);
    const std::vector<EnemyPlacement> r = Parse(zarn_writers::BuildEnemyListText(spec));
    ASSERT_EQ(r.size(), 50u);
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_LE(r[i - 1].triggerX, r[i].triggerX);
    }
    int found = 0;
    for (const EnemyPlacement& p : r) {
        if (p.triggerX == (7 * 7919) % 3000 - 100) {
            EXPECT_EQ(p.y, 7 - 25);
            EXPECT_EQ(p.p1, 7);
            EXPECT_EQ(p.p2, 21);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

} // namespace
