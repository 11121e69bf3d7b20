/*
 * Turns tables of typed entries into text and back: each entry points at a live variable, and its
 * type decides how that variable is reset, parsed, printed, converted and dumped. Groups and
 * tuples hold child lists, so most operations recurse through them. Reading looks keys up in the
 * list of the current group and writes straight into the variables; a bad value falls back to the
 * entry's default, while a broken block structure throws out of the whole read.
 * SetupTweakTokenizer has to run before reading, and defaults should be set first, because keys
 * absent from the text leave their variables untouched. Writing produces the same syntax, with
 * aligned columns and ';' comments that the reader drops.
 */
#include "tweak/tweak_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "Exception.h"
#include "Parser.h"
#include "String.h"
#include "Tokenizer.h"

namespace {

// ---- Helpers over the descriptor fields.

int32_t* IntVar(const TweakEntry& e) { return static_cast<int32_t*>(e.var); }
// The same storage seen as unsigned. Hex entries are stored through IntVar but printed through
// this one, so that -1 comes out as $FFFFFFFF and is not sign-extended to 64 bits.
uint32_t* WordVar(const TweakEntry& e) { return static_cast<uint32_t*>(e.var); }
uint8_t* ByteVar(const TweakEntry& e) { return static_cast<uint8_t*>(e.var); }
// Elements of a list entry (none for a negative count).
size_t ListLength(const TweakEntry& e) { return e.arg1 > 0 ? static_cast<size_t>(e.arg1) : 0; }

// Calls fn(line) for every comment line of a '\n'-separated comment.
template <typename Fn>
void ForEachCommentLine(const char* comment, Fn fn) {
    // A null or empty comment makes no call at all, whereas a trailing '\n' does give a last empty
    // line: "a\n" calls fn with "a" and then with "".
    if (comment == nullptr || comment[0] == 0) {
        return;
    }
    std::string_view rest = comment;
    for (;;) {
        size_t nl = rest.find('\n');
        fn(rest.substr(0, nl));
        if (nl == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(nl + 1);
    }
}

// Bars plus one, so "off|on" gives 2. An empty string still counts as one (empty) choice; only a
// null pointer gives 0.
size_t ChoiceCount(const char* choices) {
    if (choices == nullptr) {
        return 0;
    }
    size_t n = 1;
    for (const char* c = choices; *c != 0; ++c) {
        n += *c == '|';
    }
    return n;
}

// The choice with the given index; an index past the last gives the last.
std::string_view ChoiceText(const char* choices, size_t index) {
    if (choices == nullptr) {
        return {};
    }
    std::string_view rest = choices;
    for (size_t i = 0;; ++i) {
        size_t bar = rest.find('|');
        // When no bar is left, substr(0, npos) returns all that remains, which is how a too large
        // index ends at the last choice. For "low|mid|high" and index 1, the first pass drops
        // "low|" and the second returns "mid".
        if (i == index || bar == std::string_view::npos) {
            return rest.substr(0, bar);
        }
        rest.remove_prefix(bar + 1);
    }
}

// Maps just A to Z, independent of the locale; bytes of any other value pass through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// ---- Writing helpers.

void Tabs(std::string& out, int n) { out.append(n > 0 ? static_cast<size_t>(n) : 0, '\t'); }
void Spaces(std::string& out, size_t n) { out.append(n, ' '); }
void LineEnd(std::string& out) { out.append("\r\n"); }

// count items separated by ", ": item(i) appends item i.
template <typename Fn>
void AppendSeparated(std::string& out, size_t count, Fn item) {
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            out.append(", ");
        }
        item(i);
    }
}

// A decimal number right-aligned in at least `width` characters ("%*lld").
void AppendDecimal(std::string& out, long long value, size_t width = 0) {
    // The longest 64-bit decimal, sign included, has 20 characters, so the conversion cannot run
    // out of room and its error code needs no check. to_chars writes no terminating zero; the
    // length comes from r.ptr.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    const size_t n = static_cast<size_t>(r.ptr - buffer);
    // The width is a minimum: 42 with width 5 becomes three spaces and "42", while a longer number
    // is written whole.
    if (n < width) {
        Spaces(out, width - n);
    }
    out.append(buffer, n);
}

// "$" and upper-case hex digits, zero-padded to at least `digits` ("$%0*llX").
void AppendHex(std::string& out, unsigned long long value, size_t digits) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    const size_t n = static_cast<size_t>(r.ptr - buffer);
    out.push_back('$');
    if (n < digits) {
        out.append(digits - n, '0');
    }
    // to_chars yields lower-case digits, so a to f are raised here one by one.
    for (size_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        out.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    }
}

} // namespace

