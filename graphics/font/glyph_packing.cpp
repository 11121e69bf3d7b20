/*
 * Lays glyph rectangles out in rows, left to right, and finds a texture size by repeating that
 * layout at each candidate size until no glyph falls outside.
 */
#include "font/font_internal.h"

namespace qvd::font {

bool PackGlyphs(const std::vector<GlyphSize>& sizes, int32_t width, int32_t height,
                std::vector<GlyphPlace>* places, int32_t* used_height)
{
    if (places != nullptr) {
        places->assign(sizes.size(), GlyphPlace{});
    }
    int32_t pen_x = 0;
    int32_t row_y = 0;
    int32_t row_height = 0;
    int32_t used = 0;
    bool fits = true;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const GlyphSize& g = sizes[i];
        if (pen_x + g.width <= width) {
            row_height = g.height > row_height ? g.height : row_height;
        } else {
            // The new row starts below the tallest glyph of the old one: at width 64, a 40 wide
            // glyph followed by a 30 wide one gives 70, so the second goes to x 0.
            row_y += row_height;
            pen_x = 0;
            row_height = g.height;
        }
        // A glyph wider than the texture never fits.
        if (row_y + g.height > height || g.width > width) {
            // The loop goes on so that places and used height still cover every glyph.
            fits = false;
        }
        if (places != nullptr) {
            (*places)[i] = GlyphPlace{pen_x, row_y};
        }
        pen_x += g.width;
        used = row_y + row_height > used ? row_y + row_height : used;
    }
    if (used_height != nullptr) {
        *used_height = used;
    }
    return fits;
}

bool ChooseTextureSize(const std::vector<GlyphSize>& sizes, int32_t& width, int32_t& height)
{
    width = 64;
    height = 64;
    while (!PackGlyphs(sizes, width, height)) {
        // Sizes run 64x64, 128x64, 128x128 and so on.
        if (width == height) {
            if (width * 2 > kMaxTextureWidth) {
                return false;
            }
            width *= 2;
        } else {
            height *= 2;
        }
    }
    return true;
}

}  // namespace qvd::font
