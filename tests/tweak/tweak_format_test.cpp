// The tweak text format: reading every type, recovering from bad lines,
// structural faults, the writer's exact layout, round trips and the rate
// conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Exception.h"
#include "Parser.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"
#include "tweak_fixture.h"

namespace {

// Reads a text through a tokenizer that names the file "fixture.txt".
void ReadText(const std::string& text, TweakList root) {
    // The temporary file is opened in binary update mode, so CR LF line ends reach the tokenizer
    // as written. ASSERT_NE returns from this helper alone, not from the test, and compiles only
    // in a function that returns void.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    Parser parser;
    parser.Open(f, "fixture.txt");
    SetupTweakTokenizer(parser);
    // The parser and the file are closed on both paths. The exception then goes on to the test,
    // which looks at its message or at the values read before it.
    try {
        ReadTweakBlock(parser, true, root);
    } catch (...) {
        parser.Close();
        std::fclose(f);
        throw;
    }
    parser.Close();
    std::fclose(f);
}

// Two snapshots of the same list can be compared with ==. The bytes are appended, so the vector
// has to start empty.
std::vector<uint8_t> Snapshot(TweakList list) {
    std::vector<uint8_t> bytes;
    AppendTweakVariableBytes(list, bytes);
    return bytes;
}

// Overwrites the whole fixture with its defaults to get the text, so a test must call
// ScrambleFixture again before the read it wants to observe.
std::string DefaultText(const char* key) {
    SetTweakDefaults(FixtureRoot());
    return FixtureValueText(key);
}

// These two are markers and TableOfLines compares their addresses, not their letters. A case must
// name the constant: a literal with the same text may have another address and would be taken as
// the expected value.
constexpr const char* kDefault = "<default>";
constexpr const char* kUnchanged = "<unchanged>";

struct LineCase {
    const char* lines; // inside the group "fix"; '\n' stands for the line end under test
    const char* key;
    const char* expect; // the value as written, kDefault or kUnchanged
};

// Out-of-range values depend on the type. The single byte clamps 300 to 255, while the byte list
// keeps the low byte, 257 - 256 = 1. rb is held to 10..20, so 5 gives 10 and 25 gives 20. mb keeps
// the low four bits of $FF, 15. Integer lists are written in columns of five joined by a comma and
// a space, hence the leading blanks.
const LineCase kLineCases[] = {
    {"b = true", "b", "true"},
    {"b = false", "b", "false"},
    {"b = TRUE", "b", kDefault}, // names are compared as written
    {"b = 1", "b", kDefault},
    {"i = 42", "i", "42"},
    {"i = $1F", "i", "31"},
    {"i = 0x1F", "i", "31"},
    {"i = -5", "i", kDefault}, // no sign on unsigned types
    {"i = 1.5", "i", kDefault},
    {"i = abc", "i", kDefault},
    {"i =", "i", kDefault},
    {"i = 5 6", "i", kDefault},
    {"i 5", "i", kDefault},
    {"i = 12a", "i", kDefault}, // the tokenizer's own error, inside the handler
    {"t = 30", "t", "30"},
    {"s = -5", "s", kDefault},
    {"a = 3", "a", "3"},
    {"si = -5", "si", "-5"},
    {"si = 7", "si", "7"},
    {"si = - 7", "si", "-7"},
    {"il = 1, 2, 3", "il", "    1,     2,     3"},
    {"il = 1", "il", "    1,     9,     9"},             // short: the rest default
    {"il = 1, 2, 3, 4, 5", "il", "    1,     2,     3"}, // long: extras dropped
    {"sl = -5, 5", "sl", "   -5,     5,     9"},         // a sign inside a list is fine
    {"tl = 1,", "tl", kDefault},
    {"al = 10, -20, 30", "al", "   10,   -20,    30"},
    {"by = 300", "by", "255"},
    {"by = 8", "by", "8"},
    {"by = -1", "by", kDefault},
    {"bl = 1, 2, 3", "bl", "1, 2, 3"},
    {"bl = 1, 2", "bl", kDefault},
    {"bl = 1, 2, 3, 4", "bl", kDefault}, // too many fails at the line end
    {"bl = 257, 2, 3", "bl", "1, 2, 3"}, // low byte
    {"rb = 5", "rb", "10"},
    {"rb = 25", "rb", "20"},
    {"rb = 15", "rb", "15"},
    {"mb = $FF", "mb", "15"},
    {"col = $123456", "col", "$123456"},
    {"col = $1234567", "col", "$FFFFFF"},
    {"col = $FFFFFFFF", "col", "$000000"},
    {"hex = $DEADBEEF", "hex", "$DEADBEEF"},
    {"size = 320x200", "size", "320x200"},
    {"size = 320", "size", kDefault},
    {"str = \"hello world\"", "str", "\"hello world\""},
    {"str = \"open", "str", kDefault}, // unterminated: the next line still reads
    {"str = 5", "str", kDefault},
    {"ch = 3", "ch", "3"},
    {"ch = 7", "ch", kDefault},
    {"mode = hi", "mode", "HI"}, // choices ignore case
    {"mode = MID", "mode", "Mid"},
    {"mode = $1", "mode", kDefault},
    {"tup = 5, true", "tup", "5, true"},
    {"tup = 5", "tup", kDefault},
    {"I = 5", "i", kUnchanged}, // keys are case-sensitive: unknown, skipped
    {"unknown = 5", "i", kUnchanged},
    {"unknown += 5 6 \"x", "i", kUnchanged},
    {"Teile = 5", "i", kUnchanged},
    {"inner {\n\t\tv = 5\n\t}", "v", "5"},
    {"inner { ; opens\n\t\tv = 6 ; six\n\t}", "v", "6"},
    {"nogroup {\n\t\tv = 5\n\t}", "v", kUnchanged},
    {"nogroup { ; c\n\t\tzz zz \"x\n}", "i", kUnchanged},
    {"nogroup {\n\t\tdeeper {\n\t\t\tv = 5\n\t\t}\n\t\tv = 6\n\t}", "v", kUnchanged},
    {"nogroup {\n\t\tdeeper {\n\t\t}\n\t}\n\ti = 44", "i", "44"},
    {"\"stray string\" 12 3.5", "i", kUnchanged},
};

// The comment goes behind the last line of a case; inner lines of a nested block get the line end
// alone.
struct Variant {
    const char* name;
    const char* eol;
    const char* comment;
};
const Variant kVariants[] = {
    {"LF", "\n", ""},
    {"CRLF", "\r\n", ""},
    {"LF+comment", "\n", " ; note"},
    {"CRLF+comment", "\r\n", " ; note"},
};

// The search goes on behind the inserted text. Without that step, replacing "\n" by "\r\n" would
// find the new "\n" again and not end: in "a\nb" the match is at 1 and the next search starts at
// 3, on the "b". The pattern must not be empty.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
        s.replace(pos, from.size(), to);
    }
    return s;
}