// ---------------------------------------------------------------- defaults

void SetTweakDefault(const TweakEntry& e) {
    // Types without a case of their own land in the default branch and are treated as
    // enumerations. ReadValue and WriteTweakValue follow the same convention, so a new type that
    // is not an enumeration needs a case in all three.
    switch (e.type) {
    case TweakType::Group:
    case TweakType::Tuple:
        SetTweakDefaults(e.Children());
        break;
    case TweakType::Heading:
    case TweakType::Command:
        break;
    case TweakType::Bool:
        *ByteVar(e) = e.def != 0 ? 1 : 0;
        break;
    case TweakType::Int:
    case TweakType::Time:
    case TweakType::Speed:
    case TweakType::Accel:
    case TweakType::SignedInt:
    case TweakType::Hex:
        *IntVar(e) = e.def;
        break;
    case TweakType::IntList:
    case TweakType::TimeList:
    case TweakType::SpeedList:
    case TweakType::AccelList:
        // A zero or negative count in arg1 leaves the loop without a write.
        for (int32_t i = 0; i < e.arg1; ++i) {
            IntVar(e)[i] = e.def;
        }
        break;
    case TweakType::Byte:
    case TweakType::RangedByte:
    case TweakType::MaskedByte: // the mask is not applied to the default
        *ByteVar(e) = static_cast<uint8_t>(e.def);
        break;
    case TweakType::ByteList:
        for (int32_t i = 0; i < e.arg1; ++i) {
            ByteVar(e)[i] = static_cast<uint8_t>(e.def);
        }
        break;
    // The top byte is forced to 0xFF, as in ReadValue: a default of 0x123456 is stored as
    // 0xFF123456.
    case TweakType::Colour:
        *WordVar(e) = static_cast<uint32_t>(e.def) | 0xFF000000u;
        break;
    case TweakType::Size: {
        // A size has no single default number: def holds the width and arg1 the height.
        TweakSize* s = static_cast<TweakSize*>(e.var);
        s->width = static_cast<uint16_t>(e.def);
        s->height = static_cast<uint16_t>(e.arg1);
        break;
    }
    case TweakType::String:
        static_cast<String*>(e.var)->Assign(e.text != nullptr ? e.text : "");
        break;
    default: // enumeration
        *ByteVar(e) = static_cast<uint8_t>(e.def);
        break;
    }
}

void SetTweakDefaults(TweakList list) {
    for (const TweakEntry& e : list) {
        SetTweakDefault(e);
    }
}

// ----------------------------------------------------------------- reading

namespace {

// The reading side over util's Tokenizer. It remembers where the last token
// started, so that after a bad value the rest of the line can be skipped as
// raw bytes: no token of a broken line (an unterminated string, say) can end
// the load, and a line end that a failing token swallowed is still counted.
class TweakReader {
public:
    explicit TweakReader(Parser& parser) : p_(parser), t_(parser.tokenizer) {}

    // The returned reference is the parser's one current token, which the next call overwrites.
    // Anything needed from a token after another read has to be copied first.
    Token& Next() {
        tokenStart_ = t_.SaveState();
        t_.GetNextToken(p_.current);
        return p_.current;
    }

    // Thrown without a text, for faults inside a value. ReadBlock catches it and falls back to the
    // default, unlike the exceptions from Structural, which pass through all nested blocks to the
    // caller.
    [[noreturn]] void Fail() const { throw ParseException(); }

