/*
 * Translates between 32-bit ARGB colours and the raw pixel values of the supported formats, and
 * moves raw values to and from memory. Writing a colour takes ColorToPixel and then StorePixel;
 * reading one takes LoadPixel and then PixelToColor. The conversions know formats but not memory,
 * while load and store know only the byte size. The functions keep no state, and palettes are
 * passed in by the caller.
 */
#include "pixel_formats.h"

#include <cstring>

namespace qvd::surface {

namespace {

// bits, bytes, alpha flag, device format number
constexpr FormatInfo kFormats[kFormatCount] = {
    {0, 0, false, 0},    // none
    {8, 1, true, 41},    // P8
    {16, 2, false, 23},  // R5G6B5
    {16, 2, true, 25},   // A1R5G5B5
    {16, 2, true, 26},   // A4R4G4B4
    {24, 3, false, 20},  // R8G8B8
    {32, 4, true, 21},   // A8R8G8B8
    {32, 4, false, 22},  // X8R8G8B8
};

// Compares first because an unsigned difference would wrap below zero.
uint32_t AbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

} // namespace

// A number out of range gets the "none" entry, so the reference is always valid and callers see
// sizes of 0.
const FormatInfo& GetFormatInfo(int format)
{
    if (format < 0 || format >= kFormatCount)
        return kFormats[0];
    return kFormats[format];
}

bool IsPixelFormat(int format) { return format >= kFormatP8 && format < kFormatCount; }

// Compares by the sum of the four channel differences, alpha included. That is at most 1020, so
// the first entry always replaces the starting value. An empty palette gives 0.
uint32_t NearestPaletteEntry(const uint32_t* entries, uint32_t count, uint32_t colour)
{
    uint32_t best = 0;
    uint32_t bestDistance = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = entries[i];
        uint32_t d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d += AbsDiff((e >> shift) & 0xFF, (colour >> shift) & 0xFF);
        // Equal distances go to the later entry: for 0xFF808080, entries 0xFF7F8080 and 0xFF818080
        // both differ by 1, and index 1 wins.
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Keeps the top bits of each channel without rounding. In R5G6B5, 0xFFFF8040 becomes 0xF800 |
// 0x0400 | 0x0008 = 0xFC08.
uint32_t ColorToPixel(int format, uint32_t c, const uint32_t* palette, uint32_t paletteCount)
{
    switch (format) {
    case kFormatP8:
        return palette ? NearestPaletteEntry(palette, paletteCount, c) : 0;
    case kFormatR5G6B5:
        return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
    case kFormatA1R5G5B5:
        // The single alpha bit is the top bit of the 8-bit alpha, so 128 and above count as
        // opaque.
        return ((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
    case kFormatA4R4G4B4:
        return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
    case kFormatR8G8B8:
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
        return c;
    default:
        return 0;
    }
}

// Low bits lost in ColorToPixel do not come back. Apart from P8, formats without alpha bits yield
// opaque colours.
uint32_t PixelToColor(int format, uint32_t p, const uint32_t* palette)
{
    switch (format) {
    case kFormatP8:
        // The index is only masked to 0..255, so the palette needs an entry for each index in use.
        return palette ? palette[p & 0xFF] : 0;
    case kFormatR5G6B5:
        return 0xFF000000u | (Widen5((p >> 11) & 31) << 16) | (Widen6((p >> 5) & 63) << 8) | Widen5(p & 31);
    case kFormatA1R5G5B5:
        return ((p & 0x8000) ? 0xFF000000u : 0u) | (Widen5((p >> 10) & 31) << 16) |
               (Widen5((p >> 5) & 31) << 8) | Widen5(p & 31);
    case kFormatA4R4G4B4:
        return (Widen4((p >> 12) & 15) << 24) | (Widen4((p >> 8) & 15) << 16) | (Widen4((p >> 4) & 15) << 8) |
               Widen4(p & 15);
    case kFormatR8G8B8:
    case kFormatX8R8G8B8:
        return p | 0xFF000000u;
    case kFormatA8R8G8B8:
        return p;
    default:
        return 0;
    }
}

uint32_t LoadPixel(const uint8_t* p, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        // Copied bytewise because the address may not be aligned for a 16-bit read.
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        // Red comes first in memory, so the bytes 11 22 33 load as 0x112233, matching the colour
        // layout.
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

// Mirrors LoadPixel; bits above the pixel size are dropped, so a 3-byte pixel loses the alpha.
void StorePixel(uint8_t* p, int bytesPerPixel, uint32_t value)
{
    switch (bytesPerPixel) {
    case 1:
        p[0] = static_cast<uint8_t>(value);
        break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    case 3:
        p[0] = static_cast<uint8_t>(value >> 16);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value);
        break;
    case 4:
        std::memcpy(p, &value, 4);
        break;
    default:
        break;
    }
}

} // namespace qvd::surface