// The expected text is worked out first because both helpers change the fixture. The second
// scramble then gives the read a known start, and kUnchanged relies on ScrambleFixture setting the
// same values both times.
TEST(TweakRead, TableOfLines) {
    for (const LineCase& c : kLineCases) {
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::string(c.lines) + " [" + v.name + "]");
            std::string expect;
            if (c.expect == kDefault) {
                expect = DefaultText(c.key);
            } else if (c.expect == kUnchanged) {
                ScrambleFixture();
                expect = FixtureValueText(c.key);
            } else {
                expect = c.expect;
            }
            std::string eol = v.eol;
            // For "i = 42" with LF this builds "fix {\n\ti = 42\n\tsentinel = 77\n}\n". The
            // sentinel line shows that the reader found the next line again after a bad one.
            std::string text = "fix {" + eol + "\t" + Replace(c.lines, "\n", eol) + v.comment + eol +
                               "\tsentinel = 77" + eol + "}" + eol;
            ScrambleFixture();
            // A bad value must not throw. If it does, the whole test stops here, since the values
            // of an aborted read prove nothing about the case.
            ASSERT_NO_THROW(ReadText(text, FixtureRoot()));
            EXPECT_EQ(FixtureValueText(c.key), expect);
            EXPECT_EQ(Fix.sentinel, 77) << "the line after the case was lost";
        }
    }
}

