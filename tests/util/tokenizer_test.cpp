/*
 * Feeds small texts to the Tokenizer and compares the tokens, the messages and the position it
 * reaches. Describe() turns a token into a short text such as "int:31"; Lex() collects these up to
 * the end of the file, while LexError() and ReadError() return the message of the exception that
 * stops the reading. The tables run texts both through a stream and from memory and expect equal
 * results. Settings are applied after opening, because Open() resets them. The later tests drive a
 * Tokenizer by hand to check saved states, length limits, copies and streams that deliver too
 * little.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tokenizer.h"
#include "test_support.h"
#include "util_test_helpers.h"

namespace {

using util_test::MemoryStream;
using util_test::ThrownMessage;

// The tokenizer is passed along because a line-end token is shown with the current line. A token
// must therefore be described before the next one is read.
std::string Describe(const Token& t, const Tokenizer& tk) {
    switch (t.type) {
    case TokenType::Name: return std::string("name:") + t.text.Text();
    case TokenType::String: return std::string("string:") + t.text.Text();
    case TokenType::Integer: return "int:" + std::to_string(t.number.integer);
    case TokenType::Real: {
        char buffer[32];
        // Nine significant digits are enough to tell any two floats apart, so rounding shows:
        // 0.12345 prints as 0.123450004.
        std::snprintf(buffer, sizeof buffer, "real:%.9g", static_cast<double>(t.number.real));
        return buffer;
    }
    case TokenType::Special: return std::string("special:") + static_cast<char>(t.special);
    case TokenType::Keyword: return std::string("keyword:") + t.text.Text() + "=" + std::to_string(t.number.integer);
    // The count has already moved on when the token is returned, so the first line end reads
    // "eol@2".
    case TokenType::LineEnd: return "eol@" + std::to_string(tk.line);
    case TokenType::EndOfFile: return "eof";
    default: return "?";
    }
}

using LexSetup = std::function<void(Tokenizer&)>;

// How a test opens the tokenizer on its text: through a stream, or over the
// bytes in place.
enum class Source { Stream, Memory };

// Opens `text` from the stream over it or from memory.
void OpenText(Tokenizer& tk, MemoryStream& stream, const std::string& text, Source source) {
    // The stream is always built by the callers but is not used here. The bytes of text must stay
    // alive while tokens are read from them.
    if (source == Source::Memory) {
        tk.OpenMemory(text.data(), static_cast<uint32_t>(text.size()));
    } else {
        tk.Open(stream.get());
    }
}

// All tokens of `text` up to and including the end of the file.
std::vector<std::string> Lex(const std::string& text, const LexSetup& setup = nullptr,
                             Source source = Source::Stream) {
    MemoryStream stream(text);
    Tokenizer tk;
    OpenText(tk, stream, text, source);
    // Must follow the opening, which puts all settings back to their defaults.
    if (setup) setup(tk);
    std::vector<std::string> out;
    Token t;
    // The end-of-file token is stored before the loop ends, so a complete result closes with
    // "eof". The cap of 1000 keeps a tokenizer that never reaches the end from looping forever.
    do {
        tk.GetNextToken(t);
        out.push_back(Describe(t, tk));
    } while (t.type != TokenType::EndOfFile && out.size() < 1000);
    return out;
}

// The message of the exception of `kind` that reading up to `count` tokens
// from tk throws.
std::string ReadError(Tokenizer& tk, int count, uint8_t kind) {
    return ThrownMessage(
        [&] {
            Token t;
            // The count is only an upper limit; reading stops at the first exception.
            for (int i = 0; i < count; ++i) tk.GetNextToken(t);
        },
        kind);
}

// The message of the ParseException that reading all of `text` throws
// (with `fileName` given to the tokenizer when not null).
std::string LexError(const std::string& text, const LexSetup& setup = nullptr, const char* fileName = nullptr,
                     Source source = Source::Stream) {
    return ThrownMessage(
        [&] {
            // Opening happens inside the lambda, so an exception thrown there is captured too.
            MemoryStream stream(text);
            Tokenizer tk;
            if (source == Source::Memory) {
                tk.OpenMemory(text.data(), static_cast<uint32_t>(text.size()), fileName);
            } else {
                tk.Open(stream.get(), fileName);
            }
            if (setup) setup(tk);
            Token t;
            // The loop does not stop at the end-of-file token. A text without a fault thus ends in
            // "GetNextToken(): File end passed", which differs from the message a test expects.
            for (int i = 0; i < 1000; ++i) tk.GetNextToken(t);
        },
        kExceptionParse);
}

using Tokens = std::vector<std::string>;

const LexSetup kHex = [](Tokenizer& t) { t.hexNumbers = 1; };
const LexSetup kTweak = [](Tokenizer& t) {  // the tweak reader's set-up
    // No character starts a comment by default, so the semicolon has to be enabled here.
    t.commentStarters[static_cast<unsigned char>(';')] = 1;
    t.hexNumbers = 1;
};
const LexSetup kXml = [](Tokenizer& t) {
    t.SetXMLComments(true);
    // Elements may be spread over lines, so line ends are treated as mere white space.
    t.SetLineEndTokens(false);
};

TEST(Tokenizer, DefaultsAfterOpen) {
    MemoryStream stream("abc");
    Tokenizer tk;
    // Changed before opening on purpose: Open() must throw both settings away.
    tk.hexNumbers = 1;
    tk.specials[static_cast<unsigned char>('a')] = 1;
    tk.Open(stream.get());
    EXPECT_EQ(tk.size, 3u);
    EXPECT_EQ(tk.position, 0u);
    EXPECT_EQ(tk.line, 1u);
    EXPECT_EQ(tk.endPassed, 0);
    EXPECT_EQ(tk.lineEndTokens, 1);
    EXPECT_EQ(tk.xmlComments, 0);
    EXPECT_EQ(tk.quotedStrings, 1);
    EXPECT_EQ(tk.hexNumbers, 0);
    EXPECT_EQ(tk.numbers, 1);
    EXPECT_EQ(tk.decimalFractions, 1);
    EXPECT_EQ(tk.keywords, nullptr);
    for (unsigned char c : std::string(":><,)(^|&*/-+={}\"")) EXPECT_TRUE(tk.specials[c]) << c;
    int specials = 0, white = 0, comments = 0;
    for (int i = 0; i < 256; ++i) {
        specials += tk.specials[i] != 0;
        white += tk.whiteSpace[i] != 0;
        comments += tk.commentStarters[i] != 0;
    }
    // The loop above found the 17 expected characters; a total of 17 proves that there are no
    // others, the letter set earlier included.
    EXPECT_EQ(specials, 17);
    EXPECT_EQ(white, 4);
    EXPECT_EQ(comments, 0);
}

