/*
 * Keeps a text in a buffer the object owns, or points at the shared empty text while capacity_ is
 * 0. Assignments end in SetText and appends in AppendBytes, which take buffers from AllocMemory
 * and bring length, terminator and hash up to date together. A capacity other than 0 marks the
 * buffer as owned, so code that writes to text_ must first make sure of one.
 */
#include "String.h"

#include <cstdio>
#include <cstring>

#include "Exception.h"

// The one shared empty text: capacity 0, never written, never freed.
extern const char kSharedEmptyText[1];
const char kSharedEmptyText[1] = {'\0'};

namespace {

char* EmptyText() { return const_cast<char*>(kSharedEmptyText); }

void CheckLength(size_t length) {
    // The limit keeps the largest capacity within 16 bits: 65502 + 33 bytes from AppendBytes is
    // 65535.
    if (length > kStringMaxLength) throw InternalException("String: Text longer than 65502 characters");
}

size_t LengthOf(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

}  // namespace

// Sum of the byte values modulo 65536: "ab" gives 97 + 98 = 195, and so does "ba". Equal hashes
// therefore do not prove equal texts.
uint16_t String::ComputeHash(const char* text, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
    return static_cast<uint16_t>(sum);
}

String::String() : text_(EmptyText()), hash_(0), capacity_(0), length_(0) {}

// Delegating to String() first gives SetText valid fields to work on.
String::String(const char* text) : String() { Assign(text); }

String::String(const String& other) : String() { Assign(other); }

String::String(String&& other) noexcept
    : text_(other.text_), hash_(other.hash_), capacity_(other.capacity_), length_(other.length_) {
    // The source must let go of the buffer, or both destructors would free it.
    other.text_ = EmptyText();
    other.hash_ = other.capacity_ = other.length_ = 0;
}

String::~String() { Release(); }

String& String::operator=(const String& other) {
    Assign(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // On self-assignment Release would throw away the very text to be kept.
    if (this != &other) {
        Release();
        text_ = other.text_;
        hash_ = other.hash_;
        capacity_ = other.capacity_;
        length_ = other.length_;
        other.text_ = EmptyText();
        other.hash_ = other.capacity_ = other.length_ = 0;
    }
    return *this;
}

String& String::operator=(const char* text) {
    Assign(text);
    return *this;
}

void String::Release() {
    if (capacity_ != 0) FreeMemory(text_, capacity_);  // capacity 0: the shared empty text
    text_ = EmptyText();
    capacity_ = 0;
    length_ = 0;
    hash_ = 0;
}

// Replaces the text; a new buffer (exactly length + 1 bytes) only when the
// current one is too small. `text` may lie inside the current buffer.
void String::SetText(const char* text, size_t length) {
    // Checked before anything is released, so a text that is too long leaves the old one in place.
    CheckLength(length);
    // Without a buffer, writing the terminator below would hit the constant shared text.
    if (length == 0 && capacity_ == 0) {
        hash_ = 0;
        length_ = 0;
        return;
    }
    if (capacity_ < length + 1) {
        // A text inside the current buffer is never longer than it, so the
        // buffer can be given back before the copy.
        Release();
        text_ = static_cast<char*>(AllocMemory(length + 1));
        capacity_ = static_cast<uint16_t>(length + 1);
    }
    // The ranges may overlap, as when AssignExtension moves the tail of a string to its own front.
    if (length != 0) std::memmove(text_, text, length);
    text_[length] = '\0';
    length_ = static_cast<uint16_t>(length);
    hash_ = ComputeHash(text_, length);
}

void String::Assign(const char* text) { SetText(text == nullptr ? "" : text, LengthOf(text)); }

void String::Assign(const String& other) {
    if (this == &other) return;
    SetText(other.text_, other.length_);
    hash_ = other.hash_;
}

// Stops at n characters or at the terminator, whichever comes first, so a text of n characters
// needs no terminator.
void String::AssignN(const char* text, size_t n) {
    size_t length = 0;
    if (text != nullptr) {
        while (length < n && text[length] != '\0') ++length;
    }
    SetText(text == nullptr ? "" : text, length);
}

bool String::Equals(const String& other) const {
    // Hash and length are cheap tests that reject most different texts before the bytes are
    // compared.
    return hash_ == other.hash_ && length_ == other.length_ && std::memcmp(text_, other.text_, length_) == 0;
}

bool String::Equals(const char* text) const { return std::strcmp(text_, text == nullptr ? "" : text) == 0; }

// Appends; grows to new length + 33 bytes only when the buffer is too small.
void String::AppendBytes(const char* text, size_t count) {
    if (count == 0) return;
    const size_t newLength = size_t{length_} + count;
    CheckLength(newLength);
    // With capacity 0 this branch is always taken, so the shared empty text is never written.
    if (capacity_ < newLength + 1) {
        // One byte for the terminator and 32 spare: adding 3 characters to 5 gives 41 bytes, and
        // the next 32 characters need no new buffer.
        const size_t newCapacity = newLength + 33;
        char* buffer = static_cast<char*>(AllocMemory(newCapacity));
        std::memcpy(buffer, text_, length_);
        std::memcpy(buffer + length_, text, count);  // text may lie in the old buffer: copy before freeing it
        FreeMemory(text_, capacity_);
        text_ = buffer;
        capacity_ = static_cast<uint16_t>(newCapacity);
    } else {
        std::memmove(text_ + length_, text, count);
    }
    text_[newLength] = '\0';
    length_ = static_cast<uint16_t>(newLength);
    hash_ = ComputeHash(text_, newLength);
}

void String::Append(const char* text) { AppendBytes(text, LengthOf(text)); }

void String::AppendChar(char c) { AppendBytes(&c, 1); }

void String::AppendNumber(int value) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    AppendBytes(digits + n - 1, 1);
}

// Keeps the last separator: "dir/file.txt" becomes "dir/". Without a separator the result is
// empty, though the buffer stays.
void String::TruncateToDirectory(const char* path) {
    Assign(path);
    size_t newLength = 0;
    for (size_t i = length_; i-- > 0;) {
        const char c = text_[i];
        if (c == '\\' || c == '/' || c == ':') {
            newLength = i + 1;
            break;
        }
    }
    if (capacity_ == 0) return;  // still the shared empty text
    text_[newLength] = '\0';
    length_ = static_cast<uint16_t>(newLength);
    hash_ = ComputeHash(text_, newLength);
}

// Unlike TruncateToDirectory, drops the separator, so "dir/file.txt" gives "dir", and does not
// count ':' as one.
void String::AssignDirectory(const String& path) {
    for (size_t i = path.length_; i-- > 0;) {
        const char c = path.text_[i];
        if (c == '\\' || c == '/') {
            AssignN(path.text_, i);
            return;
        }
    }
    Clear();
}

void String::AssignExtension(const String& name) {
    if (name.length_ == 0) {
        Clear();
        return;
    }
    // Searching from the end finds the last dot: "a.tar.gz" gives "gz", and a trailing dot gives
    // an empty text.
    for (size_t i = name.length_; i-- > 0;) {
        if (name.text_[i] == '.') {
            Assign(name.text_ + i + 1);
            return;
        }
    }
}

// An owned buffer is kept for later texts; only Release gives it back.
void String::Clear() { SetText("", 0); }