    int32_t Number() {
        Token& tok = Next();
        if (tok.type != TokenType::Integer) {
            Fail();
        }
        return tok.number.integer;
    }
    int32_t SignedNumber() {
        bool negative = TrySpecial('-');
        int32_t v = Number();
        // Negated in unsigned arithmetic, because negating INT32_MIN as a signed number would
        // overflow; here it wraps back to INT32_MIN.
        return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
    }
    char Special() {
        Token& tok = Next();
        if (tok.type != TokenType::Special) {
            Fail();
        }
        return static_cast<char>(tok.special);
    }
    void MatchSpecial(char c) {
        if (Special() != c) {
            Fail();
        }
    }
    void MatchLineEnd() {
        if (Next().type != TokenType::LineEnd) {
            Fail();
        }
    }
    const String& Name() {
        Token& tok = Next();
        if (tok.type != TokenType::Name) {
            Fail();
        }
        return tok.text;
    }
    // count values, each after the first preceded by ',': item(i) reads value i.
    template <typename Fn>
    void Separated(size_t count, Fn item) {
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) {
                MatchSpecial(',');
            }
            item(i);
        }
    }
    // Looks one token ahead. On a mismatch the tokenizer goes back to where it was, so the token
    // is read again by the next call, although p_.current still holds it for now.
    bool TrySpecial(char c) {
        TokenizerState state = t_.SaveState();
        Token& tok = Next();
        if (tok.type == TokenType::Special && tok.special == static_cast<uint8_t>(c)) {
            return true;
        }
        t_.RestoreState(state);
        return false;
    }

    // Skips the rest of the line as raw bytes, then takes its line end.
    void SkipRestOfLine() {
        if (t_.endPassed) {
            return;
        }
        t_.SkipLine();
        // With no bytes left there is no line end to take; the end of the file is left for the
        // caller's own loop to meet.
        if (t_.position < t_.size) {
            t_.GetNextToken(p_.current); // the line end: counts the line, never throws
        }
    }

    // After a failed value line that the tokenizer has not left yet: back to
    // the start of the failing token, and the rest of that line is skipped.
    void RecoverLine(uint32_t rememberedLine) {
        // A changed line number means that the failing token was the line end itself. For "speed
        // =" with nothing after it, Number() takes the line end and fails; skipping now would lose
        // the following line, which is still unread.
        if (t_.endPassed || t_.line != rememberedLine) {
            return;
        }
        if (tokenStart_.line == rememberedLine) {
            t_.RestoreState(tokenStart_);
        }
        SkipRestOfLine();
    }

    // A structural fault: the message names the fault, the file and the line.
    [[noreturn]] void Structural(const char* fault) const { Structural(fault, t_.line); }
    // Takes the line explicitly for faults noticed after the tokenizer may have moved on, so that
    // the message points at the name that caused them.
    [[noreturn]] void Structural(const char* fault, uint32_t line) const {
        // snprintf cuts a message that is too long for the buffer, such as one with a long file
        // name, and still terminates it.
        char text[kExceptionMessageSize];
        if (t_.fileName.IsEmpty()) {
            std::snprintf(text, sizeof text, "%s (line %u)", fault, line);
        } else {
            std::snprintf(text, sizeof text, "%s (file \"%s\", line %u)", fault, t_.fileName.Text(), line);
        }
        throw ParseException(text);
    }

    Tokenizer& tokenizer() { return t_; }

private:
    Parser& p_;
    Tokenizer& t_;
    TokenizerState tokenStart_{0, 1, 0};
};