TEST(TweakRead, StoredWordsOfColoursAndEnumerations) {
    ScrambleFixture();
    ReadText("fix {\n\tcol = $123456\n\tch = 3\n\tmode = hi\n}\n", FixtureRoot());
    // The stored word carries FF in its top byte on top of the six digits in the text.
    EXPECT_EQ(Fix.col, 0xFF123456u);
    EXPECT_EQ(Fix.ch, 2); // the value 3 is the third choice
    EXPECT_EQ(Fix.mode, 2);
    ReadText("fix {\n\tcol = $FFFFFFFF\n}\n", FixtureRoot());
    // $FFFFFFFF ends as colour 0, which fits a clamp on a signed value: the word is -1 there.
    // $1000000 below is positive and one above the largest colour, so it ends at FFFFFF.
    EXPECT_EQ(Fix.col, 0xFF000000u);
    ReadText("fix {\n\tcol = $1000000\n}\n", FixtureRoot());
    EXPECT_EQ(Fix.col, 0xFFFFFFFFu);
}

TEST(TweakRead, TokenizerSettingsComeBackAfterAFailedValue) {
    // A failed enumeration (numbers off) and a failed size ('x' special)
    // must not leave the tokenizer changed for the lines after them.
    ScrambleFixture();
    // Each bad line is followed by one that a leftover setting would spoil. With numbers still
    // off, "i = 12" would fail. With 'x' still special, "xtrue" would split into "x" and "true".
    ReadText("fix {\n\tmode = zz\n\ti = 12\n\tsize = 1x\n\tb = xtrue\n\tsi = 3\n}\n", FixtureRoot());
    EXPECT_EQ(Fix.i, 12);
    // "xtrue" stays one unknown name, so b gets its default, false. The scramble makes sure that
    // false was not there before the read.
    EXPECT_EQ(FixtureValueText("b"), "false");
    EXPECT_EQ(Fix.si, 3);
}

TEST(TweakRead, LineCountStaysRightAfterSwallowedLineEnds) {
    // An unterminated string swallows its line end; the line count must still
    // be right for the message of a later structural fault.
    ScrambleFixture();
    try {
        ReadText("fix {\n\tstr = \"open\n\tstr = \"again\n\ti = 1\n}\n}\n", FixtureRoot());
        FAIL() << "no exception";
    } catch (const ParseException& e) {
        EXPECT_NE(std::strstr(e.message, "line 6"), nullptr) << e.message;
    }
    EXPECT_EQ(Fix.i, 1);
}

// The line counts from 1 and is where the reader stands when it notices the fault. "fix {\n\ti =
// 1\n" gives 3, behind the second line end, and the same text without the last line end gives 2.
struct StructuralCase {
    const char* text;
    const char* fault;
    int line;
};

