// Builds chunk files for tests: identifier, 32-bit size, body, and a pad
// byte before a chunk that would start at an odd offset.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace util_test {

class IffWriter {
public:
    explicit IffWriter(bool bigEndian = false) : bigEndian_(bigEndian) {}

    // A chunk whose stored size is the body's length (or `storedSize`).
    IffWriter& Chunk(const char* id, const std::vector<uint8_t>& body, int64_t storedSize = -1) {
        if (bytes_.size() & 1) bytes_.push_back(0);
        bytes_.insert(bytes_.end(), id, id + 4);
        U32(storedSize < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(storedSize));
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    IffWriter& Raw(const std::vector<uint8_t>& raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    IffWriter& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
            bytes_.push_back(static_cast<uint8_t>(v >> shift));
        }
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    bool bigEndian_;
    std::vector<uint8_t> bytes_;
};

}  // namespace util_test
