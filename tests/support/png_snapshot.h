// Saves a captured frame (0xAARRGGBB pixels) as an RGB PNG, for a look at
// what a test drew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

// pitch: pixels from one row to the next. Throws std::runtime_error when the
// file cannot be written.
void SaveRgbPng(const std::filesystem::path& file, const uint32_t* pixels, int width, int height, size_t pitch);

inline void SaveRgbPng(const std::filesystem::path& file, const std::vector<uint32_t>& frame, int width, int height)
{
    SaveRgbPng(file, frame.data(), width, height, size_t(width));
}

} // namespace testing_support