// An unknown name is skipped when a special character follows, as in "unknown = 5", but is a fault
// before a number, as in "zz 5". A known variable without "=" merely gets its default, whereas a
// known group without "{" is a fault.
const StructuralCase kStructural[] = {
    {"}\n", "\"}\" outside any group", 1},
    {"fix {\n\ti = 1\n}\n}\n", "\"}\" outside any group", 4},
    {"fix {\n\ti = 1\n", "end of file inside a group", 3},
    {"fix {\r\n\ti = 1 ; c\r\n", "end of file inside a group", 3},
    {"fix\n", "\"fix\" is not followed by \"{\"", 1},
    {"\n\nfix = 5\n", "\"fix\" is not followed by \"{\"", 3},
    {"fix {\n\tzz 5\n}\n", "unknown name \"zz\" not followed by a special character", 2},
    {"= 5\n", "special character where a key is expected", 1},
    {"fix {\n\t, = 5\n}\n", "special character where a key is expected", 2},
    {"fix {\n\tinner {\n\t\tv = 1\n}\n", "end of file inside a group", 5},
    // The end of the file met while reading a value is the same fault.
    {"fix {\n\ti = 1", "end of file inside a group", 2},
    {"fix {\n\ti =", "end of file inside a group", 2},
};

TEST(TweakRead, StructuralFaultsNameFileLineAndFault) {
    for (const StructuralCase& c : kStructural) {
        SCOPED_TRACE(c.text);
        try {
            ReadText(c.text, FixtureRoot());
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no exception";
        } catch (const ParseException& e) {
            std::string message = e.message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
            EXPECT_NE(message.find("fixture.txt"), std::string::npos) << message;
            EXPECT_NE(message.find("line " + std::to_string(c.line) + ")"), std::string::npos) << message;
        }
    }
}

TEST(TweakRead, FileEndingInAValueLineAtTopLevelEndsTheReading) {
    static int32_t first = 0;
    static int32_t last = 0;
    static const TweakEntry kFlat[] = {TwInt("first", first, 1), TwInt("last", last, 2)};
    // The end of the file in a value line is a fault inside a group, but at the top level it ends
    // the reading normally. The table is passed as the root itself, so its keys need no group
    // around them.
    for (const char* text : {"first = 7\nlast = 8", "first = 7\nlast =", "first = 7\r\nlast = 8 ; c"}) {
        SCOPED_TRACE(text);
        // The reset keeps a value from the previous text from passing for this one. It also shows
        // that the 2 in last was set by the read.
        first = last = 0;
        EXPECT_NO_THROW(ReadText(text, kFlat));
        EXPECT_EQ(first, 7);
        EXPECT_EQ(last, 2); // a value line without its line end gets the default
    }
}

TEST(TweakRead, ValuesBeforeAStructuralFaultAreKept) {
    ScrambleFixture();
    // The group is not closed, so the read throws after both value lines. Values are stored line
    // by line and are not rolled back.
    EXPECT_THROW(ReadText("fix {\n\ti = 1\n\tsi = -2\n", FixtureRoot()), ParseException);
    EXPECT_EQ(Fix.i, 1);
    EXPECT_EQ(Fix.si, -2);
}

// ---- Defaults.

TEST(TweakDefaults, EveryTypeTakesItsDefault) {
    // Without the scramble, a variable that the defaults skip could pass by still holding the
    // right value from an earlier test.
    ScrambleFixture();
    SetTweakDefaults(FixtureRoot());
    EXPECT_EQ(Fix.b, 0);
    EXPECT_EQ(Fix.i, 5);
    EXPECT_EQ(Fix.si, -3);
    EXPECT_EQ(Fix.il, (std::array<int32_t, 3>{9, 9, 9}));
    EXPECT_EQ(Fix.bl, (std::array<uint8_t, 3>{4, 4, 4}));
    EXPECT_EQ(Fix.rb, 12);
    EXPECT_EQ(Fix.mb, 0x03);
    EXPECT_EQ(Fix.col, 0xFF102030u);
    EXPECT_EQ(Fix.hex, 0xABCDEF01u);
    EXPECT_EQ(Fix.size.width, 640);
    EXPECT_EQ(Fix.size.height, 480);
    EXPECT_STREQ(Fix.str.Text(), "abc");
    EXPECT_EQ(Fix.ch, 0);
    EXPECT_EQ(Fix.mode, 1);
    // The parts of the tuple and the variable of the nested group are checked too, so setting
    // defaults has to descend into both.
    EXPECT_EQ(Fix.tupInt, 4);
    EXPECT_EQ(Fix.tupBool, 1);
    EXPECT_EQ(Fix.inner, 1);
}

