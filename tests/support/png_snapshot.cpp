/*
 * Writes a block of 32-bit pixels to disk as an 8-bit RGB PNG through libpng, one converted row at
 * a time, and throws if the file cannot be opened or written.
 */
#include "png_snapshot.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace testing_support {

// The pitch counts pixels, not bytes, because it is added to a uint32_t pointer; it may exceed
// width.
void SaveRgbPng(const std::filesystem::path& file, const uint32_t* pixels, int width, int height, size_t pitch)
{
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) {
        throw std::runtime_error("cannot write " + file.string());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later call also ends
    // in this cleanup.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("PNG write failed: " + file.string());
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + size_t(y) * pitch;
        for (int x = 0; x < width; ++x) {
            // Pixels are 0xAARRGGBB: 0xFF102030 gives 10 20 30, and alpha is dropped.
            row[size_t(x) * 3] = png_byte(src[x] >> 16);
            row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
            row[size_t(x) * 3 + 2] = png_byte(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

} // namespace testing_support
