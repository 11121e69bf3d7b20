// The SDL window system's reading of display formats, and, under SDL's dummy
// video driver, its present and what the library thread waits on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/window_system.h"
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

TEST(SdlWindowSystem, AFrameOfTheWindowsSizeIsCopiedOntoItsSurfaceRowByRow)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<qvd::core::WindowSystem> ws = qvd::core::CreateSdlWindowSystem();
    ws->Start();
    qvd::core::WindowParams params;
    params.width = 64;
    params.height = 48;
    ws->OpenWindow(params);
    // A frame with a wider pitch than its width; the padding must not show.
    const int pitch = 70;
    std::vector<uint32_t> frame(static_cast<size_t>(pitch) * 48, 0xFFFFFFFFu);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            frame[static_cast<size_t>(y) * pitch + x] = 0xFF000000u | static_cast<uint32_t>(y * 5) << 16 |
                                                        static_cast<uint32_t>(x * 3) << 8 | static_cast<uint32_t>(x ^ y);
        }
    }
    ws->Present(frame.data(), 64, 48, pitch);
    SDL_Surface* surface = SDL_GetWindowSurface(static_cast<SDL_Window*>(ws->Handle()));
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 64);
    ASSERT_EQ(surface->h, 48);
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < 64; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            SDL_GetRGB(row[x], surface->format, &r, &g, &b);
            const uint32_t shown = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
            wrong += shown != (frame[static_cast<size_t>(y) * pitch + x] & 0xFFFFFFu);
        }
    }
    EXPECT_EQ(wrong, 0);
    // The window's own events (shown, ...) wait: the thread must not sleep.
    int fd = 0;
    int timeout_ms = 0;
    EXPECT_FALSE(ws->PrepareWait(fd, timeout_ms));
    std::vector<qvd::core::WindowEvent> events;
    ws->Pump(events);
    // The dummy driver has no input: the library thread waits for commands
    // and frames only, with no descriptor and no time limit.
    EXPECT_TRUE(ws->PrepareWait(fd, timeout_ms));
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(timeout_ms, -1);
    ws->Stop();
}

}  // namespace