TEST(TweakDefaults, MaskIsNotAppliedToTheDefaultButToReadValues) {
    static uint8_t masked = 0;
    // The default has a bit outside the mask: 0x13 & 0x0F = 0x03. Setting the default keeps 0x13,
    // and reading the same number from text gives 0x03.
    static const TweakEntry kMasked[] = {TwMaskedByte("m", masked, 0x13, 0x0F)};
    SetTweakDefaults(kMasked);
    EXPECT_EQ(masked, 0x13);
    ReadText("m = $13\n", kMasked);
    EXPECT_EQ(masked, 0x03);
}

// ---- Writing.

struct DemoVars {
    int32_t wait;
    std::array<int32_t, 3> speeds;
    uint32_t tint;
    uint8_t level;
    uint8_t on;
} Demo;

const TweakEntry kDemoSub[] = {
    TwBool("on", Demo.on, true),
};
// A line break in a comment starts a second comment line, aligned under the first. The default of
// the choice is an index, so 2 is written as "3". The command holds no variable and leaves no line
// in the file.
const TweakEntry kDemo[] = {
    TwTime("wait", Demo.wait, 140, "Wartezeit"),
    TwSpeedList("speeds", Demo.speeds, 1408, "Eins\nZwei"),
    TwHeading("Teile"),
    TwColour("tint", Demo.tint, 0x123456),
    TwChoice("start_level", Demo.level, "1|2|3|4|5|6", 2),
    TwGroup("sub", kDemoSub),
    TwCommand("reset", 0),
};
// The literal is split before the "e" because a hex escape takes as many hex digits as follow;
// unsplit, "\xDFe" would be read as one escape.
const TweakEntry kDemoRoot[] = {
    TwGroup("demo", kDemo, "Gr\xFC\xDF" "e"),
};

TEST(TweakWrite, BlockLayoutByteForByte) {
    SetTweakDefaults(kDemoRoot);
    // Keys are padded to the longest one in their own block: "start_level" has 11 characters, so
    // "wait" gets 7 blanks more, while "on" in the nested group gets none. The names in the
    // comment block are aligned separately, to "speeds:".
    const std::string expected =
        "demo {\r\n"
        "\t;\r\n"
        "\t; Gr\xFC\xDF" "e\r\n"
        "\t;\r\n"
        "\t; wait:   Wartezeit\r\n"
        "\t; speeds: Eins\r\n"
        "\t;         Zwei\r\n"
        "\t;\r\n"
        "\twait        = 140\r\n"
        "\tspeeds      =  1408,  1408,  1408\r\n"
        "\t\r\n"
        "\t; --- Teile ---\r\n"
        "\ttint        = $123456\r\n"
        "\tstart_level = 3\r\n"
        "\tsub {\r\n"
        "\t\ton = true\r\n"
        "\t}\r\n"
        "}\r\n";
    EXPECT_EQ(FormatTweakFile(kDemoRoot), expected);
}

