// Splits a text file into tokens: names, quoted strings, integers, reals,
// one-character specials, keywords, line ends and the end of the file.
//
// Open reads the caller's C stream whole into a buffer of its own (seeks
// to measure it, then block reads), and tokens are scanned from that buffer;
// OpenMemory scans the caller's bytes in place. Three 256-entry
// character-class tables and six option flags configure it; the caller may
// change them directly after Open.
// Errors throw ParseException; when Open was given a file name, each message
// ends with the file name and line, e.g.
//   ReadStringToken(): End of line reached (file "levels.txt", line 3)
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Exception.h"
#include "String.h"

enum class TokenType : uint8_t {
    None = 0,  // not read yet
    Name = 1,
    String = 2,
    Integer = 3,
    Real = 4,
    Special = 5,
    Keyword = 6,
    LineEnd = 7,
    EndOfFile = 8,
};

struct Token {
    TokenType type = TokenType::None;
    uint8_t special = 0;  // the character of a Special token
    String text;          // a Name, String or Keyword token's characters
    union {
        int32_t integer;  // Integer tokens (and a Keyword's value word)
        float real;       // Real tokens
    } number = {0};
};

// A fixed table keyed by String, probed linearly from the key's hash. The
// keys and values are the caller's (not owned). Slot count 0, or more than
// one value word per slot (a keyword token holds one), throws
// InternalException.
class StringHashTable {
public:
    StringHashTable(uint32_t slotCount, uint32_t valueWords, const String* keys, const uint32_t* values);

    // On a match copies the slot's value words to `out` and returns true.
    bool Find(const String& key, uint32_t* out) const;

    uint32_t slotCount;
    uint32_t valueWords;
    const String* keys;
    const uint32_t* values;  // slotCount * valueWords words
};

// What SaveState copies out: enough to read the same tokens again.
struct TokenizerState {
    uint32_t position;
    uint32_t line;
    uint8_t endPassed;
};

// Longest name or string token; a longer one throws ParseException
// ("ReadNameToken(): Token too long", "ReadStringToken(): Token too long").
constexpr uint32_t kMaxTokenLength = kStringMaxLength;

class Tokenizer {
public:
    Tokenizer();

    // Resets classes and flags to the defaults, attaches the stream at byte 0
    // (line 1), measures its size and reads it into the tokenizer's buffer.
    // The stream stays the caller's; where its own position is left
    // afterwards is unspecified (the tokenizer never reads it again).
    // `fileName` (optional, copied) is only used to name the file in error
    // messages. When the stream delivers fewer bytes than it measured, the
    // first read past them throws FileIOException.
    void Open(FILE* stream, const char* fileName = nullptr);
    // As Open, over `length` bytes that the caller keeps unchanged and alive
    // until Close or the next Open (they are not copied).
    void OpenMemory(const void* bytes, uint32_t length, const char* fileName = nullptr);
    // Forgets the stream or bytes (does not close the stream).
    void Close();

    // Default classes: specials : > < , ) ( ^ | & * / - + = } { and the
    // double quote; white space SP TAB LF CR; no comment starters; flags
    // line ends on, XML comments off, quoted strings on, hex off, numbers on,
    // decimal fractions on; no keyword table.
    void ResetCharClasses();

    void SetLineEndTokens(bool on) { lineEndTokens = on; }
    void SetXMLComments(bool on) { xmlComments = on; }
    void SetQuotedStrings(bool on) { quotedStrings = on; }

    TokenizerState SaveState() const { return TokenizerState{position, line, endPassed}; }
    // Restores position, line and end-passed flag.
    void RestoreState(const TokenizerState& state) {
        position = state.position;
        line = state.line;
        endPassed = state.endPassed;
    }

    // Reads the next token. Throws ParseException on malformed text and
    // "GetNextToken(): File end passed" after the end-of-file token.
    void GetNextToken(Token& token);

    // Reads up to and including the next LF or CR (or to the end). Does not
    // count the line and returns no line-end token.
    void SkipLine();
    // True when at least n bytes remain.
    bool HasBytesLeft(uint32_t n) const;

    // Throws ParseException with `message` and, when a file name was given,
    // the file and current line appended.
    [[noreturn]] void Fail(const char* message) const;

    uint8_t specials[256];
    uint8_t whiteSpace[256];
    uint8_t commentStarters[256];
    uint8_t lineEndTokens;
    uint8_t xmlComments;
    uint8_t quotedStrings;
    uint8_t hexNumbers;
    uint8_t numbers;
    uint8_t decimalFractions;
    FILE* file;
    uint32_t size;
    uint32_t position;
    uint32_t line;
    uint8_t endPassed;
    const StringHashTable* keywords;
    String fileName;  // for messages only; empty when none was given

private:
    int ReadChar();
    void UngetChar();
    [[noreturn]] void ReadFailed() const;
    uint32_t ReadableEnd() const { return available_ < size ? available_ : size; }
    void AssignText(Token& token, uint32_t start, uint32_t length) const;
    void PassUntilXMLCommentEnd();
    void ReadStringToken(Token& token);
    void ReadNumberToken(Token& token, int first);
    void ReadNameToken(Token& token, int first);
    bool EndsToken(int c) const;

    // The input: the caller's bytes (OpenMemory) or else the buffer. Kept as
    // two members so that a copied tokenizer reads its own copy.
    const unsigned char* Bytes() const { return external_ != nullptr ? external_ : buffer_.data(); }

    std::vector<unsigned char> buffer_;  // the stream's bytes (Open)
    const unsigned char* external_ = nullptr;
    uint32_t available_ = 0;  // bytes readable; below size when the stream ran short
};