// One row of the table: a null setup means the defaults, and expected includes the closing "eof".
struct LexCase {
    const char* name;
    std::string text;
    LexSetup setup;
    Tokens expected;
};

// A dot with no digit after it is dropped while fractions are on, so ".x" gives the name x; with
// fractions off it belongs to the name. A minus sign is a special character, so "-3" is two tokens
// and callers must handle signs. Only five decimals count: 0.1234567 reads as 0.12345. Without
// hexNumbers a dollar sign is an ordinary name character.
TEST(Tokenizer, TokenTable) {
    // Integers are kept as 32 bits and shown as signed, so 4294967295 reads as -1, and $FF00FF00
    // as 4,278,255,360 - 4,294,967,296 = -16,711,936. An XML comment closes at the last two dashes
    // before the angle bracket, even when a third precedes them. An incomplete start such as "<!-"
    // is split into ordinary tokens.
    const LexCase cases[] = {
        {"assignment", "a=1.5\n", nullptr, {"name:a", "special:=", "real:1.5", "eol@2", "eof"}},
        {"crlf is one line end", "a\r\nb", nullptr, {"name:a", "eol@2", "name:b", "eof"}},
        {"lone cr", "a\rb", nullptr, {"name:a", "eol@2", "name:b", "eof"}},
        {"cr at the end", "a\r", nullptr, {"name:a", "eol@2", "eof"}},
        {"line ends off", "a\nb\r\nc", [](Tokenizer& t) { t.SetLineEndTokens(false); },
         {"name:a", "name:b", "name:c", "eof"}},
        {"dollar hex", "$1F", kHex, {"int:31", "eof"}},
        {"0x hex", "0x1F 0X1f", kHex, {"int:31", "int:31", "eof"}},
        {"dollar without hex", "$1F", nullptr, {"name:$1F", "eof"}},
        {"five decimals", "0.1234567", nullptr, {"real:0.123450004", "eof"}},
        {"fraction first", ".25", nullptr, {"real:0.25", "eof"}},
        {"dot before a letter", ".x", nullptr, {"name:x", "eof"}},
        {"final dot", "a .", nullptr, {"name:a", "eof"}},
        {"dot without fractions", ".x", [](Tokenizer& t) { t.decimalFractions = 0; }, {"name:.x", "eof"}},
        {"number and comma", "12,", nullptr, {"int:12", "special:,", "eof"}},
        {"no signs", "-3", nullptr, {"special:-", "int:3", "eof"}},
        {"largest integers wrap to 32 bits", "4294967295 2147483648", nullptr,
         {"int:-1", "int:-2147483648", "eof"}},
        {"hex colour", "$FF00FF00 0xffffffff", kHex, {"int:-16711936", "int:-1", "eof"}},
        {"numbers off", "12 a", [](Tokenizer& t) { t.numbers = 0; }, {"name:12", "name:a", "eof"}},
        {"quoted string", "\"a b;c\" x", nullptr, {"string:a b;c", "name:x", "eof"}},
        {"quotes off", "\"ab\"", [](Tokenizer& t) { t.SetQuotedStrings(false); },
         {"special:\"", "name:ab", "special:\"", "eof"}},
        {"name ends at special", "ab=cd", nullptr, {"name:ab", "special:=", "name:cd", "eof"}},
        {"bytes above 127", "\xE4\xF6\xFC", nullptr, {"name:\xE4\xF6\xFC", "eof"}},
        {"empty file", "", nullptr, {"eof"}},
        {"white space only", " \t ", nullptr, {"eof"}},
        {"xml comment over lines", "<!-- a\nb -->x\n", kXml, {"name:x", "eof"}},
        {"xml comment with dashes", "<!-- a - b -- c --->x", kXml, {"name:x", "eof"}},
        {"angle bracket is special", "<a", kXml, {"special:<", "name:a", "eof"}},
        {"short xml start", "<!-", kXml, {"special:<", "name:!", "special:-", "eof"}},
        {"xml off", "<!-- x -->", nullptr,
         {"special:<", "name:!", "special:-", "special:-", "name:x", "special:-", "special:-", "special:>", "eof"}},
        {"tweak line", "speed = $10 ; fast\n", kTweak, {"name:speed", "special:=", "int:16", "eol@2", "eof"}},
    };
    for (const LexCase& c : cases) {
        EXPECT_EQ(Lex(c.text, c.setup), c.expected) << c.name;
        // The same expectation is used for both sources, so a difference between them fails the
        // row.
        EXPECT_EQ(Lex(c.text, c.setup, Source::Memory), c.expected) << c.name << " (in memory)";
    }
}