TEST(TweakWrite, EngineGroupGameMenuByteForByte) {
    // The registry is shared by the whole test program and may still hold groups of an earlier
    // test.
    ClearTweakRegistry();
    RegisterEngineTweakGroups();
    TweakList shared = TweakFileRoot(TweakFileShared);
    const TweakEntry* gameMenu = nullptr;
    for (const TweakEntry& e : shared) {
        if (std::strcmp(e.name, "game_menu") == 0) {
            gameMenu = &e;
        }
    }
    ASSERT_NE(gameMenu, nullptr);
    // The call on the single group entry sets the variables inside it, on which the expected text
    // depends.
    SetTweakDefault(*gameMenu);
    std::string out;
    // Level 0 puts the group's own line at the margin. The group has no comment of its own, so the
    // comment block holds just the one for the commented key.
    WriteTweakBlock(out, gameMenu->name, gameMenu->comment, 0, gameMenu->Children());
    const std::string expected =
        "game_menu {\r\n"
        "\t;\r\n"
        "\t; rtt__after_delay: Wartezeit, wenn man zum Titel zurueckkehrt\r\n"
        "\t;\r\n"
        "\twhite_in_speed   = 32\r\n"
        "\twhite_out_speed  = 32\r\n"
        "\tfade_in_speed    = 32\r\n"
        "\tfade_out_speed   = 32\r\n"
        "\tpre_delay        = 5\r\n"
        "\tafter_delay      = 5\r\n"
        "\trtt__after_delay = 16\r\n"
        "\trtt__music_delay = 16\r\n"
        "}\r\n";
    EXPECT_EQ(out, expected);
}

TEST(TweakWrite, EnumerationPastTheLastChoiceWritesTheLast) {
    SetTweakDefaults(FixtureRoot());
    // Set directly, because no name in a text leads to this index. The writer has to stay within
    // the list of names.
    Fix.mode = 9;
    EXPECT_EQ(FixtureValueText("mode"), "HI");
}

// ---- Round trips.

// Zeroes every variable of a list (each in its width), so that a read has to
// restore everything.
void ZeroVariables(TweakList list) {
    for (const TweakEntry& e : list) {
        switch (e.type) {
        case TweakType::Group:
        case TweakType::Tuple:
            // Groups and tuples have no bytes of their own to clear here; their parts are reached
            // by recursion.
            ZeroVariables(e.Children());
            break;
        case TweakType::Heading:
        case TweakType::Command:
            break;
        case TweakType::String:
            // A String is an object with internal state, so it is emptied through its own method.
            // Filling it with zero bytes would bypass that.
            static_cast<String*>(e.var)->Clear();
            break;
        default: {
            std::vector<uint8_t> bytes;
            // The width comes from the number of bytes that a list of this one entry yields, for
            // example 4 for an int32_t and 12 for a list of three. The copied entry still points
            // to the same variable.
            const TweakEntry one[] = {e};
            AppendTweakVariableBytes(one, bytes);
            std::memset(e.var, 0, bytes.size());
            break;
        }
        }
    }
}

TEST(TweakRoundTrip, FixtureDefaultsWrittenAndReadBackAreIdentical) {
    SetTweakDefaults(FixtureRoot());
    const std::vector<uint8_t> before = Snapshot(FixtureRoot());
    const std::string text = FormatTweakFile(FixtureRoot());
    ZeroVariables(FixtureRoot());
    // Guards the test itself: if zeroing changed nothing, a reader that did nothing would pass
    // too.
    ASSERT_NE(Snapshot(FixtureRoot()), before);
    ReadText(text, FixtureRoot());
    EXPECT_EQ(Snapshot(FixtureRoot()), before);
    // Writing again must give the same text, so a file does not drift when it is loaded and saved
    // repeatedly.
    EXPECT_EQ(FormatTweakFile(FixtureRoot()), text);
}

TEST(TweakRoundTrip, FixtureChangedValuesSurviveAWriteAndRead) {
    SetTweakDefaults(FixtureRoot());
    Fix.b = 1;
    Fix.si = -77;
    // 123456 is wider than the five columns of a list element, so the writer must not cut it and
    // the reader must not rely on columns.
    Fix.sl = {-1, 0, 123456};
    Fix.bl = {0, 128, 255};
    // The text holds just the six low digits and the reader puts FF back in the top byte. A word
    // with another top byte would not survive the trip.
    Fix.col = 0xFFABCDEF;
    Fix.hex = 0x80000000u;
    Fix.size = {1024, 768};
    Fix.str = "G\xE4nse";
    Fix.ch = 5;
    Fix.tupBool = 0;
    const std::vector<uint8_t> before = Snapshot(FixtureRoot());
    const std::string text = FormatTweakFile(FixtureRoot());
    ZeroVariables(FixtureRoot());
    ReadText(text, FixtureRoot());
    EXPECT_EQ(Snapshot(FixtureRoot()), before);
}

