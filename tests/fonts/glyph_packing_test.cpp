// The glyph packer and the search for the texture size.
#include <gtest/gtest.h>

#include <vector>

#include "font/font_internal.h"

namespace {

using qvd::font::ChooseTextureSize;
using qvd::font::GlyphPlace;
using qvd::font::GlyphSize;
using qvd::font::PackGlyphs;

TEST(GlyphPacking, RowsInOrderWithoutSpacing)
{
    // The first four widths add up to 10 + 20 + 30 + 4 = 64, so that row fills the texture to its
    // last column and must still be accepted. Its tallest glyph, 8 high, sets the y of the next
    // row.
    const std::vector<GlyphSize> sizes = {{10, 5}, {20, 8}, {30, 3}, {4, 4}, {64, 2}, {1, 1}};
    std::vector<GlyphPlace> places;
    int32_t used = 0;
    EXPECT_TRUE(PackGlyphs(sizes, 64, 64, &places, &used));
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {10, 0}, {30, 0}, {60, 0},
                                                       {0, 8}, {0, 10}};
    ASSERT_EQ(places.size(), expected.size());
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].x, expected[i].first) << i;
        EXPECT_EQ(places[i].y, expected[i].second) << i;
    }
    // The row of the 64-wide glyph is 2 high, the last row 1.
    EXPECT_EQ(used, 11);
}

TEST(GlyphPacking, FitsOnlyWhenEveryRowEndsInsideTheHeight)
{
    // Two glyphs of 30 leave 4 columns, so the 40-wide one opens a second row at y 30 and ends at
    // 30 + 34 = 64. One line less of height must fail.
    const std::vector<GlyphSize> sizes = {{30, 30}, {30, 30}, {40, 34}};
    EXPECT_FALSE(PackGlyphs(sizes, 64, 63));
    EXPECT_TRUE(PackGlyphs(sizes, 64, 64));
    // A glyph wider than the texture does not fit, whatever the height.
    EXPECT_FALSE(PackGlyphs({{65, 1}}, 64, 1024));
}

TEST(GlyphPacking, TwoHundredByAHundredEndsAt256By128)
{
    // Ten glyphs of 20 x 100: one row of 200 x 100.
    const std::vector<GlyphSize> sizes(10, GlyphSize{20, 100});
    // Width 64 takes three glyphs a row, which makes four rows and a height of 400; width 128
    // takes six, which makes two rows and 200.
    EXPECT_FALSE(PackGlyphs(sizes, 64, 64));
    EXPECT_FALSE(PackGlyphs(sizes, 128, 64));
    EXPECT_FALSE(PackGlyphs(sizes, 128, 128));
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_TRUE(ChooseTextureSize(sizes, w, h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
}

TEST(GlyphPacking, TheSizeSequenceAndItsEnd)
{
    // The width doubles first, then the height: 1 x 65 is too high for 128 x 64 and so ends at 128
    // x 128, not at 64 x 128.
    const struct {
        int32_t glyph_w;
        int32_t glyph_h;
        int32_t w;
        int32_t h;
    } cases[] = {
        {64, 64, 64, 64}, {65, 1, 128, 64}, {1, 65, 128, 128}, {129, 1, 256, 128},
        {1, 129, 256, 256}, {1000, 1, 1024, 512}, {1, 1024, 1024, 1024},
    };
    for (const auto& c : cases) {
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_TRUE(ChooseTextureSize({{c.glyph_w, c.glyph_h}}, w, h)) << c.glyph_w;
        EXPECT_EQ(w, c.w) << c.glyph_w << "x" << c.glyph_h;
        EXPECT_EQ(h, c.h) << c.glyph_w << "x" << c.glyph_h;
    }
    int32_t w = 0;
    int32_t h = 0;
    EXPECT_FALSE(ChooseTextureSize({{1, 1025}}, w, h));
    EXPECT_FALSE(ChooseTextureSize({{1025, 1}}, w, h));
    // At 1024 x 1024 four glyphs of 255 fit in a row and four rows in the height, 16 in all, far
    // short of 96.
    EXPECT_FALSE(ChooseTextureSize(std::vector<GlyphSize>(96, GlyphSize{255, 255}), w, h));
}

}  // namespace