// Line ends read the same with LF and CR LF, also after a comment: the value
// before the comment and the line end after it are both kept.
TEST(Tokenizer, CommentsReadTheSameWithLfAndCrLf) {
    const std::string lines[] = {
        "; header comment\n",
        "a = 1 ; the first value\n",
        "b = 2;tight comment\n",
        "\n",
        "c = \"x;y\" ; quoted\n",
        "; last comment, no line end",
    };
    std::string lf, crlf;
    for (const std::string& l : lines) {
        lf += l;
        std::string converted = l;
        // Puts the CR just before the final LF. The last line has no line end and stays as it is.
        if (!converted.empty() && converted.back() == '\n') converted.insert(converted.size() - 1, "\r");
        crlf += converted;
    }
    // A comment yields no token, but its line end does: the first line gives only "eol@2". The
    // semicolon inside the quotes stays part of the string. The last comment runs to the end of
    // the file, so "eof" follows "eol@6" directly.
    const Tokens expected = {"eol@2",     "name:a", "special:=", "int:1",    "eol@3", "name:b",
                             "special:=", "int:2",  "eol@4",     "eol@5",    "name:c", "special:=",
                             "string:x;y", "eol@6", "eof"};
    EXPECT_EQ(Lex(lf, kTweak), expected);
    EXPECT_EQ(Lex(crlf, kTweak), expected);
}