// Restores a tokenizer setting when a value read ends, also by an exception.
class ByteFlagGuard {
public:
    // The members are initialised before the body runs, so saved_ holds the old value when flag_
    // is overwritten.
    ByteFlagGuard(uint8_t& flag, uint8_t value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~ByteFlagGuard() { flag_ = saved_; }
    // A copy would write the saved value back a second time when its own scope ends.
    ByteFlagGuard(const ByteFlagGuard&) = delete;
    ByteFlagGuard& operator=(const ByteFlagGuard&) = delete;

private:
    uint8_t& flag_;
    uint8_t saved_;
};

void ReadValue(TweakReader& r, const TweakEntry& e);

// Expects limits within 0 to 255, since the result is cast to a byte. With limits 10 and 20, an
// input of 5 gives 10 and 300 gives 20.
uint8_t ClampToByte(int32_t v, int32_t min, int32_t max) {
    if (v < min) {
        v = min;
    }
    if (v > max) {
        v = max;
    }
    return static_cast<uint8_t>(v);
}

// Reads the value alone and leaves the line end to the caller. A failure throws, possibly after
// some list elements or tuple parts have been stored, so a caller that wants a consistent entry
// has to reset it, as ReadBlock does.
void ReadValue(TweakReader& r, const TweakEntry& e) {
    switch (e.type) {
    case TweakType::Bool: {
        // A name other than the two known ones gives the default without a failure, whereas a
        // token that is not a name throws.
        const String& name = r.Name();
        if (name.Equals("true")) {
            *ByteVar(e) = 1;
        } else if (name.Equals("false")) {
            *ByteVar(e) = 0;
        } else {
            *ByteVar(e) = e.def != 0 ? 1 : 0;
        }
        break;
    }
    case TweakType::Int:
    case TweakType::Time:
    case TweakType::Speed:
    case TweakType::Accel:
    case TweakType::Hex:
        *IntVar(e) = r.Number();
        break;
    case TweakType::SignedInt:
        *IntVar(e) = r.SignedNumber();
        break;
    case TweakType::IntList:
    case TweakType::TimeList:
    case TweakType::SpeedList:
    case TweakType::AccelList: {
        // Needs at least one value but is lenient about the count: surplus values are parsed and
        // dropped, missing ones take the default. With arg1 = 4 and a default of 9, "1, 2" stores
        // 1, 2, 9, 9.
        int32_t stored = 0;
        do {
            int32_t v = r.SignedNumber();
            if (stored < e.arg1) {
                IntVar(e)[stored++] = v;
            }
        } while (r.TrySpecial(','));
        while (stored < e.arg1) {
            IntVar(e)[stored++] = e.def;
        }
        break;
    }
    case TweakType::Byte:
        *ByteVar(e) = ClampToByte(r.Number(), 0, 255);
        break;
    case TweakType::ByteList:
        // Unlike the integer lists, this one needs exactly arg1 values: a missing one fails at the
        // comma, and a surplus one fails when ReadBlock expects the line end.
        r.Separated(ListLength(e), [&](size_t i) { ByteVar(e)[i] = static_cast<uint8_t>(r.Number()); });
        break;
    case TweakType::RangedByte:
        *ByteVar(e) = ClampToByte(r.Number(), e.arg1, e.arg2);
        break;
    // Bits outside the mask are dropped without a failure: 21 with a mask of 15 stores 5.
    case TweakType::MaskedByte:
        *ByteVar(e) = static_cast<uint8_t>(r.Number() & e.arg1);
        break;
    case TweakType::Colour: {
        // Out-of-range numbers are pinned rather than masked: a negative one gives 0xFF000000 and
        // one above 0xFFFFFF gives 0xFFFFFFFF, so the top byte is 0xFF in each case.
        int32_t v = r.Number();
        uint32_t& out = *WordVar(e);
        if (v < 0) {
            out = 0xFF000000u;
        } else if (v > 0xFFFFFF) {
            out = 0xFFFFFFFFu;
        } else {
            out = static_cast<uint32_t>(v) | 0xFF000000u;
        }
        break;
    }
    case TweakType::Size: {
        // While the guard lives, 'x' is a token of its own, so that 640x480 arrives as number,
        // special, number. It must cover both numbers, and it puts the setting back even if one of
        // them throws.
        ByteFlagGuard xSpecial(r.tokenizer().specials[static_cast<uint8_t>('x')], 1);
        int32_t w = r.Number();
        r.MatchSpecial('x');
        int32_t h = r.Number();
        // Stored after both numbers have been read, so a failure halfway leaves the old size
        // whole.
        TweakSize* s = static_cast<TweakSize*>(e.var);
        s->width = static_cast<uint16_t>(w);
        s->height = static_cast<uint16_t>(h);
        break;
    }
    case TweakType::String: {
        Token& tok = r.Next();
        if (tok.type != TokenType::String) {
            r.Fail();
        }
        static_cast<String*>(e.var)->Assign(tok.text);
        break;
    }
    case TweakType::Tuple: {
        // The parts are read in table order with commas between them. An integer list takes all
        // the commas that follow it, so it can be a part only in the last place.
        TweakList parts = e.Children();
        r.Separated(parts.size(), [&](size_t i) { ReadValue(r, parts[i]); });
        break;
    }
    // These carry no value. In ReadBlock a line such as "title = 3" that names a heading or
    // command therefore fails, its default does nothing, and the line is skipped.
    case TweakType::Group:
    case TweakType::Heading:
    case TweakType::Command:
        r.Fail();
    default: { // enumeration: one name, with digits read as a name
        std::string_view name;
        {
            // With number parsing off, a choice that starts with a digit also arrives as a name.
            // The guard ends before the search, but the view stays valid because it points into
            // the current token and nothing more is read here.
            ByteFlagGuard noNumbers(r.tokenizer().numbers, 0);
            const String& token = r.Name();
            name = std::string_view(token.Text(), token.Length());
        }
        size_t n = ChoiceCount(e.text);
        // The position in the '|' list is the stored value: with "low|mid|high", "MID" stores 1.
        // If two choices are equal the first wins, and a null list matches nothing and fails.
        for (size_t i = 0; i < n; ++i) {
            if (EqualsIgnoreCase(ChoiceText(e.text, i), name)) {
                *ByteVar(e) = static_cast<uint8_t>(i);
                return;
            }
        }
        r.Fail();
    }
    }
}

// Searches this one list, so the same key may occur in different groups. The comparison is
// case-sensitive, the first of two equal names wins, and entries without a name are passed over.
const TweakEntry* FindEntry(TweakList list, const String& name) {
    const char* text = name.Text();
    for (const TweakEntry& e : list) {
        // the first byte settles most mismatches without a call
        if (e.name != nullptr && e.name[0] == text[0] && std::strcmp(text, e.name) == 0) {
            return &e;
        }
    }
    return nullptr;
}

// An unknown group: the rest of its opening line, then whole lines up to and
// including the line whose first token is the "}" that closes it (or the end
// of the file). Groups nested inside it (a line holding a "{") are skipped
// with it, so that a file with groups the tables do not know (yet) still
// reads on after them.
void SkipUnknownGroup(TweakReader& r) {
    Tokenizer& t = r.tokenizer();
    r.SkipRestOfLine();
    // The caller has already taken the opening "{", hence 1. The lines "inner {", "x = 1", "}" and
    // "}" then take the depth to 2, 2, 1 and 0.
    int depth = 1;
    for (;;) {
        if (t.endPassed || t.position >= t.size) {
            return;
        }
        // Remembered before the line's first token, so that RecoverLine can tell whether the
        // tokenizer is still on this line.
        uint32_t line = t.line;
        bool first = true;
        try {
            for (;;) {
                Token& tok = r.Next();
                if (tok.type == TokenType::EndOfFile) {
                    return;
                }
                if (tok.type == TokenType::LineEnd) {
                    break;
                }
                // A "}" counts only as the first token of its line, but a "{" counts wherever it
                // stands.
                if (tok.type == TokenType::Special && tok.special == '}' && first) {
                    if (--depth == 0) {
                        // Goes back to the "}" and skips from there, so whatever follows it on the
                        // line is ignored and the caller continues on the next line.
                        r.RecoverLine(line);
                        return;
                    }
                } else if (tok.type == TokenType::Special && tok.special == '{') {
                    // Braces met before a token that throws keep their effect on the depth.
                    ++depth;
                }
                first = false;
            }
        } catch (const ParseException&) {
            // a line that does not even tokenise is skipped like any other
            r.RecoverLine(line);
        }
    }
}

void ReadBlock(TweakReader& r, bool topLevel, TweakList list, const char* groupName, uint32_t groupLine) {
    if (!topLevel) {
        // The flag lets the structural fault be thrown outside the try block; thrown inside, it
        // would be swallowed by the same handler and its message lost.
        bool opened = false;
        try {
            r.MatchSpecial('{');
            r.MatchLineEnd();
            opened = true;
        } catch (const ParseException&) {
        }
        if (!opened) {
            std::string fault = "Tweak group \"" + std::string(groupName) + "\" is not followed by \"{\" and a line end";
            r.Structural(fault.c_str(), groupLine);
        }
    }
    for (;;) {
        if (r.tokenizer().endPassed) {
            // A failed value line took the end of the file: the same as
            // meeting it here (no "File end passed" from the tokenizer).
            if (topLevel) {
                return;
            }
            r.Structural("Tweak file: end of file inside a group");
        }
        Token& tok = r.Next();
        switch (tok.type) {
        // Stray tokens are dropped one at a time, not by the line: in "5 speed = 3" the 5 is
        // ignored and speed is still set.
        case TokenType::LineEnd:
        case TokenType::Integer:
        case TokenType::Real:
        case TokenType::String:
        case TokenType::Keyword:
            continue;
        case TokenType::Special:
            // Returns directly after the brace, so the caller reads the rest of the line and
            // accepts another key there.
            if (tok.special == '}') {
                if (!topLevel) {
                    return;
                }
                r.Structural("Tweak file: \"}\" outside any group");
            }
            r.Structural("Tweak file: special character where a key is expected");
        case TokenType::EndOfFile:
            if (topLevel) {
                return;
            }
            r.Structural("Tweak file: end of file inside a group");
        case TokenType::Name:
            break;
        default:
            r.Structural("Tweak file: unexpected token");
        }

        // The lookup comes before any further read, because tok is the shared current token.
        const TweakEntry* e = FindEntry(list, tok.text);
        if (e != nullptr && e->type == TweakType::Group) {
            ReadBlock(r, false, e->Children(), e->name, r.tokenizer().line);
            continue;
        }
        if (e != nullptr) {
            // Taken before the value is read; RecoverLine compares against it to see whether the
            // line has already been left.
            uint32_t line = r.tokenizer().line;
            try {
                r.MatchSpecial('=');
                ReadValue(r, *e);
                // Inside the try on purpose: text after a good value spoils the whole line, so
                // "speed = 5 6" ends with the default and not with 5.
                r.MatchLineEnd();
            } catch (const ParseException&) {
                // Clears whatever a partly read list or tuple has stored. If a key occurs twice
                // the later line decides, so a broken later line gives the default and not the
                // earlier value.
                SetTweakDefault(*e);
                r.RecoverLine(line);
            }
            continue;
        }
        // Not in the list: a special must follow.
        std::string unknown(tok.text.Text(), tok.text.Length());
        // The following token may be a line end, which would move the line number on.
        const uint32_t nameLine = r.tokenizer().line;
        Token& next = r.Next();
        if (next.type != TokenType::Special) {
            std::string fault = "Tweak file: unknown name \"" + unknown + "\" not followed by a special character";
            r.Structural(fault.c_str(), nameLine);
        }
        if (next.special == '{') {
            SkipUnknownGroup(r);
        } else {
            // The value of an unknown key is skipped as raw bytes and never tokenised, so its form
            // does not matter.
            r.SkipRestOfLine();
        }
    }
}

} // namespace

