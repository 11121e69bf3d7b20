// Fixtures of the bank tests: fatal errors thrown as FatalError, a fresh
// temporary working folder for bank files, empty bank slots and pools, and
// (for drawing) the library opened on the headless window system with
// frame capture.
#pragma once

#include "expect_fatal.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "core/test_hooks.h"
#include "fatal.h"
#include "library_fixture.h"
#include "platform/headless_window_system.h"
#include "spb_writer.h"
#include "test_support.h"
#include "vantrel_qvd.h"

namespace banks_test {

using zarn_writers::SpbBank;

// A bank of `frames` 32 x 32 frames side by side in rows of four, one hit
// box each, one animation "anim" on frame 0, a 128 x 128 A4R4G4B4 image.
SpbBank SimpleBank(int frames = 4);
// Pixels of an image: value(x, y).
std::vector<uint16_t> Pattern(int w, int h, uint16_t (*value)(int x, int y));

// The pixel (x, y) of a surface or texture (A8R8G8B8).
uint32_t PixelOf(QVD_SurfaceOrTexture* image, int x, int y);


#define EXPECT_EXCEPTION(statement) EXPECT_THROW(statement, Exception)

class BankTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes "<name of id>.spb" into the working folder.
    void WriteBank(int32_t bankId, const SpbBank& bank);
    void WriteBytes(int32_t bankId, const std::vector<uint8_t>& bytes);

    testing_support::TempDir dir_;
    std::filesystem::path oldDir_;
    FatalHandler oldHandler_ = nullptr;
};

using testing_support::FakeClock;

// BankTest with the library's window open at 640 x 480 (headless) and
// frame capture on.
class RenderTest : public BankTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Presents the queued frame and returns it (640 x 480, 0xAARRGGBB).
    std::vector<uint32_t> Present();
    static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * 640 + x]; }
    // Starts a frame: clears colour to `colour` and depth to 0.
    void BeginFrame(uint32_t colour = 0xFF000000u);

    FakeClock clock_;
};

// Saves a 640 x 480 frame as a PNG (for a look at it).
void SavePng(const std::filesystem::path& file, const std::vector<uint32_t>& frame, int width, int height);

} // namespace banks_test