TEST(Tokenizer, KeywordTable) {
    String keys[4] = {"", "", "", ""};
    uint32_t values[4] = {0, 0, 0, 0};
    // Put two keywords where the probe finds them (one at its hash slot, one
    // displaced by a collision).
    const String on("on"), no("no");  // same hash
    // A key belongs in slot hash % 4, and a lookup that meets another key moves on to the next
    // slot. Both hashes are 111 + 110 = 221, so "on" sits in slot 1 and "no" in slot 2. The hash
    // of "off" is 315, which leads to slot 3; that slot holds no key, so the word stays a name.
    keys[on.Hash() % 4] = on;
    values[on.Hash() % 4] = 1;
    keys[(no.Hash() + 1) % 4] = no;
    values[(no.Hash() + 1) % 4] = 2;
    const StringHashTable table(4, 1, keys, values);
    // The tokenizer is given only a pointer, so the table has to live until Lex() returns.
    const Tokens tokens = Lex("on no off", [&](Tokenizer& t) { t.keywords = &table; });
    EXPECT_EQ(tokens, (Tokens{"keyword:on=1", "keyword:no=2", "name:off", "eof"}));
}

TEST(Tokenizer, KeywordTableRejectsUnusableShapes) {
    String keys[1];
    uint32_t values[2] = {};
    // With no slots the hash could not be reduced to a slot number, as that would divide by zero.
    EXPECT_EQ(ThrownMessage([&] { StringHashTable(0, 1, keys, values); }, kExceptionInternal),
              "StringHashTable: No slots");
    // The values array has two entries, so it is large enough for this shape; the shape itself is
    // refused.
    EXPECT_EQ(ThrownMessage([&] { StringHashTable(1, 2, keys, values); }, kExceptionInternal),
              "StringHashTable: More than one value word per slot");
}

TEST(Tokenizer, ReadingPastTheEndThrows) {
    MemoryStream stream("a");
    Tokenizer tk;
    tk.Open(stream.get());
    Token t;
    tk.GetNextToken(t);
    // Reaching the end is a normal token that sets endPassed. Only a read after it throws.
    tk.GetNextToken(t);
    EXPECT_EQ(t.type, TokenType::EndOfFile);
    EXPECT_EQ(tk.endPassed, 1);
    EXPECT_EQ(ThrownMessage([&] { tk.GetNextToken(t); }, kExceptionParse), "GetNextToken(): File end passed");
}

TEST(Tokenizer, SaveAndRestoreReadTheSameTokensAgain) {
    MemoryStream stream("one two\nthree");
    Tokenizer tk;
    tk.Open(stream.get());
    Token t;
    tk.GetNextToken(t);
    const TokenizerState state = tk.SaveState();
    tk.GetNextToken(t);
    tk.GetNextToken(t);
    tk.GetNextToken(t);
    EXPECT_EQ(tk.line, 2u);
    tk.RestoreState(state);
    EXPECT_EQ(tk.line, 1u);
    tk.GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "two");
    // Restoring after the end-of-file token clears the end-passed flag.
    const TokenizerState beforeEnd = tk.SaveState();
    tk.GetNextToken(t);
    tk.GetNextToken(t);
    tk.GetNextToken(t);
    EXPECT_EQ(t.type, TokenType::EndOfFile);
    tk.RestoreState(beforeEnd);
    // This read would throw if restoring had left the end-passed flag set.
    tk.GetNextToken(t);
    EXPECT_EQ(t.type, TokenType::LineEnd);
}

TEST(Tokenizer, HasBytesLeft) {
    MemoryStream stream("abcd");
    Tokenizer tk;
    tk.Open(stream.get());
    // The argument is compared with the bytes not yet read: all 4 at the start, none after the
    // single name. Asking for 0 bytes is true even at the end.
    EXPECT_TRUE(tk.HasBytesLeft(4));
    EXPECT_FALSE(tk.HasBytesLeft(5));
    Token t;
    tk.GetNextToken(t);
    EXPECT_TRUE(tk.HasBytesLeft(0));
    EXPECT_FALSE(tk.HasBytesLeft(1));
}