// Has to be called before ReadTweakBlock or ReadTweakValue, which do not do it themselves. The
// reader depends on it: without line-end tokens MatchLineEnd would refuse each value line, and the
// written comments and "$" numbers would not read back.
void SetupTweakTokenizer(Parser& parser) {
    Tokenizer& t = parser.tokenizer;
    t.commentStarters[static_cast<uint8_t>(';')] = 1;
    t.lineEndTokens = 1;
    t.hexNumbers = 1;
}

// With topLevel false, the group's name must already have been taken and "{" with a line end must
// come next. The name passed on is empty, so a message about a missing brace shows "".
void ReadTweakBlock(Parser& parser, bool topLevel, TweakList list) {
    TweakReader r(parser);
    ReadBlock(r, topLevel, list, "", parser.tokenizer.line);
}

// Failures go to the caller as ParseException: no default is set here, the rest of the line is not
// skipped, and the line end stays unread.
void ReadTweakValue(Parser& parser, const TweakEntry& entry) {
    TweakReader r(parser);
    ReadValue(r, entry);
}

// ----------------------------------------------------------------- writing

void WriteTweakValue(std::string& out, const TweakEntry& e) {
    switch (e.type) {
    case TweakType::Bool:
        out.append(*ByteVar(e) != 0 ? "true" : "false");
        break;
    case TweakType::Int:
    case TweakType::Time:
    case TweakType::Speed:
    case TweakType::Accel:
    case TweakType::SignedInt:
        AppendDecimal(out, *IntVar(e));
        break;
    case TweakType::IntList:
    case TweakType::TimeList:
    case TweakType::SpeedList:
    case TweakType::AccelList:
        // The width of 5 lines up the columns of neighbouring lists; the reader passes over the
        // padding.
        AppendSeparated(out, ListLength(e), [&](size_t i) { AppendDecimal(out, IntVar(e)[i], 5); });
        break;
    case TweakType::Byte:
    case TweakType::RangedByte:
    case TweakType::MaskedByte:
        AppendDecimal(out, *ByteVar(e));
        break;
    case TweakType::ByteList:
        AppendSeparated(out, ListLength(e), [&](size_t i) { AppendDecimal(out, ByteVar(e)[i]); });
        break;
    case TweakType::Colour:
        // The top byte is left out, since reading sets it again: 0xFF0A0B0C is written as $0A0B0C.
        AppendHex(out, *WordVar(e) & 0xFFFFFFu, 6);
        break;
    case TweakType::Hex:
        AppendHex(out, *WordVar(e), 8);
        break;
    case TweakType::Size: {
        const TweakSize* s = static_cast<const TweakSize*>(e.var);
        AppendDecimal(out, s->width);
        out.push_back('x');
        AppendDecimal(out, s->height);
        break;
    }
    case TweakType::String: {
        const String* s = static_cast<const String*>(e.var);
        out.push_back('"');
        out.append(s->Text(), s->Length());
        out.push_back('"');
        break;
    }
    case TweakType::Tuple: {
        TweakList parts = e.Children();
        AppendSeparated(out, parts.size(), [&](size_t i) { WriteTweakValue(out, parts[i]); });
        break;
    }
    case TweakType::Group:
    case TweakType::Heading:
    case TweakType::Command:
        break;
    default:
        // A stored index past the last choice is written as the last choice.
        out.append(ChoiceText(e.text, *ByteVar(e)));
        break;
    }
}