TEST(TweakRoundTrip, EngineGroupsDefaultsWrittenAndReadBackAreIdentical) {
    ClearTweakRegistry();
    RegisterEngineTweakGroups();
    for (int file = 0; file < TweakFileCount; ++file) {
        SCOPED_TRACE(file);
        // There is no check here that zeroing changed something: a file without registered groups
        // has an empty root, and its snapshots are empty before and after.
        TweakList root = TweakFileRoot(file);
        SetTweakDefaults(root);
        const std::vector<uint8_t> before = Snapshot(root);
        const std::string text = FormatTweakFile(root);
        ZeroVariables(root);
        ReadText(text, root);
        EXPECT_EQ(Snapshot(root), before);
    }
}

// ---- Rate conversion.

TEST(TweakRate, ElementFormulasTruncateTowardZero) {
    // The function pointer lets one table cover the three conversions.
    struct Case {
        int32_t (*convert)(int32_t);
        int32_t in;
        int32_t out;
    };
    // Times scale by 5/6, and 140 (116.67) is expected as 117. The speeds fit (6 * x + 2) / 5:
    // 1408 gives 8450 / 5 = 1690, and -1 gives -4 / 5 = 0. Negative values are not the mirror of
    // positive ones: acceleration 10 gives 14, but -10 gives -13. The last time needs a wide
    // intermediate, since 2000000000 * 5 does not fit in 32 bits.
    const Case cases[] = {
        {ConvertTweakTime, 60, 50},       {ConvertTweakTime, 140, 117},   {ConvertTweakTime, 1, 1},
        {ConvertTweakTime, -1, 0},        {ConvertTweakTime, -7, -5},     {ConvertTweakSpeed, 1408, 1690},
        {ConvertTweakSpeed, -5, -5},      {ConvertTweakSpeed, -1, 0},     {ConvertTweakSpeed, 32, 38},
        {ConvertTweakAccel, 10, 14},      {ConvertTweakAccel, -10, -13},  {ConvertTweakAccel, -1, -1},
        {ConvertTweakTime, 2000000000, 1666666667},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.convert(c.in), c.out) << c.in;
    }
}

TEST(TweakRate, ConversionGoesOnPastValuesThatBecomeZero) {
    SetTweakDefaults(FixtureRoot());
    // A nonzero value that becomes 0 is a failure. The 0 in the middle of al was 0 before, so it
    // is converted without being reported.
    Fix.t = -1;
    Fix.sl = {5, -1, 10};
    Fix.al = {10, 0, -10};
    std::vector<TweakRateFailure> failures;
    // The path starts empty and grows by group name, key and, in a list, the index: "fix.sl[1]".
    ConvertTweakRates(FixtureRoot(), "", failures);
    EXPECT_EQ(Fix.t, 0);
    EXPECT_EQ(Fix.s, 614);                              // 512 * 6 / 5, after the failure
    EXPECT_EQ(Fix.sl, (std::array<int32_t, 3>{6, 0, 12}));
    EXPECT_EQ(Fix.al, (std::array<int32_t, 3>{14, 0, -13}));
    EXPECT_EQ(Fix.i, 5);                                // plain ints stay
    EXPECT_EQ(Fix.il, (std::array<int32_t, 3>{9, 9, 9}));
    // ASSERT stops the test here if the count is wrong, since the lines below index both elements.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].key, "fix.t");
    // The report keeps the value from before the conversion; the variable itself already holds 0.
    EXPECT_EQ(failures[0].value, -1);
    EXPECT_EQ(failures[1].key, "fix.sl[1]");
}

} // namespace
