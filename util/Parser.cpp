/*
 * Turns a token stream into checked values: reads go through Next, which overwrites current, and
 * the token's type is tested before its value is used. A mismatch goes to tokenizer.Fail, so an
 * output is written only after its check has passed. The Try methods save the tokenizer state
 * first and put it back on a mismatch. The tag and attribute methods are sequences of these
 * smaller steps.
 */
#include "Parser.h"

void Parser::Open(FILE* stream, const char* fileName) { tokenizer.Open(stream, fileName); }

void Parser::OpenMemory(const void* bytes, uint32_t length, const char* fileName) {
    tokenizer.OpenMemory(bytes, length, fileName);
}

void Parser::Close() { tokenizer.Close(); }

void Parser::Next() { tokenizer.GetNextToken(current); }

void Parser::ParseString(String& out) {
    Next();
    if (current.type != TokenType::String) tokenizer.Fail("ParseString(): Failed");
    out.Assign(current.text);
}

void Parser::ParseName(String& out) {
    Next();
    if (current.type != TokenType::Name) tokenizer.Fail("ParseName(): Failed");
    out.Assign(current.text);
}

void Parser::ParseNumber(int32_t& out) {
    Next();
    if (current.type != TokenType::Integer) tokenizer.Fail("ParseNumber(): Failed");
    out = current.number.integer;
}

void Parser::ParseSpecial(char& out) {
    Next();
    if (current.type != TokenType::Special) tokenizer.Fail("ParseSpecial(): Failed");
    out = static_cast<char>(current.special);
}

void Parser::MatchSpecial(char c) {
    char found = 0;
    ParseSpecial(found);
    if (found != c) tokenizer.Fail("MatchSpecial(): Failed");
}

void Parser::MatchLineEnd() {
    Next();
    if (current.type != TokenType::LineEnd) tokenizer.Fail("MatchLineEnd(): Failed");
}

void Parser::MatchName(const char* text) {
    Next();
    if (current.type != TokenType::Name) tokenizer.Fail("ParseName(): Failed");
    if (!current.text.Equals(text)) tokenizer.Fail("MatchName(): Failed");
}

// For n = 3 the text 1,2,3 takes five tokens, with no comma expected after the last number. The
// caller supplies room for n values; n = 0 reads nothing.
void Parser::ParseNumberList(uint32_t n, int32_t* out) {
    for (uint32_t i = 0; i < n; ++i) {
        if (i != 0) MatchSpecial(',');
        ParseNumber(out[i]);
    }
}

bool Parser::TryMatchName(const char* text) {
    const TokenizerState state = tokenizer.SaveState();
    Next();
    if (current.type == TokenType::Name && current.text.Equals(text)) return true;
    // Only the tokenizer goes back; current still holds the rejected token until the next read.
    tokenizer.RestoreState(state);
    return false;
}

bool Parser::TryMatchSpecial(char c) {
    const TokenizerState state = tokenizer.SaveState();
    Next();
    // The cast keeps a character above 127 from turning negative where char is signed.
    if (current.type == TokenType::Special && current.special == static_cast<unsigned char>(c)) return true;
    tokenizer.RestoreState(state);
    return false;
}

void Parser::OpenDescription(FILE* stream, const char* fileName) {
    Open(stream, fileName);
    // With line ends not reported, a tag may run over several lines.
    tokenizer.SetLineEndTokens(false);
    tokenizer.SetXMLComments(true);
}

void Parser::MatchTagStart(const char* name) {
    MatchSpecial('<');
    MatchName(name);
}

void Parser::MatchTagEnd() { MatchSpecial('>'); }

void Parser::MatchEmptyTagEnd() {
    MatchSpecial('/');
    MatchSpecial('>');
}

void Parser::MatchClosingTag(const char* name) {
    MatchSpecial('<');
    MatchSpecial('/');
    MatchName(name);
    MatchSpecial('>');
}

bool Parser::TryMatchTagStart(const char* name) {
    const TokenizerState state = tokenizer.SaveState();
    Next();
    if (current.type == TokenType::Special && current.special == '<') {
        Next();
        if (current.type == TokenType::Name && current.text.Equals(name)) return true;
    }
    // Gives back one or two tokens: at a closing tag '<' matches but '/' is no name, so both
    // return and MatchClosingTag can still start at the '<'.
    tokenizer.RestoreState(state);
    return false;
}

// The numbers of an attribute value between one pair of double quotes, read
// with quoted strings off so that the quotes come as specials.
void Parser::ReadQuoted(uint32_t n, int32_t* out) {
    // Must precede the read of the opening quote, or the whole value would arrive as one string
    // token.
    tokenizer.SetQuotedStrings(false);
    MatchSpecial('"');
    ParseNumberList(n, out);
    MatchSpecial('"');
    tokenizer.SetQuotedStrings(true);
}

void Parser::ParseNumberAttribute(const char* name, int32_t& out) {
    MatchName(name);
    MatchSpecial('=');
    ReadQuoted(1, &out);
}

void Parser::ParseStringAttribute(const char* name, String& out) {
    MatchName(name);
    MatchSpecial('=');
    ParseString(out);
}

void Parser::ParseListAttribute(const char* name, uint32_t n, int32_t* out) {
    MatchName(name);
    MatchSpecial('=');
    ReadQuoted(n, out);
}

bool Parser::TryParseListAttribute(const char* name, uint32_t n, int32_t* out) {
    // Only the name is optional: once it has matched, a missing '=' or a bad list fails as in
    // ParseListAttribute.
    if (!TryMatchName(name)) return false;
    MatchSpecial('=');
    ReadQuoted(n, out);
    return true;
}
