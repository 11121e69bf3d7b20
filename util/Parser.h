// Expectations over the Tokenizer: each operation reads one token and throws
// ParseException "<Operation>(): Failed" when it is not what was expected
// (the token stays consumed). Tentative operations restore the tokenizer on
// a mismatch and never throw for it. The description operations read the
// tag-and-attribute files of the picture fonts.
#pragma once

#include <cstdint>
#include <cstdio>

#include "String.h"
#include "Tokenizer.h"

class Parser {
public:
    // Opens the tokenizer on the stream (the stream stays the caller's).
    void Open(FILE* stream, const char* fileName = nullptr);
    // Opens the tokenizer on bytes in memory (Tokenizer::OpenMemory: not
    // copied, kept by the caller until Close).
    void OpenMemory(const void* bytes, uint32_t length, const char* fileName = nullptr);
    // Forgets the stream.
    void Close();

    void ParseString(String& out);
    void ParseName(String& out);
    void ParseNumber(int32_t& out);  // an integer; a real does not qualify
    void ParseSpecial(char& out);
    void MatchSpecial(char c);
    void MatchLineEnd();
    void MatchName(const char* text);
    // n integers separated by ','.
    void ParseNumberList(uint32_t n, int32_t* out);

    bool TryMatchName(const char* text);
    bool TryMatchSpecial(char c);

    // Description files: Open, then line-end tokens off and XML comments on.
    void OpenDescription(FILE* stream, const char* fileName = nullptr);
    void MatchTagStart(const char* name);  // '<' name
    void MatchTagEnd();                    // '>'
    void MatchEmptyTagEnd();               // '/' '>'
    void MatchClosingTag(const char* name);  // '<' '/' name '>'
    bool TryMatchTagStart(const char* name);
    // name = "integer"
    void ParseNumberAttribute(const char* name, int32_t& out);
    // name = "string"
    void ParseStringAttribute(const char* name, String& out);
    // name = "n1,n2,...,nn"
    void ParseListAttribute(const char* name, uint32_t n, int32_t* out);
    // As ParseListAttribute when the name follows; false (nothing consumed)
    // when it does not.
    bool TryParseListAttribute(const char* name, uint32_t n, int32_t* out);

    Token current;
    Tokenizer tokenizer;

private:
    void Next();
    void ReadQuoted(uint32_t n, int32_t* out);
};
