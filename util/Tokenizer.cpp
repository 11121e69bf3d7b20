#include "Tokenizer.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int HexDigitValue(int c) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr uint64_t kMaxNumberValue = 0xFFFFFFFFu;

}  // namespace

// ---------------------------------------------------------------------------

StringHashTable::StringHashTable(uint32_t slots, uint32_t words, const String* keyArray, const uint32_t* valueArray)
    : slotCount(slots), valueWords(words), keys(keyArray), values(valueArray) {
    if (slots == 0 || keyArray == nullptr) throw InternalException("StringHashTable: No slots");
    if (words > 1) throw InternalException("StringHashTable: More than one value word per slot");
    if (words != 0 && valueArray == nullptr) throw InternalException("StringHashTable: No values");
}

bool StringHashTable::Find(const String& key, uint32_t* out) const {
    uint32_t slot = key.Hash() % slotCount;
    for (uint32_t probe = 0; probe < slotCount; ++probe) {
        if (keys[slot].Equals(key)) {
            for (uint32_t w = 0; w < valueWords; ++w) out[w] = values[size_t{slot} * valueWords + w];
            return true;
        }
        slot = slot + 1 == slotCount ? 0 : slot + 1;
    }
    return false;
}

// ---------------------------------------------------------------------------

Tokenizer::Tokenizer()
    : file(nullptr), size(0), position(0), line(1), endPassed(0), keywords(nullptr) {
    ResetCharClasses();
}

void Tokenizer::ResetCharClasses() {
    std::memset(specials, 0, sizeof specials);
    std::memset(whiteSpace, 0, sizeof whiteSpace);
    std::memset(commentStarters, 0, sizeof commentStarters);
    for (const char* p = ":><,)(^|&*/-+=}{\""; *p != '\0'; ++p) specials[static_cast<unsigned char>(*p)] = 1;
    whiteSpace[static_cast<unsigned char>(' ')] = 1;
    whiteSpace[static_cast<unsigned char>('\t')] = 1;
    whiteSpace[static_cast<unsigned char>('\n')] = 1;
    whiteSpace[static_cast<unsigned char>('\r')] = 1;
    lineEndTokens = 1;
    xmlComments = 0;
    quotedStrings = 1;
    hexNumbers = 0;
    numbers = 1;
    decimalFractions = 1;
    keywords = nullptr;
}

void Tokenizer::Open(FILE* stream, const char* name) {
    ResetCharClasses();
    file = stream;
    position = 0;
    line = 1;
    endPassed = 0;
    size = 0;
    fileName.Assign(name);
    buffer_.clear();
    if (file != nullptr) {
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (end > 0) size = end > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(end);
        }
        std::fseek(file, 0, SEEK_SET);
        // Block reads up to the measured size; the buffer grows with what the
        // stream actually delivers, so a size that promises more than the
        // stream holds costs no memory.
        constexpr size_t kBlock = 65536;
        size_t got = 0;
        while (got < size) {
            const size_t want = std::min<size_t>(kBlock, size - got);
            buffer_.resize(got + want);
            const size_t n = std::fread(buffer_.data() + got, 1, want, file);
            got += n;
            if (n < want) break;
        }
        buffer_.resize(got);
    }
    external_ = nullptr;
    available_ = static_cast<uint32_t>(buffer_.size());
}

void Tokenizer::OpenMemory(const void* bytes, uint32_t length, const char* name) {
    ResetCharClasses();
    file = nullptr;
    position = 0;
    line = 1;
    endPassed = 0;
    fileName.Assign(name);
    buffer_.clear();
    external_ = static_cast<const unsigned char*>(bytes);
    size = bytes != nullptr ? length : 0;
    available_ = size;
}

void Tokenizer::Close() {
    file = nullptr;
    external_ = nullptr;
    available_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
}

bool Tokenizer::HasBytesLeft(uint32_t n) const { return uint64_t{position} + n <= size; }

void Tokenizer::Fail(const char* message) const {
    if (fileName.IsEmpty()) throw ParseException(message);
    char text[kExceptionMessageSize];
    std::snprintf(text, sizeof text, "%s (file \"%s\", line %u)", message, fileName.Text(), line);
    throw ParseException(text);
}

