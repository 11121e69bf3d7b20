// The pixel formats of surfaces and textures, and the converters between a
// packed colour 0xAARRGGBB and the pixel value of a format.
//
// Format numbers are those of QVD_FORMAT (0 none, 1 P8, 2 R5G6B5, 3 A1R5G5B5,
// 4 A4R4G4B4, 5 R8G8B8, 6 A8R8G8B8, 7 X8R8G8B8). 24-bit pixels keep red in
// their first byte, green in the second and blue in the third.
#pragma once

#include <cstdint>

namespace qvd::surface {

enum PixelFormat : int {
    kFormatNone = 0,
    kFormatP8 = 1,
    kFormatR5G6B5 = 2,
    kFormatA1R5G5B5 = 3,
    kFormatA4R4G4B4 = 4,
    kFormatR8G8B8 = 5,
    kFormatA8R8G8B8 = 6,
    kFormatX8R8G8B8 = 7,
};

constexpr int kFormatCount = 8;

struct FormatInfo {
    uint8_t bitsPerPixel;
    uint8_t bytesPerPixel;
    bool hasAlpha;           // P8 counts as a format with alpha (its palette has it)
    uint32_t deviceFormat;   // the number the device layer knows the format by
};

// Row of the format table; formats outside 0..7 give the row of format 0.
const FormatInfo& GetFormatInfo(int format);
// True for the formats 1..7 that hold pixels.
bool IsPixelFormat(int format);
inline int BytesPerPixel(int format) { return GetFormatInfo(format).bytesPerPixel; }
inline bool HasAlpha(int format) { return GetFormatInfo(format).hasAlpha; }

// Row padding of heap surfaces: width x bytes per pixel rounded up to 8.
inline int32_t HeapPitch(uint32_t width, int format)
{
    return static_cast<int32_t>((width * static_cast<uint32_t>(BytesPerPixel(format)) + 7u) & ~7u);
}

// Index of the palette entry nearest to the colour: the smallest sum of the
// absolute differences of the four channels; the later of equal entries wins.
// An empty palette gives 0.
uint32_t NearestPaletteEntry(const uint32_t* entries, uint32_t count, uint32_t colour);

// Colour to pixel value of a format (P8 looks up the palette). Format 0 gives 0.
uint32_t ColorToPixel(int format, uint32_t colour, const uint32_t* palette, uint32_t paletteCount);
// Pixel value of a format to colour. P8 reads palette[pixel & 0xFF] (a palette
// is always 256 entries long; entries beyond its count read as stored).
uint32_t PixelToColor(int format, uint32_t pixel, const uint32_t* palette);

// Widening of the packed channel forms, by repeating their top bits.
inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t Widen4(uint32_t v) { return v * 17u; }

// Reads and writes one pixel value of the given byte size (24-bit as R,G,B bytes).
uint32_t LoadPixel(const uint8_t* p, int bytesPerPixel);
void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t value);

} // namespace qvd::surface
