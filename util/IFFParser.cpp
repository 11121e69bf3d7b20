/*
 * Walks a chunked file through a borrowed stream, counting its own offset alongside the stream's.
 * Open must come first, and it resets byteOrder, so a big-endian caller sets that afterwards.
 * Header reads go through ReadNextBytes, which advances the offset only on success; callers then
 * check a header's size with CheckChunkFits before reading or skipping the body.
 */
#include "IFFParser.h"

#include <cstring>

#include "Exception.h"

void IFFParser::Open(FILE* stream, const char* name) {
    file = stream;
    byteOrder = 0;
    size = 0;
    position = 0;
    fileName.Assign(name);
    if (file != nullptr) {
        const long start = std::ftell(file);
        // If the stream cannot seek, size stays 0 and atEnd becomes 1, so the first header read
        // throws.
        if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            if (end >= 0) size = end > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(end);
            std::fseek(file, start, SEEK_SET);
            position = start > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(start);
        }
    }
    atEnd = position >= size ? 1 : 0;
}

// Since position moves only after a successful read, the offset reported for a short read is where
// that read began.
void IFFParser::FailParse(const char* message) const {
    if (fileName.IsEmpty()) throw ParseException(message);
    char text[kExceptionMessageSize];
    std::snprintf(text, sizeof text, "%s (file \"%s\", offset %u)", message, fileName.Text(), position);
    throw ParseException(text);
}

void IFFParser::FailIO(const char* message) const {
    if (fileName.IsEmpty()) throw FileIOException(message);
    char text[kExceptionMessageSize];
    std::snprintf(text, sizeof text, "%s (file \"%s\", offset %u)", message, fileName.Text(), position);
    throw FileIOException(text);
}

uint32_t IFFParser::BytesLeft() const { return position < size ? size - position : 0; }

void IFFParser::ReadNextBytes(uint32_t n, void* destination) {
    if (n != 0) {
        if (file == nullptr || destination == nullptr) FailIO("IFFParser::ReadNextBytes(): Failed");
        if (std::fread(destination, 1, n, file) != n) {
            // Leave the stream where the position says, so that the reader
            // stays consistent after the throw.
            std::fseek(file, static_cast<long>(position), SEEK_SET);
            FailIO("IFFParser::ReadNextBytes(): Failed");
        }
    }
    position += n;
    if (position >= size) atEnd = 1;
}

IFFChunkHeader IFFParser::ReadChunkHeader() {
    if (atEnd) {
        if (fileName.IsEmpty()) throw ParseException();
        FailParse("IFFParser::ReadChunkHeader(): End of data");
    }
    // Offsets count from the start of the file: a 5-byte body at offset 8 ends at 13, so the pad
    // is byte 13 and the header starts at 14.
    if (position & 1) {
        uint8_t pad = 0;
        ReadNextBytes(1, &pad);
    }
    uint8_t bytes[8];
    ReadNextBytes(8, bytes);
    IFFChunkHeader header;
    std::memcpy(header.id, bytes, 4);
    // Size bytes 00 00 01 02 give 258 here, but 33619968 in the other branch, which serves every
    // byteOrder except 1.
    if (byteOrder == 1) {
        header.size = uint32_t{bytes[4]} << 24 | uint32_t{bytes[5]} << 16 | uint32_t{bytes[6]} << 8 | bytes[7];
    } else {
        header.size = uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 | uint32_t{bytes[6]} << 16 | uint32_t{bytes[7]} << 24;
    }
    return header;
}

// The header is consumed even on a mismatch, and its size is discarded.
void IFFParser::MatchBlockStart(const char* id) {
    const IFFChunkHeader header = ReadChunkHeader();
    if (id == nullptr || std::memcmp(header.id, id, 4) != 0) FailParse("IFFParser::MatchBlockStart(): Failed");
}

void IFFParser::CheckChunkFits(const IFFChunkHeader& header, uint32_t containerEnd) const {
    // Summed in 64 bits: position 100 plus size 0xFFFFFFFF would wrap to 99 in 32 bits and pass
    // both checks.
    const uint64_t end = uint64_t{position} + header.size;
    if (end > size) FailParse("IFFParser: Chunk runs past the end of the file");
    if (end > containerEnd) FailParse("IFFParser: Chunk larger than its container");
}

void IFFParser::SkipBytes(uint32_t n) {
    // Checked before seeking because fseek can move past the end without an error; it also keeps
    // position + n from wrapping.
    if (n > BytesLeft() || file == nullptr) FailIO("IFFParser::SkipBytes(): Failed");
    if (n != 0 && std::fseek(file, static_cast<long>(position + n), SEEK_SET) != 0) FailIO("IFFParser::SkipBytes(): Failed");
    position += n;
    if (position >= size) atEnd = 1;
}