// The size measured at Open promised more bytes than the stream delivered:
// the file shrank or the stream failed.
void Tokenizer::ReadFailed() const {
    char text[kExceptionMessageSize];
    if (fileName.IsEmpty()) {
        std::snprintf(text, sizeof text, "Tokenizer: Read failed at offset %u", position);
    } else {
        std::snprintf(text, sizeof text, "Tokenizer: Read failed (file \"%s\", offset %u)", fileName.Text(), position);
    }
    throw FileIOException(text);
}

inline int Tokenizer::ReadChar() {
    if (position >= available_) ReadFailed();
    return Bytes()[position++];
}

inline void Tokenizer::UngetChar() { --position; }

// The token text is the bytes [start, start + length) of the input. A text
// holding a 0 byte is appended byte by byte, which keeps the 0s (AssignN
// would stop at the first).
void Tokenizer::AssignText(Token& token, uint32_t start, uint32_t length) const {
    const char* bytes = reinterpret_cast<const char*>(Bytes() + start);
    if (length == 0) {
        token.text.Clear();
    } else if (std::memchr(bytes, 0, length) == nullptr) {
        token.text.AssignN(bytes, length);
    } else {
        token.text.Clear();
        for (uint32_t i = 0; i < length; ++i) token.text.AppendChar(bytes[i]);
    }
}

// A line end, special, white-space or comment-starter character ends a name
// or number and is left for the next token.
bool Tokenizer::EndsToken(int c) const {
    const unsigned char u = static_cast<unsigned char>(c);
    return c == '\n' || c == '\r' || specials[u] || whiteSpace[u] || commentStarters[u];
}

void Tokenizer::SkipLine() {
    // The line end itself is left in the stream, so that it is counted and
    // returned as a line-end token like any other: a comment after a value
    // reads the same with LF and CR LF line ends.
    const unsigned char* data = Bytes();
    const uint32_t end = ReadableEnd();
    uint32_t i = position;
    while (i < end && data[i] != '\n' && data[i] != '\r') ++i;
    position = i;
    if (i < size && i == end) ReadFailed();  // the stream ran short
}

void Tokenizer::PassUntilXMLCommentEnd() {
    while (position < size) {
        const int c = ReadChar();
        if (c == '-' && HasBytesLeft(2)) {
            const int c1 = ReadChar();
            const int c2 = ReadChar();
            if (c1 == '-' && c2 == '>') return;
            UngetChar();
            UngetChar();
        }
    }
    Fail("PassUntilXMLCommentEnd(): File end reached");
}

// Both scans find the token's end in the buffer first and then take its
// text in one piece. A failure leaves the position where a byte-by-byte read
// would have stopped: just past the byte that did not fit or ended the line.
void Tokenizer::ReadStringToken(Token& token) {
    token.type = TokenType::String;
    const uint32_t start = position;
    const unsigned char* data = Bytes();
    const uint32_t end = ReadableEnd();
    uint32_t i = start;
    while (i < end && data[i] != '"' && data[i] != '\n' && data[i] != '\r') ++i;
    if (i - start > kMaxTokenLength) {
        AssignText(token, start, kMaxTokenLength);
        position = start + kMaxTokenLength + 1;
        Fail("ReadStringToken(): Token too long");
    }
    AssignText(token, start, i - start);
    position = i;
    if (i >= size) Fail("ReadStringToken(): End of file reached");
    const int c = ReadChar();  // throws when the stream ran short
    if (c == '"') return;
    Fail("ReadStringToken(): End of line reached");
}

void Tokenizer::ReadNameToken(Token& token, int first) {
    (void)first;  // the byte just read, at position - 1
    token.type = TokenType::Name;
    const uint32_t start = position - 1;
    const unsigned char* data = Bytes();
    const uint32_t end = ReadableEnd();
    uint32_t i = position;
    while (i < end && !EndsToken(data[i])) ++i;
    if (i - start > kMaxTokenLength) {
        AssignText(token, start, kMaxTokenLength);
        position = start + kMaxTokenLength + 1;
        Fail("ReadNameToken(): Token too long");
    }
    AssignText(token, start, i - start);
    position = i;
    if (i < size && i == end) ReadFailed();  // the stream ran short
}

