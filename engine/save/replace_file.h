// Writing a whole file so that a failed write never loses the old one: the
// bytes go to a temporary file in the same folder, which is then renamed
// over the target (an atomic replacement on one file system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes `size` bytes to "<path>.tmp", checks every step, and renames it to
// `path`. On any failure the temporary file is removed, the old file is left
// as it was, and the result is false.
bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size);
