// Helpers shared by the utility-library tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Exception.h"

namespace util_test {

// A read-only stream over a copy of `bytes` (seekable, with a size).
class MemoryStream {
public:
    explicit MemoryStream(const std::string& bytes) : data_(bytes) {
        // fmemopen needs a non-empty buffer; an empty text gets a zero-size view of one byte.
        if (data_.empty()) data_.push_back('\0');
        file_ = fmemopen(data_.data(), bytes.size(), "r");
        if (bytes.empty() && file_ == nullptr) file_ = std::tmpfile();
    }
    ~MemoryStream() {
        if (file_ != nullptr) std::fclose(file_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    FILE* get() const { return file_; }

private:
    std::string data_;
    FILE* file_ = nullptr;
};

// Runs `f`, expects an exception of the family with the given kind, and
// returns its message ("<no exception>" / "<other exception>" otherwise).
template <typename F>
std::string ThrownMessage(F&& f, uint8_t expectedKind) {
    try {
        f();
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, expectedKind) << "message: " << e.message;
        return e.message;
    } catch (...) {
        ADD_FAILURE() << "an exception outside the family";
        return "<other exception>";
    }
    ADD_FAILURE() << "no exception";
    return "<no exception>";
}

}  // namespace util_test