// Malformed text: each case throws ParseException with the message that
// names the fault, and names the file and line when the reader gave a name.
TEST(Tokenizer, MalformedTextTable) {
    const struct {
        const char* name;
        std::string text;
        LexSetup setup;
        const char* message;
        // Only rows with line ends before the fault set this. A string broken by a line end is
        // reported on the line it began on, because that line end has not been counted yet.
        int line = 1;
    } cases[] = {
        {"letter after digits", "12a", nullptr, "ReadNumberToken(): Failed"},
        {"second dot", "1.2.3", nullptr, "ReadNumberToken(): Failed"},
        {"dot without fractions", "1.5", [](Tokenizer& t) { t.decimalFractions = 0; }, "ReadNumberToken(): Failed"},
        {"bad hex digit", "$1G", kHex, "ReadNumberToken(): Failed"},
        {"x without hex", "0x1F", nullptr, "ReadNumberToken(): Failed"},
        {"x after a digit", "1x1F", kHex, "ReadNumberToken(): Failed"},
        {"stray character in a number", "42@", nullptr, "ReadNumberToken(): Failed"},
        {"decimal out of range", "4294967296", nullptr, "ReadNumberToken(): Number out of range"},
        {"hex out of range", "$100000000", kHex, "ReadNumberToken(): Number out of range"},
        {"long digit run", std::string(40, '9'), nullptr, "ReadNumberToken(): Number out of range"},
        {"real out of range", "99999999999.5", nullptr, "ReadNumberToken(): Number out of range"},
        {"string at line end", "\"abc\ndef\"", nullptr, "ReadStringToken(): End of line reached"},
        {"string at cr", "\"abc\r\n", nullptr, "ReadStringToken(): End of line reached"},
        {"file cut in a string", "name = \"abc", nullptr, "ReadStringToken(): End of file reached"},
        {"file cut after a quote", "\"", nullptr, "ReadStringToken(): End of file reached"},
        {"file cut in an xml comment", "<!-- never closed -", kXml, "PassUntilXMLCommentEnd(): File end reached"},
        {"file cut in an xml comment end", "<!-- x --", kXml, "PassUntilXMLCommentEnd(): File end reached"},
        {"error on a later line", "a = 1\r\nb = 2\nc = 3q\n", nullptr, "ReadNumberToken(): Failed", 3},
        {"string cut on the last line", "x\ny\n\"open", nullptr, "ReadStringToken(): End of file reached", 3},
    };
    for (const auto& c : cases) {
        // Each row runs three times: without a file name for the bare message, then with one for
        // the file and line, from a stream and from memory.
        EXPECT_EQ(LexError(c.text, c.setup), c.message) << c.name;
        EXPECT_EQ(LexError(c.text, c.setup, "enemies.txt"),
                  std::string(c.message) + " (file \"enemies.txt\", line " + std::to_string(c.line) + ")")
            << c.name;
        EXPECT_EQ(LexError(c.text, c.setup, "enemies.txt", Source::Memory),
                  std::string(c.message) + " (file \"enemies.txt\", line " + std::to_string(c.line) + ")")
            << c.name << " (in memory)";
    }
}

TEST(Tokenizer, TooLongTokensAreRefused) {
    const std::string longest(kMaxTokenLength, 'n');
    // The limit itself is allowed: the long token and "eof" make 2.
    EXPECT_EQ(Lex(longest).size(), 2u);
    // The quotes do not count towards the limit; only the text between them does.
    EXPECT_EQ(Lex("\"" + std::string(kMaxTokenLength, 's') + "\"").size(), 2u);
    EXPECT_EQ(LexError(longest + "n"), "ReadNameToken(): Token too long");
    EXPECT_EQ(LexError("\"" + std::string(kMaxTokenLength + 1, 's') + "\""), "ReadStringToken(): Token too long");
}