void WriteTweakBlock(std::string& out, const char* name, const char* comment, int indent, TweakList list) {
    // The root block is written with indent -1: it has no name line and no braces, and its lines
    // start at tab 0. A group inside it gets indent 0 and its lines one tab.
    const int t = indent + 1; // tabs before the block's lines
    if (indent != -1) {
        Tabs(out, indent);
        out.append(name != nullptr ? name : "");
        out.append(" {");
        LineEnd(out);
    }

    // Two separate columns: nameWidth spans the names of all entries, groups and headings
    // included, and aligns the "=" signs; legendWidth spans just the entries that get a legend
    // line.
    size_t nameWidth = 0;
    size_t legendWidth = 0;
    bool legend = false;
    for (const TweakEntry& e : list) {
        size_t len = e.name != nullptr ? std::strlen(e.name) : 0;
        nameWidth = std::max(nameWidth, len);
        // A group's comment is left out here because the nested call writes it as its own block
        // comment.
        if (e.type != TweakType::Group && e.HasComment()) {
            legendWidth = std::max(legendWidth, len);
            legend = true;
        }
    }
    const bool blockComment = comment != nullptr && comment[0] != 0;

    // One ";" line opens the comment area and one closes each part, so with both parts present
    // they share the ";" between them.
    if (blockComment || legend) {
        Tabs(out, t);
        out.push_back(';');
        LineEnd(out);
    }
    if (blockComment) {
        ForEachCommentLine(comment, [&](std::string_view line) {
            Tabs(out, t);
            out.append("; ");
            out.append(line);
            LineEnd(out);
        });
        Tabs(out, t);
        out.push_back(';');
        LineEnd(out);
    }
    if (legend) {
        for (const TweakEntry& e : list) {
            if (e.type == TweakType::Group || !e.HasComment()) {
                continue;
            }
            // An entry with a comment needs a name, as strlen and append do not accept null.
            size_t len = std::strlen(e.name);
            bool first = true;
            ForEachCommentLine(e.comment, [&](std::string_view line) {
                Tabs(out, t);
                if (first) {
                    out.append("; ");
                    out.append(e.name);
                    out.push_back(':');
                    // Starts the text at the same column as the continuation lines: 2 + len + 1 +
                    // (legendWidth - len + 1) equals 1 + legendWidth + 3. With a legend width of 7
                    // that is 11 characters after the tabs.
                    Spaces(out, legendWidth - len + 1);
                    first = false;
                } else {
                    out.push_back(';');
                    Spaces(out, legendWidth + 3);
                }
                out.append(line);
                LineEnd(out);
            });
        }
        Tabs(out, t);
        out.push_back(';');
        LineEnd(out);
    }

    for (const TweakEntry& e : list) {
        switch (e.type) {
        case TweakType::Group:
            WriteTweakBlock(out, e.name, e.comment, indent + 1, e.Children());
            break;
        case TweakType::Heading:
            // A heading becomes a line of tabs alone and then, if it has a title, a comment line,
            // so reading the file back ignores it.
            Tabs(out, t);
            LineEnd(out);
            if (e.name != nullptr && e.name[0] != 0) {
                Tabs(out, t);
                out.append("; --- ");
                out.append(e.name);
                out.append(" ---");
                LineEnd(out);
            }
            break;
        case TweakType::Command:
            break; // debug menu only
        default: {
            size_t len = std::strlen(e.name);
            Tabs(out, t);
            out.append(e.name);
            // With a longest name of 7, a name of 5 letters gets 3 spaces before its "=".
            Spaces(out, nameWidth - len + 1);
            out.append("= ");
            WriteTweakValue(out, e);
            LineEnd(out);
            break;
        }
        }
    }

    if (indent != -1) {
        Tabs(out, indent);
        out.push_back('}');
        LineEnd(out);
    }
}

