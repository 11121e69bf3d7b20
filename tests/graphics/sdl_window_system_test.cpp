// The SDL window system's reading of display formats.
#include <gtest/gtest.h>

#include "platform/sdl_window_system.h"

namespace {

TEST(SdlWindowSystem, DisplayFormatsMapToTheTwoListedFormats)
{
    struct Case {
        uint32_t sdl;
        QVD_FORMAT expected;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB565, QVD_FORMAT_R5G6B5},
        {SDL_PIXELFORMAT_RGB888, QVD_FORMAT_X8R8G8B8},
        {SDL_PIXELFORMAT_ARGB8888, QVD_FORMAT_X8R8G8B8},
        {SDL_PIXELFORMAT_BGR888, QVD_FORMAT_X8R8G8B8},
        {SDL_PIXELFORMAT_RGB24, QVD_FORMAT_X8R8G8B8},
        {SDL_PIXELFORMAT_ARGB2101010, QVD_FORMAT_X8R8G8B8},  // 30-bit desktops
        {SDL_PIXELFORMAT_RGB555, QVD_FORMAT_NONE},
        {SDL_PIXELFORMAT_INDEX8, QVD_FORMAT_NONE},
        {SDL_PIXELFORMAT_YV12, QVD_FORMAT_NONE},
        {SDL_PIXELFORMAT_UNKNOWN, QVD_FORMAT_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvd::platform::FormatOfSdlPixelFormat(c.sdl), c.expected) << SDL_GetPixelFormatName(c.sdl);
    }
}

}  // namespace
