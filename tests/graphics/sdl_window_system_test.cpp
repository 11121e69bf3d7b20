// The SDL window system's reading of display formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/window_system.h"
#include "platform/sdl_window_system.h"

namespace {

// Checks how SDL's pixel formats are turned into the library's display formats, and that frames
// are drawn by SDL's software renderer. The mapping is a plain function and needs no window; the
// renderer test starts a window system, opens a window and presents a frame.
TEST(SdlWindowSystem, DisplayFormatsMapToTheTwoListedFormats)
{
    struct Case {
        uint32_t sdl;
        QVD_FORMAT expected;
    };
    // 16-bit 565 keeps its own format, and the colour formats of 24 bits and more count as
    // X8R8G8B8 whatever their channel order. 555, indexed, YUV and unknown formats are refused.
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

TEST(SdlWindowSystem, FramesGoThroughTheSoftwareRendererWithoutGl)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // SDL lets these variables outrank ordinary hints, so the checks below would test the
    // environment instead of the code.
    if (std::getenv("SDL_RENDER_DRIVER") != nullptr || std::getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr) {
        GTEST_SKIP() << "the environment picks the renderer";
    }
    std::unique_ptr<qvd::core::WindowSystem> ws = qvd::core::CreateSdlWindowSystem();
    ws->Start();
    ASSERT_NE(SDL_GetHint(SDL_HINT_RENDER_DRIVER), nullptr);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software");
    ASSERT_NE(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), nullptr);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
    qvd::core::WindowParams params;
    params.width = 64;
    params.height = 48;
    params.title = "zarn";
    ws->OpenWindow(params);
    // The renderer is looked up through the window's handle, so its name is that of the renderer
    // really made and not just of the hint.
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(ws->Handle()));
    ASSERT_NE(renderer, nullptr);
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
    EXPECT_STREQ(info.name, "software");
    // The buffer has no padding: 64 pixels a row, which is also the last argument of Present.
    std::vector<uint32_t> frame(64 * 48, 0xFF336699u);
    ws->Present(frame.data(), 64, 48, 64);
    ws->Stop();
}

}  // namespace