std::string FormatTweakFile(TweakList root, const char* headComment) {
    std::string out;
    out.reserve(16384);
    WriteTweakBlock(out, nullptr, headComment, -1, root);
    return out;
}

// --------------------------------------------------------- rate conversion

int32_t ConvertTweakTime(int32_t v) { return static_cast<int32_t>((5 * static_cast<int64_t>(v) + 3) / 6); }
// Multiplies by 1.2, with half the divisor added for rounding: 7 gives (84 + 5) / 10 = 8. The
// product is formed in 64 bits because 12 * v can exceed 32.
int32_t ConvertTweakSpeed(int32_t v) { return static_cast<int32_t>((12 * static_cast<int64_t>(v) + 5) / 10); }
int32_t ConvertTweakAccel(int32_t v) {
    // Multiplies by 1.4 as v plus four tenths, with just the added part rounded: 3 gives 3 + 17 /
    // 10 = 4.
    return static_cast<int32_t>(v + (4 * static_cast<int64_t>(v) + 5) / 10);
}

namespace {

// One rate value, or every value of a rate list.
void ConvertValues(const TweakEntry& e, int32_t (*convert)(int32_t), const std::string& key,
                   std::vector<TweakRateFailure>& failures) {
    const bool list =
        e.type == TweakType::TimeList || e.type == TweakType::SpeedList || e.type == TweakType::AccelList;
    const int32_t count = list ? e.arg1 : 1;
    int32_t* values = IntVar(e);
    for (int32_t i = 0; i < count; ++i) {
        int32_t before = values[i];
        values[i] = convert(before);
        // A value that the conversion wipes out is reported with its old number, but the zero
        // stays stored. A time of -1, for example, becomes (-5 + 3) / 6 = 0. List elements are
        // reported with their index, as in "key[2]".
        if (before != 0 && values[i] == 0) {
            failures.push_back({list ? key + "[" + std::to_string(i) + "]" : key, before});
        }
    }
}

std::string JoinKey(const std::string& path, const char* name) {
    return path.empty() ? std::string(name) : path + "." + name;
}

} // namespace