// A refused token leaves the position just past the byte that did not fit,
// and the token holds the bytes that did.
TEST(Tokenizer, TooLongTokenStopsAfterTheFirstByteTooMany) {
    for (const bool quoted : {false, true}) {
        // The leading "x" moves the long token away from position 0, and the 10 extra bytes let
        // the position show where reading stopped.
        const std::string text = std::string(quoted ? "x \"" : "x ") + std::string(kMaxTokenLength + 10, 'n');
        MemoryStream stream(text);
        Tokenizer tk;
        tk.Open(stream.get());
        Token t;
        tk.GetNextToken(t);
        ASSERT_EQ(t.type, TokenType::Name);
        EXPECT_THROW(tk.GetNextToken(t), ParseException);
        // The bytes start after "x " (2), or after "x " and the opening quote (3).
        const uint32_t first = quoted ? 3 : 2;  // where the token's bytes start
        // The bytes that were kept, plus the one that was read and refused.
        EXPECT_EQ(tk.position, first + kMaxTokenLength + 1) << quoted;
        // The token is filled in as bytes arrive, so after the exception it holds a full-length
        // piece that callers must not take for a complete token.
        EXPECT_EQ(t.text.Length(), kMaxTokenLength) << quoted;
    }
}

// A 0 byte inside a name or string is kept as a byte of the text.
TEST(Tokenizer, ZeroBytesStayInTokenText) {
    static const char kText[] = "a\0b \"c\0d\"";
    // The explicit length is needed because a plain conversion from the array would stop at the
    // first 0 byte. Subtracting 1 drops only the closing terminator.
    const std::string text(kText, sizeof kText - 1);
    for (const Source source : {Source::Stream, Source::Memory}) {
        MemoryStream stream(text);
        Tokenizer tk;
        OpenText(tk, stream, text, source);
        Token t;
        tk.GetNextToken(t);
        ASSERT_EQ(t.type, TokenType::Name);
        // Built with the stored length: a comparison as C strings would stop after "a" and miss
        // the rest.
        EXPECT_EQ(std::string(t.text.Text(), t.text.Length()), std::string("a\0b", 3));
        tk.GetNextToken(t);
        ASSERT_EQ(t.type, TokenType::String);
        EXPECT_EQ(std::string(t.text.Text(), t.text.Length()), std::string("c\0d", 3));
    }
}

// A file larger than one read block: tokens on both sides of and across the
// block seams read whole, and every line is counted.
TEST(Tokenizer, FileLargerThanAReadBlock) {
    testing_support::TempDir dir;
    const auto path = dir / "big.txt";
    std::string text;
    std::vector<std::string> expected;
    // The varying run of k characters gives the lines different lengths, so block seams fall at
    // different places within them.
    for (int i = 0; text.size() < 300000; ++i) {
        const std::string name = "key_" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'k');
        text += name + " = " + std::to_string(i * 7) + " \"s" + std::to_string(i) + "\"\r\n";
        expected.push_back("name:" + name);
        expected.push_back("special:=");
        expected.push_back("int:" + std::to_string(i * 7));
        expected.push_back("string:s" + std::to_string(i));
        // Line i counts from 0 and the first line end reads 2, hence i + 2.
        expected.push_back("eol@" + std::to_string(i + 2));
    }
    expected.push_back("eof");
    testing_support::WriteFile(path, text);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Tokenizer tk;
    tk.Open(f, "big.txt");
    EXPECT_EQ(tk.size, text.size());
    std::vector<std::string> got;
    Token t;
    // Lex() is not used here, since it stops after 1000 tokens and this file has many more.
    do {
        tk.GetNextToken(t);
        got.push_back(Describe(t, tk));
    } while (t.type != TokenType::EndOfFile);
    std::fclose(f);
    EXPECT_EQ(got, expected);
}

// A copied tokenizer reads on from the same place with its own bytes, also
// after the original is gone.
TEST(Tokenizer, CopyReadsOnIndependently) {
    MemoryStream stream("one two three");
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto original = std::make_unique<Tokenizer>();
    original->Open(stream.get());
    Token t;
    original->GetNextToken(t);
    Tokenizer copy = *original;
    // Moves the original past "two"; the copy must not move with it.
    original->GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "two");
    // If the copy still pointed at the original's bytes, the reads below would use freed memory.
    original.reset();
    copy.GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "two");
    copy.GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "three");
}

// The tokenizer keeps no hold on the stream after Open: the caller may close
// it at once. After Close nothing more is read.
TEST(Tokenizer, StreamIsNotNeededAfterOpenAndCloseEndsReading) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("alpha beta", f);
    Tokenizer tk;
    // There is no rewind after the write, so the stream stands at its end; Open() has to go back
    // to the start by itself.
    tk.Open(f);
    std::fclose(f);
    Token t;
    tk.GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "alpha");
    tk.Close();
    // A closed tokenizer fails with a file exception, not with the ParseException for reading past
    // the end.
    EXPECT_THROW(tk.GetNextToken(t), FileIOException);
}