void Tokenizer::ReadNumberToken(Token& token, int first) {
    token.type = TokenType::Integer;
    bool fraction = false;
    bool hex = false;
    uint64_t value = 0;
    uint64_t integerPart = 0;
    uint32_t divisor = 1;
    if (first == '.') {
        token.type = TokenType::Real;
        fraction = true;
    } else if (first == '$') {
        hex = true;
    } else {
        value = static_cast<uint64_t>(first - '0');
    }
    uint32_t count = 0;
    while (position < size) {
        const int c = ReadChar();
        ++count;
        if (EndsToken(c)) {
            UngetChar();
            break;
        }
        if (IsDigit(c)) {
            const unsigned digit = static_cast<unsigned>(c - '0');
            if (fraction) {
                if (divisor < 100000) {
                    divisor *= 10;
                    value = value * 10 + digit;
                }
            } else if (hex) {
                value = value * 16 + digit;
            } else {
                value = value * 10 + digit;
            }
        } else if (hex && HexDigitValue(c) >= 0) {
            value = value * 16 + static_cast<unsigned>(HexDigitValue(c));
        } else if (!hex && !fraction && c == '.') {
            if (!decimalFractions) Fail("ReadNumberToken(): Failed");
            integerPart = value;
            value = 0;
            divisor = 1;
            fraction = true;
            token.type = TokenType::Real;
        } else if (hexNumbers && count == 1 && value == 0 && (c == 'x' || c == 'X')) {
            hex = true;
        } else {
            Fail("ReadNumberToken(): Failed");
        }
        // A number that does not fit 32 bits at all is refused; values up to
        // 0xFFFFFFFF are kept as their 32-bit pattern.
        if (value > kMaxNumberValue) Fail("ReadNumberToken(): Number out of range");
    }
    if (token.type == TokenType::Real) {
        const long double real = static_cast<long double>(value) / divisor + static_cast<long double>(integerPart);
        token.number.real = static_cast<float>(real);
    } else {
        token.number.integer = static_cast<int32_t>(static_cast<uint32_t>(value));
    }
}

void Tokenizer::GetNextToken(Token& token) {
    if (endPassed) Fail("GetNextToken(): File end passed");
    const unsigned char* data = Bytes();
    const uint32_t readable = ReadableEnd();
    for (;;) {
        // Runs of spaces and tabs that are plain white space (no special,
        // no comment starter) are passed in one scan; every other byte takes
        // the full round below.
        while (position < readable) {
            const unsigned char b = data[position];
            if ((b != ' ' && b != '\t') || !whiteSpace[b] || specials[b] || commentStarters[b]) break;
            ++position;
        }
        if (position >= size) {
            token.type = TokenType::EndOfFile;
            endPassed = 1;
            return;
        }
        int c = ReadChar();
        const bool afterXmlCheck = xmlComments && c == '<';
        if (afterXmlCheck) {
            if (HasBytesLeft(3)) {
                const TokenizerState state = SaveState();
                const int c1 = ReadChar();
                const int c2 = ReadChar();
                const int c3 = ReadChar();
                if (c1 == '!' && c2 == '-' && c3 == '-') {
                    PassUntilXMLCommentEnd();
                    continue;
                }
                RestoreState(state);
            }
        }
        if (!afterXmlCheck) {
            if (c == '.' && decimalFractions) {
                if (position >= size) continue;  // a final '.' is dropped
                const int next = ReadChar();
                UngetChar();
                if (IsDigit(next)) {
                    ReadNumberToken(token, '.');
                    return;
                }
                continue;  // a '.' before anything but a digit is dropped
            }
            if (c == '\n') {
                ++line;
                if (lineEndTokens) {
                    token.type = TokenType::LineEnd;
                    return;
                }
                continue;
            }
            if (c == '\r') {
                ++line;
                if (position < size) {
                    if (ReadChar() != '\n') UngetChar();  // CR LF is one line end
                }
                if (lineEndTokens) {
                    token.type = TokenType::LineEnd;
                    return;
                }
                continue;
            }
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (commentStarters[u]) {
            SkipLine();
            continue;
        }
        if (c == '"' && quotedStrings) {
            ReadStringToken(token);
            return;
        }
        if (specials[u]) {
            token.type = TokenType::Special;
            token.special = u;
            return;
        }
        if (c == '$' && hexNumbers) {
            ReadNumberToken(token, '$');
            return;
        }
        if (IsDigit(c) && numbers) {
            ReadNumberToken(token, c);
            return;
        }
        if (whiteSpace[u]) continue;
        ReadNameToken(token, c);
        if (keywords != nullptr) {
            uint32_t value = 0;
            if (keywords->Find(token.text, &value)) {
                token.type = TokenType::Keyword;
                if (keywords->valueWords != 0) token.number.integer = static_cast<int32_t>(value);
            }
        }
        return;
    }
}