// Converts the variables in place, so a second run over the same entries would scale them again.
void ConvertTweakRate(const TweakEntry& e, const std::string& path, std::vector<TweakRateFailure>& failures) {
    // A null name is taken as empty, because building a std::string from null is undefined.
    std::string key = JoinKey(path, e.name != nullptr ? e.name : "");
    switch (e.type) {
    case TweakType::Time:
    case TweakType::TimeList:
        ConvertValues(e, ConvertTweakTime, key, failures);
        break;
    case TweakType::Speed:
    case TweakType::SpeedList:
        ConvertValues(e, ConvertTweakSpeed, key, failures);
        break;
    case TweakType::Accel:
    case TweakType::AccelList:
        ConvertValues(e, ConvertTweakAccel, key, failures);
        break;
    case TweakType::Group:
    case TweakType::Tuple:
        // The key becomes the path of the children, so a failure is reported by its full dotted
        // name, such as "group.entry".
        ConvertTweakRates(e.Children(), key, failures);
        break;
    default:
        break;
    }
}

void ConvertTweakRates(TweakList list, const std::string& path, std::vector<TweakRateFailure>& failures) {
    for (const TweakEntry& e : list) {
        ConvertTweakRate(e, path, failures);
    }
}

// ---------------------------------------------------------- variable bytes

void AppendTweakVariableBytes(TweakList list, std::vector<uint8_t>& out) {
    auto append = [&out](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    // The bytes follow table order in the machine's own byte order, with no types, names or group
    // borders between them, so two results are comparable only if they come from the same table.
    for (const TweakEntry& e : list) {
        switch (e.type) {
        case TweakType::Group:
        case TweakType::Tuple:
            AppendTweakVariableBytes(e.Children(), out);
            break;
        case TweakType::Heading:
        case TweakType::Command:
            break;
        case TweakType::Int:
        case TweakType::Time:
        case TweakType::Speed:
        case TweakType::Accel:
        case TweakType::SignedInt:
        case TweakType::Colour:
        case TweakType::Hex:
            append(e.var, 4);
            break;
        case TweakType::IntList:
        case TweakType::TimeList:
        case TweakType::SpeedList:
        case TweakType::AccelList:
            append(e.var, 4 * static_cast<size_t>(e.arg1));
            break;
        case TweakType::ByteList:
            append(e.var, static_cast<size_t>(e.arg1));
            break;
        case TweakType::Size:
            append(e.var, sizeof(TweakSize));
            break;
        case TweakType::String: {
            const String* s = static_cast<const String*>(e.var);
            // The terminating zero is included to keep neighbouring strings apart: "ab", "c" and
            // "a", "bc" would otherwise give the same bytes.
            append(s->Text(), s->Length() + 1u);
            break;
        }
        default: // bool, bytes, enumerations
            append(e.var, 1);
            break;
        }
    }
}
