/*
 * Drives a Parser over short literal texts and checks the values it copies out, the exact message
 * it throws and the tokenizer state it leaves behind. ParserOn opens the parser in plain or
 * description mode; the calls then follow the order of the text, because a successful call uses up
 * the tokens it matched. Failing calls run inside ThrownMessage, which is given the expected
 * exception kind and returns the message to compare. Where a setting or the line number matters, a
 * test reaches straight into the parser's tokenizer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Parser.h"
#include "util_test_helpers.h"

namespace {

using util_test::MemoryStream;
using util_test::ThrownMessage;

// A parser over a text, kept with its stream.
struct ParserOn {
    // The initializer list builds stream first, so it exists when the body opens the parser on it.
    // The tests of tags and attributes pass true for description.
    explicit ParserOn(const std::string& text, bool description = false) : stream(text) {
        if (description) {
            parser.OpenDescription(stream.get());
        } else {
            parser.Open(stream.get());
        }
    }
    // Declared before parser, so it is built first and destroyed last: the parser does not outlive
    // its stream.
    MemoryStream stream;
    Parser parser;
};

// A message names the innermost operation that failed. MatchSpecial('{') on "}" does read a
// special character and then rejects it, so MatchSpecial() is named; on "x" there is no special
// character to read, so ParseSpecial() is named. MatchName() and ParseName() split the same way.
TEST(Parser, ExpectationsTable) {
    using Op = std::function<void(Parser&)>;
    // The rows share these targets by reference and only the outcome is checked here; the values
    // are checked in ResultsAreCopiedOut.
    String s;
    int32_t n = 0;
    char c = 0;
    const struct {
        const char* name;
        std::string text;
        Op op;
        const char* message;  // nullptr: must succeed
    } cases[] = {
        {"ParseString match", "\"abc\"", [&](Parser& p) { p.ParseString(s); }, nullptr},
        {"ParseString on a name", "abc", [&](Parser& p) { p.ParseString(s); }, "ParseString(): Failed"},
        {"ParseName match", "abc", [&](Parser& p) { p.ParseName(s); }, nullptr},
        {"ParseName on a string", "\"abc\"", [&](Parser& p) { p.ParseName(s); }, "ParseName(): Failed"},
        {"ParseNumber match", "17", [&](Parser& p) { p.ParseNumber(n); }, nullptr},
        {"ParseNumber on a real", "2.5", [&](Parser& p) { p.ParseNumber(n); }, "ParseNumber(): Failed"},
        {"ParseNumber at the end", "", [&](Parser& p) { p.ParseNumber(n); }, "ParseNumber(): Failed"},
        {"ParseSpecial match", "=", [&](Parser& p) { p.ParseSpecial(c); }, nullptr},
        {"ParseSpecial on a number", "5", [&](Parser& p) { p.ParseSpecial(c); }, "ParseSpecial(): Failed"},
        {"MatchSpecial match", "{", [&](Parser& p) { p.MatchSpecial('{'); }, nullptr},
        {"MatchSpecial other special", "}", [&](Parser& p) { p.MatchSpecial('{'); }, "MatchSpecial(): Failed"},
        {"MatchSpecial no special", "x", [&](Parser& p) { p.MatchSpecial('{'); }, "ParseSpecial(): Failed"},
        {"MatchLineEnd match", "\n", [&](Parser& p) { p.MatchLineEnd(); }, nullptr},
        {"MatchLineEnd on a name", "x\n", [&](Parser& p) { p.MatchLineEnd(); }, "MatchLineEnd(): Failed"},
        {"MatchName match", "level", [&](Parser& p) { p.MatchName("level"); }, nullptr},
        {"MatchName other name", "levels", [&](Parser& p) { p.MatchName("level"); }, "MatchName(): Failed"},
        {"MatchName no name", "7", [&](Parser& p) { p.MatchName("level"); }, "ParseName(): Failed"},
        {"malformed number passes through", "7q", [&](Parser& p) { p.ParseNumber(n); },
         "ReadNumberToken(): Failed"},
    };
    // A new parser for each row keeps a row that threw halfway from affecting the next.
    for (const auto& row : cases) {
        ParserOn on(row.text);
        if (row.message == nullptr) {
            EXPECT_NO_THROW(row.op(on.parser)) << row.name;
        } else {
            EXPECT_EQ(ThrownMessage([&] { row.op(on.parser); }, kExceptionParse), row.message) << row.name;
        }
    }
}

TEST(Parser, ResultsAreCopiedOut) {
    // The blank before the line end is skipped as white space, so MatchLineEnd() succeeds right
    // after the plus sign.
    ParserOn on("\"a string\" name 42 + \n");
    String s, name;
    int32_t n = 0;
    char c = 0;
    on.parser.ParseString(s);
    on.parser.ParseName(name);
    on.parser.ParseNumber(n);
    on.parser.ParseSpecial(c);
    on.parser.MatchLineEnd();
    // Compared only after all five calls, so a later call that disturbed an earlier result would
    // show.
    EXPECT_STREQ(s.Text(), "a string");
    EXPECT_STREQ(name.Text(), "name");
    EXPECT_EQ(n, 42);
    EXPECT_EQ(c, '+');
}

TEST(Parser, NumberList) {
    {
        ParserOn on("1,2,3");
        int32_t v[3] = {};
        // The count fixes the shape: three numbers need exactly two commas between them.
        on.parser.ParseNumberList(3, v);
        EXPECT_EQ(v[0], 1);
        EXPECT_EQ(v[1], 2);
        EXPECT_EQ(v[2], 3);
    }
    {
        ParserOn on("1;2");
        // A semicolon is not special by default and would make the number itself malformed. It has
        // to be set after opening, which resets the table. Now 1 ends cleanly and the separator
        // check is what fails.
        on.parser.tokenizer.specials[static_cast<unsigned char>(';')] = 1;
        int32_t v[2] = {};
        EXPECT_EQ(ThrownMessage([&] { on.parser.ParseNumberList(2, v); }, kExceptionParse), "MatchSpecial(): Failed");
    }
    {
        // Here the comma matches and the second element is at fault, so the message comes from
        // ParseNumber().
        ParserOn on("1,x");
        int32_t v[2] = {};
        EXPECT_EQ(ThrownMessage([&] { on.parser.ParseNumberList(2, v); }, kExceptionParse), "ParseNumber(): Failed");
    }
}

TEST(Parser, TentativeOperationsLeaveNoTrace) {
    ParserOn on("alpha = beta\n");
    Parser& p = on.parser;
    // Two ways to fail on the same token: a name with other text, and a token of another kind.
    // Both must put "alpha" back, or ParseName() below would read something else.
    EXPECT_FALSE(p.TryMatchName("beta"));
    EXPECT_FALSE(p.TryMatchSpecial('='));
    String name;
    p.ParseName(name);
    EXPECT_STREQ(name.Text(), "alpha");
    // The kind is right but the character is wrong; the equals sign must still be there for the
    // next try.
    EXPECT_FALSE(p.TryMatchSpecial('-'));
    EXPECT_TRUE(p.TryMatchSpecial('='));
    EXPECT_TRUE(p.TryMatchName("beta"));
    EXPECT_FALSE(p.TryMatchName("beta"));  // the line end is next
    p.MatchLineEnd();
    EXPECT_EQ(p.tokenizer.line, 2u);
    // A try at the end restores the end-passed flag too.
    EXPECT_FALSE(p.TryMatchName("x"));
    // If the first try had left endPassed set, this one would throw "GetNextToken(): File end
    // passed" instead of returning false.
    EXPECT_FALSE(p.TryMatchName("x"));
    EXPECT_EQ(p.tokenizer.endPassed, 0);
}

// Over bytes in memory the operations read as over a stream, and a message
// names the file given.
TEST(Parser, OpenMemoryReadsLikeAStream) {
    const std::string text = "alpha = 1, 2, 3\r\nbeta 2.5\n";
    Parser p;
    p.OpenMemory(text.data(), static_cast<uint32_t>(text.size()), "mem.txt");
    EXPECT_FALSE(p.TryMatchName("beta"));
    p.MatchName("alpha");
    p.MatchSpecial('=');
    int32_t values[3] = {};
    p.ParseNumberList(3, values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    p.MatchLineEnd();
    p.MatchName("beta");
    int32_t n = 0;
    // 2.5 is a well-formed real, so the tokenizer accepts it and ParseNumber(), which takes
    // integers only, is the one to refuse it.
    EXPECT_EQ(ThrownMessage([&] { p.ParseNumber(n); }, kExceptionParse),
              "ParseNumber(): Failed (file \"mem.txt\", line 2)");
    p.Close();
}

TEST(Parser, DescriptionAttributes) {
    ParserOn on("<font picture=\"a.png\" height=\"22\" rect=\"1, 2,3,4\"/>", true);
    Parser& p = on.parser;
    String picture;
    int32_t height = 0;
    int32_t rect[4] = {};
    // Filled with 9 so that a write by the failed try below would be noticed.
    int32_t place[3] = {9, 9, 9};
    p.MatchTagStart("font");
    p.ParseStringAttribute("picture", picture);
    p.ParseNumberAttribute("height", height);
    // The quotes around a number are read as special characters, which needs quoted strings off
    // for a while. Left off, the next string attribute would no longer arrive as one string token.
    EXPECT_EQ(p.tokenizer.quotedStrings, 1);  // turned on again
    EXPECT_TRUE(p.TryParseListAttribute("rect", 4, rect));
    // The next token is the slash, so the attribute is absent. The try must leave the slash unread
    // for MatchEmptyTagEnd().
    EXPECT_FALSE(p.TryParseListAttribute("place", 3, place));
    p.MatchEmptyTagEnd();
    EXPECT_STREQ(picture.Text(), "a.png");
    EXPECT_EQ(height, 22);
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[3], 4);
    EXPECT_EQ(place[0], 9);
}

// A whole picture-font description with comments and line ends between the
// elements, read the way the font reader reads it.
TEST(Parser, DescriptionFileEndToEnd) {
    const std::string text =
        "<!-- picture font\n  two lines -->\r\n"
        "<font picture=\"digits.png\" height=\"16\" ascend=\"12\" descend=\"4\" gap=\"1\">\n"
        "  <char id=\"48\" rect=\"0,0,8,16\"/>\n"
        "  <!-- a range -->\n"
        "  <chars ids=\"49,57\" rect=\"8,0,8,16\" place=\"0,0,9\"/>\n"
        "</font>\n";
    ParserOn on(text, true);
    Parser& p = on.parser;
    p.MatchTagStart("font");
    String picture;
    int32_t metrics[4];
    p.ParseStringAttribute("picture", picture);
    // Attributes are matched at the current position, so these calls must keep the order of the
    // text.
    p.ParseNumberAttribute("height", metrics[0]);
    p.ParseNumberAttribute("ascend", metrics[1]);
    p.ParseNumberAttribute("descend", metrics[2]);
    p.ParseNumberAttribute("gap", metrics[3]);
    p.MatchTagEnd();
    int elements = 0;
    int32_t lastPlace[3] = {};
    for (;;) {
        int32_t rect[4], ids[2], place[3] = {};
        // Names are compared whole, so "char" does not match the start of "chars"; the failed try
        // also puts the angle bracket back for the second one. At the closing tag both tries fail
        // and the loop ends with that tag unread.
        if (p.TryMatchTagStart("char")) {
            p.ParseNumberAttribute("id", ids[0]);
        } else if (p.TryMatchTagStart("chars")) {
            p.ParseListAttribute("ids", 2, ids);
        } else {
            break;
        }
        p.ParseListAttribute("rect", 4, rect);
        // Only the second element has a place, so lastPlace ends with its values.
        if (p.TryParseListAttribute("place", 3, place)) std::copy(place, place + 3, lastPlace);
        p.MatchEmptyTagEnd();
        ++elements;
    }
    p.MatchClosingTag("font");
    Token t;
    p.tokenizer.GetNextToken(t);
    EXPECT_EQ(t.type, TokenType::EndOfFile);
    EXPECT_STREQ(picture.Text(), "digits.png");
    EXPECT_EQ(metrics[0], 16);
    EXPECT_EQ(metrics[3], 1);
    EXPECT_EQ(elements, 2);
    EXPECT_EQ(lastPlace[2], 9);
    // The comment's two lines are not counted; the other five are.
    EXPECT_EQ(p.tokenizer.line, 7u);
}

TEST(Parser, DescriptionErrors) {
    // Quotes are read as special characters, hence ParseSpecial() for a missing one. In the short
    // list the closing quote stands where a comma is due: it is a special character, but the wrong
    // one, so MatchSpecial() reports it.
    const struct {
        const char* name;
        std::string text;
        std::function<void(Parser&)> op;
        const char* message;
    } cases[] = {
        {"unquoted number", "height=22", [](Parser& p) { int32_t v; p.ParseNumberAttribute("height", v); },
         "ParseSpecial(): Failed"},
        {"missing closing quote", "height=\"22", [](Parser& p) { int32_t v; p.ParseNumberAttribute("height", v); },
         "ParseSpecial(): Failed"},
        {"short list", "rect=\"1,2\"", [](Parser& p) { int32_t v[4]; p.ParseListAttribute("rect", 4, v); },
         "MatchSpecial(): Failed"},
        {"wrong attribute", "width=\"1\"", [](Parser& p) { int32_t v; p.ParseNumberAttribute("height", v); },
         "MatchName(): Failed"},
        {"wrong closing tag", "</fnt>", [](Parser& p) { p.MatchClosingTag("font"); }, "MatchName(): Failed"},
        {"unterminated comment", "<!-- x", [](Parser& p) { p.MatchTagStart("font"); },
         "PassUntilXMLCommentEnd(): File end reached"},
    };
    for (const auto& c : cases) {
        // Description mode also turns on XML comments, without which the last row would not reach
        // the comment reader.
        ParserOn on(c.text, true);
        EXPECT_EQ(ThrownMessage([&] { c.op(on.parser); }, kExceptionParse), c.message) << c.name;
    }
}

TEST(Parser, MessagesNameTheFileWhenGiven) {
    MemoryStream stream("a\nb 7.5");
    Parser p;
    p.Open(stream.get(), "tweak.txt");
    String s;
    int32_t n;
    p.ParseName(s);
    p.MatchLineEnd();
    p.ParseName(s);
    EXPECT_EQ(ThrownMessage([&] { p.ParseNumber(n); }, kExceptionParse),
              "ParseNumber(): Failed (file \"tweak.txt\", line 2)");
}

}  // namespace
