// A HUD frame and a level title card drawn through the library, compared
// pixel for pixel with reviewed pictures in golden/. With ZARN_UPDATE_GOLDEN
// set, the pictures are written instead (to be looked at before they are
// committed).
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "cards/cards.h"
#include "cards/screen_check.h"
#include "debug/debug_menu.h"
#include "draw/sprite_draw.h"
#include "hud/hud.h"
#include "levelrun/level_state.h"
#include "library_fixture.h"
#include "png_snapshot.h"
#include "screens_fixture.h"

namespace {

// The frame as 0xRRGGBB.
std::vector<uint32_t> ReadGolden(const std::filesystem::path& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (image.width != 640 || image.height != 480 || !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint32_t> out(640 * 480);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    }
    return out;
}

void ExpectGolden(const std::vector<uint32_t>& frame, const char* name)
{
    const std::filesystem::path file = std::filesystem::path(ZARN_SCREENS_GOLDEN_DIR) / name;
    if (std::getenv("ZARN_UPDATE_GOLDEN")) {
        testing_support::SaveRgbPng(file, frame, 640, 480);
        return;
    }
    const std::vector<uint32_t> golden = ReadGolden(file);
    ASSERT_EQ(golden.size(), frame.size()) << "no reviewed picture " << file;
    int differing = 0, first = -1;
    for (size_t i = 0; i < frame.size(); ++i) {
        if ((frame[i] & 0xFFFFFFu) != golden[i]) {
            if (first < 0) {
                first = int(i);
            }
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << name << ": first difference at (" << first % 640 << ", " << first / 640 << ")";
}

class RenderedTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
    }
};

// "standard2" as the HUD reads it: digits 0-9 (16 x 20, a light bar that
// is shorter for higher digits), "0".."9" again as frames 10-19 for the
// lives, the panel frames 50 and 51, and the gauge strips at rows 149 and 163.
zarn_writers::SpbBank HudBank()
{
    zarn_writers::SpbBank b = screens_test::ScreenBank(52, 16, 20);
    std::vector<uint16_t>& px = b.image.pixels;
    auto fill = [&](int x0, int y0, int w, int h, uint16_t c) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                px[size_t(y) * 512 + x] = c;
            }
        }
    };
    for (int i = 0; i < 20; ++i) {
        const zarn_writers::SpbFrame& f = b.frames[size_t(i)];
        fill(f.tx + 3, f.ty + 2 + (i % 10), 10, 16 - (i % 10), 0xFFFF);
    }
    b.frames[50] = zarn_writers::SpbFrame{};
    b.frames[50].tx = 0;
    b.frames[50].ty = 200;
    b.frames[50].w = b.frames[50].cw = 66;
    b.frames[50].h = b.frames[50].ch = 90;
    b.frames[51] = zarn_writers::SpbFrame{};
    b.frames[51].tx = 100;
    b.frames[51].ty = 200;
    b.frames[51].w = b.frames[51].cw = 240;
    b.frames[51].h = b.frames[51].ch = 90;
    fill(0, 200, 66, 90, 0xF345);
    fill(2, 202, 62, 86, 0xF567);
    fill(100, 200, 240, 90, 0xF345);
    fill(104, 218, 160, 18, 0xF123); // the charge groove
    fill(104, 238, 136, 13, 0xF123); // the soak groove
    fill(0, 149, 8, 14, 0xFF84);     // charge: left cap, middle, right cap
    fill(8, 149, 8, 14, 0xFFC4);
    fill(16, 149, 8, 14, 0xFF84);
    fill(0, 163, 8, 9, 0xF4F8); // soak
    fill(8, 163, 8, 9, 0xF8FC);
    fill(16, 163, 8, 9, 0xF4F8);
    return b;
}

TEST_F(RenderedTest, HudFrame)
{
    screens_test::LoadScreenBank(1, BankId::standard2, 0, HudBank());
    DebugMenu.showHud = 1;
    Ship.score = MakeScoreDigits(12345);
    Ship.lives = 3;
    Ship.chargeCounter = 30;
    Ship.chargeBlinkPhase = 64;
    Ship.soakMeter = 15000;
    Ship.soakBlinkPhase = 128;
    Ship.soakBlinkStrength = 96;
    // a grey level picture behind
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF304050u, 0.0f);
    UseBankOpaque(&SpriteBanks[1]);
    HudBackdrop(HudRecord);
    HudDraw(HudRecord);
    CurrentBank = nullptr;
    const std::vector<uint32_t> frame = testing_support::PresentScreen();
    ExpectGolden(frame, "hud_frame.png");
}

TEST_F(RenderedTest, LevelTitleCard)
{
    // Six 48 x 40 word frames; frame 5 a line below them.
    screens_test::LoadScreenBank(11, BankId::leveltitle1, 1, screens_test::ScreenBank(20, 40, 48));
    MakeBankTextureById(BankId::leveltitle1);
    UploadBankTextures();
    ScreenWhiteBackdrop();
    QVD_SetZ(1000);
    DrawLevelTitleCardFrame(0, CardColour(64)); // three quarters faded in
    const std::vector<uint32_t> frame = testing_support::PresentScreen();
    FreeBankTexture(BankId::leveltitle1);
    ExpectGolden(frame, "level_title_card.png");
}

} // namespace
