// The value records of the interface: video mode, screen, colour, palette.
#include <cstring>

#include "vantrel_qvd.h"

QVD_VideoMode::QVD_VideoMode() {}

QVD_VideoMode::QVD_VideoMode(int32_t width_, int32_t height_, QVD_FORMAT format_,
                             int32_t refreshRate_)
    : width(width_), height(height_), refreshRate(refreshRate_), format(format_)
{
}

void QVD_VideoMode::Set(int32_t width_, int32_t height_, QVD_FORMAT format_, int32_t refreshRate_)
{
    width = width_;
    height = height_;
    format = format_;
    refreshRate = refreshRate_;
}

QVD_VideoMode& QVD_VideoMode::operator=(const QVD_VideoMode& other)
{
    width = other.width;
    height = other.height;
    refreshRate = other.refreshRate;
    format = other.format;
    return *this;
}

void QVD_Screen::Set(const QVD_VideoMode& mode, uint32_t flags_)
{
    flags = flags_;
    width = mode.width;
    height = mode.height;
    format = mode.format;
    refreshRate = mode.refreshRate;
}

QVD_Screen& QVD_Screen::operator=(const QVD_Screen& other)
{
    flags = other.flags;
    format = other.format;
    width = other.width;
    height = other.height;
    refreshRate = other.refreshRate;
    return *this;
}

QVD_RGBA::QVD_RGBA() {}

QVD_RGBA::QVD_RGBA(uint8_t red, uint8_t green, uint8_t blue) : b(blue), g(green), r(red), a(255) {}

QVD_RGBA::QVD_RGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    : b(blue), g(green), r(red), a(alpha)
{
}

QVD_RGBA::QVD_RGBA(uint32_t packed)
    : b(static_cast<uint8_t>(packed)),
      g(static_cast<uint8_t>(packed >> 8)),
      r(static_cast<uint8_t>(packed >> 16)),
      a(static_cast<uint8_t>(packed >> 24))
{
}

QVD_RGBA& QVD_RGBA::operator=(const QVD_RGBA& other)
{
    b = other.b;
    g = other.g;
    r = other.r;
    a = other.a;
    return *this;
}

QVD_Palette::QVD_Palette() : count(0) {}

// Palettes are filled from image files whose colour counts the caller may not
// check: a full palette ignores further colours instead of writing past it.
void QVD_Palette::AddColor(uint32_t colour)
{
    if (count >= 256) {
        return;
    }
    colors[count] = colour;
    ++count;
}

void QVD_Palette::SetColor(uint32_t index, uint32_t colour)
{
    if (index < 256) {
        colors[index] = colour;
    }
}

QVD_Palette& QVD_Palette::operator=(const QVD_Palette& other)
{
    if (this != &other) {
        std::memcpy(colors, other.colors, sizeof colors);
        count = other.count;
    }
    return *this;
}