TEST(Tokenizer, MessagesNameTheFileAndLine) {
    testing_support::TempDir dir;
    const auto path = dir / "level3.txt";
    testing_support::WriteFile(path, std::string("a = 1\nb = \"open\n"));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Tokenizer tk;
    tk.Open(f, "level3.txt");
    const std::string message = ReadError(tk, 20, kExceptionParse);
    EXPECT_EQ(message, "ReadStringToken(): End of line reached (file \"level3.txt\", line 2)");
    std::fclose(f);
}

// A stream that reports more bytes than it delivers (a file that shrank
// after it was measured, or a failing device).
struct ShortStream {
    std::string data;
    // The size that seeking to the end reports, which may be larger than data.
    size_t claimed;
    // The read position; after a seek it may lie beyond the end of data.
    size_t at = 0;
};

// Wraps a ShortStream in a FILE with fopencookie(). The FILE keeps a pointer to s, so s must
// outlive it.
FILE* OpenShortStream(ShortStream& s) {
    cookie_io_functions_t io = {};
    io.read = [](void* c, char* buf, size_t n) -> ssize_t {
        auto* s = static_cast<ShortStream*>(c);
        // Checked first because the subtraction is unsigned and would wrap to a huge number when
        // the position is past the data.
        const size_t left = s->at < s->data.size() ? s->data.size() - s->at : 0;
        const size_t k = std::min(n, left);
        std::memcpy(buf, s->data.data() + s->at, k);
        s->at += k;
        // Returns 0 once the data is used up, which the C library takes as the end of the file.
        return static_cast<ssize_t>(k);
    };
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
        auto* s = static_cast<ShortStream*>(c);
        // Only SEEK_END uses the claimed size, so measuring by a seek to the end gives 16 while
        // reading stops after 8 bytes.
        const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(s->at)
                                                                          : static_cast<off64_t>(s->claimed);
        // The new position must also be stored through offset, as fopencookie() requires of a seek
        // function.
        s->at = static_cast<size_t>(base + *offset);
        *offset = static_cast<off64_t>(s->at);
        return 0;
    };
    return fopencookie(&s, "r", io);
}

TEST(Tokenizer, StreamShorterThanMeasuredThrowsFileIOException) {
    ShortStream s{"alpha be", 16};
    FILE* f = OpenShortStream(s);
    ASSERT_NE(f, nullptr);
    Tokenizer tk;
    tk.Open(f, "shrinking.txt");
    // Opening succeeds with the claimed size; the shortfall is noticed only when bytes are read.
    EXPECT_EQ(tk.size, 16u);
    const std::string message = ReadError(tk, 5, kExceptionFileIO);
    // Offset 8 is the first byte that was not delivered, since "alpha be" has 8. A read failure
    // names the offset, not the line.
    EXPECT_EQ(message, "Tokenizer: Read failed (file \"shrinking.txt\", offset 8)");
    std::fclose(f);
}

TEST(Tokenizer, StreamShorterThanMeasuredFailsInsideAName) {
    ShortStream s{"alpha be", 16};
    FILE* f = OpenShortStream(s);
    ASSERT_NE(f, nullptr);
    Tokenizer tk;
    tk.Open(f);
    Token t;
    // "alpha" lies fully within the delivered bytes, so it still reads normally.
    tk.GetNextToken(t);
    EXPECT_STREQ(t.text.Text(), "alpha");
    // The bytes run out after "be". The claimed size says that more follow, so the name must not
    // be accepted as ended there. Without a file name the message gives only the offset.
    const std::string message = ThrownMessage([&] { tk.GetNextToken(t); }, kExceptionFileIO);
    EXPECT_EQ(message, "Tokenizer: Read failed at offset 8");
    std::fclose(f);
}

TEST(Tokenizer, NullStreamReadsAsEmpty) {
    Tokenizer tk;
    // A null stream counts as an empty file, so the first token is already the end and nothing is
    // thrown.
    tk.Open(nullptr);
    Token t;
    tk.GetNextToken(t);
    EXPECT_EQ(t.type, TokenType::EndOfFile);
}

}  // namespace
