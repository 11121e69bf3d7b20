/*
 * Supplies bank tests with ready-made sprite banks, pixel helpers and two fixtures. BankTest moves
 * the process into its own directory, where the banks are written, and restores the global state
 * afterwards. RenderTest adds a headless 640x480 video mode on top, and its tests draw between
 * BeginFrame and Present.
 */
#include "bank_fixture.h"

#include "png_snapshot.h"
#include "startup/game_state.h"

#include <cstdio>
#include <stdexcept>

namespace banks_test {

// Lays frames out on a 4 by 4 grid of 32-pixel cells in a 128x128 image: frame 5 lands at (32,
// 32), and frame 16 wraps back to (0, 0). Hit box i belongs to frame i and carries i as its first
// value, which tells the boxes apart.
SpbBank SimpleBank(int frames)
{
    SpbBank b;
    for (int i = 0; i < frames; ++i) {
        zarn_writers::SpbFrame f;
        f.tx = uint16_t((i % 4) * 32);
        f.ty = uint16_t((i / 4 % 4) * 32);
        f.w = 32;
        f.h = 32;
        f.cx = 8;
        f.cy = 8;
        f.cw = 16;
        f.ch = 16;
        f.firstHitBox = uint16_t(i);
        f.hitBoxCount = 1;
        b.frames.push_back(f);
        b.hitBoxes.push_back({uint16_t(i), 2, 28, 30});
    }
    zarn_writers::SpbAnimation a;
    a.name = "anim";
    a.width = 32;
    a.height = 32;
    a.boxWidth = 32;
    a.boxHeight = 32;
    b.animations.push_back(a);
    b.image.format = 4;
    b.image.width = 128;
    b.image.height = 128;
    b.image.fill = 0xF00F;
    return b;
}

// The result is row by row, with pixel (x, y) at y * w + x.
std::vector<uint16_t> Pattern(int w, int h, uint16_t (*value)(int x, int y))
{
    std::vector<uint16_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            p[size_t(y) * w + x] = value(x, y);
        }
    }
    return p;
}

// Works for 32-bit pixels only. pitch is in bytes, so the row is found on a byte pointer before
// the cast, and the value is copied out before Unlock.
uint32_t PixelOf(QVD_SurfaceOrTexture* image, int x, int y)
{
    image->Lock(QVD_LOCK_READ);
    const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + size_t(y) * image->pitch;
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    image->Unlock();
    return v;
}

void BankTest::SetUp()
{
    oldHandler_ = SetFatalHandler(&FatalThrowHandler);
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    ResetGameState();
}

void BankTest::TearDown()
{
    FreeAllBankResources();
    // The pools must be empty once the banks are freed, so a leaked surface or texture fails the
    // test that caused it.
    EXPECT_EQ(SurfacePoolCount(), 0);
    EXPECT_EQ(TexturePoolCount(), 0);
    std::filesystem::current_path(oldDir_);
    SetFatalHandler(oldHandler_);
}

void BankTest::WriteBank(int32_t bankId, const SpbBank& bank)
{
    zarn_writers::WriteSpb(dir_.path() / (std::string(BankNames[bankId]) + ".spb"), bank);
}

// Writes the bytes as given, bypassing WriteSpb, so a test can store content that is not a
// well-formed bank.
void BankTest::WriteBytes(int32_t bankId, const std::vector<uint8_t>& bytes)
{
    testing_support::WriteFile(dir_.path() / (std::string(BankNames[bankId]) + ".spb"), bytes);
}

void RenderTest::SetUp()
{
    BankTest::SetUp();
    testing_support::UseHeadlessLibrary(&clock_);
    // Capture and the headless setup are in place before QVD_Init runs.
    qvd::core::EnableFrameCapture(true);
    QVD_Init();
    ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
}

void RenderTest::TearDown()
{
    // Bank resources go while the library is still running. BankTest::TearDown frees them again,
    // so that call has to cope with nothing left.
    FreeAllBankResources();
    testing_support::QuitHeadlessLibrary();
    qvd::core::EnableFrameCapture(false);
    BankTest::TearDown();
}

void RenderTest::BeginFrame(uint32_t colour)
{
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, colour, 0.0f);
}

std::vector<uint32_t> RenderTest::Present()
{
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = testing_support::PresentAndCapture(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Keeps indexing within 640x480 valid for callers even when the size expectations above fail,
    // since those do not stop the test.
    pixels.resize(640 * 480);
    return pixels;
}

void SavePng(const std::filesystem::path& file, const std::vector<uint32_t>& frame, int width, int height)
{
    testing_support::SaveRgbPng(file, frame, width, height);
}

} // namespace banks_test
