// Reads files built of chunks: a four-character identifier, a 32-bit size,
// then the body; chunks start at even offsets (a pad byte precedes a header
// that would start at an odd one). Reads through a C stream that the caller
// opens and closes, keeping its own position.
//
// Errors: a short read throws FileIOException
// "IFFParser::ReadNextBytes(): Failed"; a header asked for at the end throws
// ParseException with an empty message; a wrong identifier throws
// ParseException "IFFParser::MatchBlockStart(): Failed". When Open was given
// a file name, messages name it and the offset, e.g.
//   IFFParser::ReadNextBytes(): Failed (file "level1.lvl", offset 20)
// and the end-of-data message reads "IFFParser::ReadChunkHeader(): End of data".
#pragma once

#include <cstdint>
#include <cstdio>

#include "String.h"

struct IFFChunkHeader {
    char id[4];
    uint32_t size;
};

class IFFParser {
public:
    // Keeps the stream; byte order 0 (little-endian sizes); the size is the
    // stream's length and reading starts where the stream stands. A null
    // stream gives size 0 (and every read fails). `fileName` (optional,
    // copied) names the file in messages.
    void Open(FILE* stream, const char* fileName = nullptr);

    void ReadNextBytes(uint32_t n, void* destination);
    IFFChunkHeader ReadChunkHeader();
    // Reads a header whose identifier must equal the four characters of id.
    void MatchBlockStart(const char* id);

    // Bytes between the position and the end of the file.
    uint32_t BytesLeft() const;
    // Checks a header just read against the end of its container (an offset,
    // e.g. the end of the enclosing chunk) and of the file: a body that runs
    // past either throws ParseException ("IFFParser: Chunk larger than its
    // container" / "IFFParser: Chunk runs past the end of the file").
    void CheckChunkFits(const IFFChunkHeader& header, uint32_t containerEnd) const;
    // Skips n bytes of body (FileIOException when fewer remain).
    void SkipBytes(uint32_t n);

    FILE* file = nullptr;
    uint32_t size = 0;
    uint8_t atEnd = 1;
    uint32_t position = 0;
    uint32_t byteOrder = 0;  // 0 sizes as stored (little-endian), 1 big-endian
    String fileName;

private:
    [[noreturn]] void FailParse(const char* message) const;
    [[noreturn]] void FailIO(const char* message) const;
};
