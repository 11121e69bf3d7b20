// The text type of both binaries: a zero-terminated buffer with its length,
// capacity and a 16-bit byte-sum hash, its short buffers served by the
// string pools (SmallBlockPool.h).
//
// A String owns its buffer. Copying copies the text (the stored hash with it);
// moving hands the buffer over and leaves the source empty. Strings never
// cross between the program and the shared library except as const String&.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SmallBlockPool.h"

// Longest text a String holds: length + 33 must still fit the 16-bit capacity.
// An operation whose result would be longer throws InternalException and
// leaves the String as it was.
constexpr uint32_t kStringMaxLength = 65502;

class String {
public:
    String();
    String(const char* text);  // implicit: a C string converts to a String
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    void Assign(const char* text);
    // Copies text and length, and the other's hash as stored.
    void Assign(const String& other);
    // At most n characters of text (fewer when it is shorter).
    void AssignN(const char* text, size_t n);

    // Equal hashes, equal lengths, then equal bytes.
    bool Equals(const String& other) const;
    // Byte comparison with a C string (null counts as empty).
    bool Equals(const char* text) const;

    void Append(const char* text);
    void AppendChar(char c);
    // Formats value with "%d" and appends the last character of that only.
    void AppendNumber(int value);

    // Assigns path, then keeps everything up to and including the last
    // '\\', '/' or ':'; with none the String becomes empty.
    void TruncateToDirectory(const char* path);
    // Keeps everything before the last '\\' or '/' of path (the separator is
    // dropped; ':' is no separator); with neither the String becomes empty.
    void AssignDirectory(const String& path);
    // The text after the last '.' of name; an empty name gives the empty
    // String; a name without '.' leaves the String unchanged.
    void AssignExtension(const String& name);

    void Clear();

    const char* Text() const { return text_; }
    uint16_t Length() const { return length_; }
    uint16_t Capacity() const { return capacity_; }
    uint16_t Hash() const { return hash_; }
    bool IsEmpty() const { return length_ == 0; }

    // Sum of the bytes (as unsigned values) modulo 65,536.
    static uint16_t ComputeHash(const char* text, size_t length);

private:
    void SetText(const char* text, size_t length);
    void AppendBytes(const char* text, size_t length);
    void Release();

    char* text_;
    uint16_t hash_;
    uint16_t capacity_;
    uint16_t length_;
};
