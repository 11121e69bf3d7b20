// A frame with text in the game's two fonts, saved as "fonts_frame.png" in
// the test folder so that it can be looked at.
#include <cstring>

#include "font_fixture.h"

namespace {

using font_test::FontFolder;
using font_test::FontPtr;
using font_test::MakeFont;

class FontFrame : public font_test::RenderTest {};

// Counts the pixels that are not black, alpha ignored, in x0 to x0 + w - 1 and y0 to y0 + h - 1.
// Nothing is clipped, so the rectangle must lie inside the frame.
int LitPixels(const qvd::raster::Device& d, int x0, int y0, int w, int h)
{
    int lit = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            lit += (d.Colour()[y * d.ColourPitch() + x] & 0xFFFFFF) != 0 ? 1 : 0;
        }
    }
    return lit;
}

TEST_F(FontFrame, BothFontsSavedAsPng)
{
    FontFolder fonts;
    FontPtr menu = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    FontPtr debug = MakeFont(fonts.Path("font.ttf"), 21, 100);
    const char* lines[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                           "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
                           "The quick brown fox jumps over the lazy dog."};
    int y = 20;
    for (const char* line : lines) {
        menu->Print(20, y, line, 0xFFFFFFFFu);
        // Each font advances by its own line step, so the second block's position depends on the
        // first font.
        y += menu->lineStep;
    }
    y += 20;
    for (const char* line : lines) {
        debug->Print(20, y, line, 0xFFFFD040u);
        y += debug->lineStep;
    }
    debug->Print(20, 400, "SCORE 000123450   x3", 0xFF80FF80u);
    // One call prints three lines, split at the newlines.
    menu->Print(420, 400, "Options\n  Sound\n  Controls", 0xFF8080FFu);
    // Printed text waits in the queue; the pixels can be read only after this flush.
    qvd::render::FlushFrame();

    // Text where it was printed, nothing between the two blocks.
    EXPECT_GT(LitPixels(*device, 20, 20, 300, menu->lineStep), 500);
    // The offset repeats the layout above: first line at 20, four menu lines, then the gap of 20.
    EXPECT_GT(LitPixels(*device, 20, 20 + 4 * menu->lineStep + 20, 300, debug->lineStep), 500);
    EXPECT_EQ(LitPixels(*device, 0, 0, 640, 18), 0);
    // Columns 600 to 639 must stay black, so no line may run that far right.
    EXPECT_EQ(LitPixels(*device, 600, 0, 40, 480), 0);

    QVD_Surface* s = QVD_CreateSurface(640, 480, QVD_FORMAT_X8R8G8B8, 0);
    ASSERT_NE(s->Lock(QVD_LOCK_WRITE), nullptr);
    for (int row = 0; row < 480; ++row) {
        // The surface's pitch is in bytes and the device's in pixels, hence the byte cast on one
        // side only. Each row copies 640 * 4 = 2560 bytes and leaves any padding out.
        std::memcpy(static_cast<uint8_t*>(s->pixels) + row * s->pitch,
                    device->Colour() + row * device->ColourPitch(), 640 * 4);
    }
    s->Unlock();
    s->Save("fonts_frame.png");
    QVD_FreeSurface(s);
    EXPECT_TRUE(std::filesystem::exists("fonts_frame.png"));
}

}  // namespace
