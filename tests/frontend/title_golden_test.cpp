// One rendered title frame (picture 0, a start-animation frame, the white
// fade a quarter in) from the data kit's own title banks, against a
// reviewed picture. ZARN_UPDATE_GOLDEN=1 writes the picture anew.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <vector>

#include "bank_art.h"
#include "frontend_fixture.h"
#include "inventory.h"
#include "levelrun/frame_timer.h"
#include "library_fixture.h"
#include "png_snapshot.h"
#include "spb_writer.h"

namespace {

using fe_test::FrontEndTest;

bool ReadRgbPng(const std::string& file, std::vector<uint32_t>& pixels, int& w, int& h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    pixels.assign(size_t(w) * size_t(h), 0);
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

class TitleGolden : public FrontEndTest { };

TEST_F(TitleGolden, PictureZeroWithTheStartAnimationAndAFade)
{
    // The title banks as the data kit writes them.
    int slot = 11;
    for (const datakit::BankSpec& spec : datakit::BuiltInInventory()) {
        if (spec.id >= BankId::title1 && spec.id <= BankId::title5) {
            const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(datakit::BuildBank(spec));
            LoadGraphicsBankFromMemory(slot++, spec.id, 0, bytes.data(), bytes.size());
        }
    }
    ASSERT_EQ(slot, 16);
    S_Title& t = TitleScreen;
    t.Start(0);
    t.picture = 0;
    t.startAnimFrame = 12; // frame 7 of "title5", on its way back down
    t.fadeLevel = 0x4000;
    LimitFrameRate();
    ScreenDraw(t);
    const std::vector<uint32_t> frame = testing_support::PresentScreen();
    testing_support::SaveRgbPng("frontend_title_frame.png", frame, 640, 480); // beside the test program

    const std::string golden = std::string(ZARN_FRONTEND_GOLDEN_DIR) + "/title_frame.png";
    if (std::getenv("ZARN_UPDATE_GOLDEN")) {
        testing_support::SaveRgbPng(golden, frame, 640, 480);
    }
    std::vector<uint32_t> expected;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadRgbPng(golden, expected, w, h)) << golden;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if ((frame[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu)) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    // Outside the title the white background shows through the fade.
    EXPECT_EQ(frame[10 * 640 + 10] & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace
