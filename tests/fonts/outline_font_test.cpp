// Outline fonts: the game's two fonts from Debian's free fonts, their
// metrics and glyph packing, the look-up of font files, and bad files.
#include <cstdio>
#include <cstring>
#include <vector>

#include "font/font_internal.h"
#include "font_fixture.h"

namespace {

using font_test::CreateFontCode;
using font_test::FontFolder;
using font_test::FontPtr;
using font_test::MakeFont;
using qvd::font::GlyphSize;

// The table starts at the space, so 'A' (65) is entry 33. The argument must lie in 32 to 127; the
// cast keeps a signed char from giving a negative value but does not check the range.
const QVD_Glyph& G(const QVD_Font& f, char c) { return f.glyphs[static_cast<unsigned char>(c) - 32]; }

// What every outline font must satisfy, whatever the rasteriser's details.
void CheckInvariants(const QVD_Font& f)
{
    // A failed ASSERT leaves only this helper, so the calling test runs on after it.
    ASSERT_NE(f.store, nullptr);
    EXPECT_EQ(f.storeOwned, 1);
    // The helper suits fonts that own a texture; one made with a surface store fails here.
    EXPECT_EQ(f.storeIsSurface, 0);
    const int w = f.store->width;
    const int h = f.store->height;
    // For arial.ttf at 22 this is 16 + 1 + 5 = 22, and the line step comes to 24.
    EXPECT_EQ(f.cellHeight, f.height + f.ascend + f.descend);
    EXPECT_EQ(f.gap, 1);
    EXPECT_EQ(f.lineStep, f.cellHeight + 2);
    int used = 0;
    std::vector<GlyphSize> sizes;
    for (int i = 0; i < 96; ++i) {
        const QVD_Glyph& g = f.glyphs[i];
        // Packing depends on the order of the glyphs, so the sizes are collected in table order.
        // Only then can ChooseTextureSize below arrive at the same texture as the font did.
        sizes.push_back(GlyphSize{g.width, g.height});
        EXPECT_LE(g.texX + g.width, w) << i;
        EXPECT_LE(g.texY + g.height, h) << i;
        used = std::max(used, g.texY + g.height);
        // Glyphs never overlap in the store.
        for (int j = 0; j < i; ++j) {
            const QVD_Glyph& o = f.glyphs[j];
            // An empty glyph such as the space covers no pixels and may share its place with
            // another. Edges may touch, because texX + width is the first column after the glyph:
            // one that ends at 65 and one that starts at 65 are apart.
            const bool apart = g.width == 0 || g.height == 0 || o.width == 0 || o.height == 0 ||
                               g.texX + g.width <= o.texX || o.texX + o.width <= g.texX ||
                               g.texY + g.height <= o.texY || o.texY + o.height <= g.texY;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // The store is the first size of the sequence that holds the glyphs.
    int32_t cw = 0;
    int32_t ch = 0;
    ASSERT_TRUE(qvd::font::ChooseTextureSize(sizes, cw, ch));
    EXPECT_EQ(cw, w);
    EXPECT_EQ(ch, h);
    EXPECT_LE(f.storeHeight, h);
    // storeHeight lies between the lowest glyph edge and the texture's height, for example 97 of
    // 128 for arial.ttf at 22.
    EXPECT_GE(f.storeHeight, used);
}

// The seven numbers in the tables below fill the glyph in the order texX, texY, width, height,
// xOffset, yOffset, advance.
struct GlyphCase {
    char c;
    QVD_Glyph g;
};

void CheckGlyphs(const QVD_Font& f, const std::vector<GlyphCase>& cases)
{
    // The fields are compared one by one with EXPECT, so a single run shows each value that moved
    // and the character it belongs to.
    for (const GlyphCase& k : cases) {
        const QVD_Glyph& g = G(f, k.c);
        EXPECT_EQ(g.texX, k.g.texX) << k.c;
        EXPECT_EQ(g.texY, k.g.texY) << k.c;
        EXPECT_EQ(g.width, k.g.width) << k.c;
        EXPECT_EQ(g.height, k.g.height) << k.c;
        EXPECT_EQ(g.xOffset, k.g.xOffset) << k.c;
        EXPECT_EQ(g.yOffset, k.g.yOffset) << k.c;
        EXPECT_EQ(g.advance, k.g.advance) << k.c;
    }
}

// Expected values as Debian's FreeType renders Debian's free fonts.
TEST(OutlineFont, Arial22PlainMetricsAndPacking)
{
    FontFolder fonts;
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    ASSERT_NE(f, nullptr);
    CheckInvariants(*f);
    EXPECT_EQ(f->height, 16);
    EXPECT_EQ(f->ascend, 1);
    EXPECT_EQ(f->descend, 5);
    EXPECT_EQ(f->cellHeight, 22);
    EXPECT_EQ(f->lineStep, 24);
    EXPECT_EQ(f->store->width, 256);
    EXPECT_EQ(f->store->height, 128);
    EXPECT_EQ(f->store->format, QVD_FORMAT_A8R8G8B8);
    EXPECT_EQ(f->storeHeight, 97);
    EXPECT_EQ(f->widestDigit, 12);
    EXPECT_EQ(f->averageDigit, 11);
    EXPECT_EQ(f->widestAll, 22);
    EXPECT_EQ(f->averageAll, 11);
    EXPECT_EQ(f->widestHex, 16);
    EXPECT_EQ(f->averageHex, 13);
    // Offsets count from the top of the line. 'A' ends at 1 + 15 = 16, which is the font's height,
    // while 'g' ends at 4 + 17 = 21 and so uses the 5 lines of descend. The space has no pixels,
    // yet keeps its advance of 6.
    CheckGlyphs(*f, {
        {' ', {0, 0, 0, 0, 0, 16, 6}},
        {'A', {65, 21, 15, 15, 0, 1, 15}},
        {'g', {41, 61, 11, 17, 0, 4, 12}},
        {'W', {114, 40, 21, 15, 0, 1, 21}},
        {'j', {65, 61, 5, 21, -1, 0, 5}},
        {'0', {127, 0, 12, 15, 0, 1, 12}},
        {'~', {0, 82, 12, 3, 0, 7, 13}},
    });
}

TEST(OutlineFont, Font21EmboldenedMetricsAndPacking)
{
    FontFolder fonts;
    // The third argument is the emboldening; 0 leaves the outlines as they are.
    FontPtr f = MakeFont(fonts.Path("font.ttf"), 21, 100);
    ASSERT_NE(f, nullptr);
    CheckInvariants(*f);
    EXPECT_EQ(f->height, 17);
    EXPECT_EQ(f->ascend, 1);
    EXPECT_EQ(f->descend, 5);
    EXPECT_EQ(f->cellHeight, 23);
    EXPECT_EQ(f->lineStep, 25);
    EXPECT_EQ(f->store->width, 256);
    EXPECT_EQ(f->store->height, 128);
    EXPECT_EQ(f->storeHeight, 103);
    EXPECT_EQ(f->widestDigit, 13);
    EXPECT_EQ(f->averageDigit, 12);
    EXPECT_EQ(f->widestAll, 21);
    EXPECT_EQ(f->averageAll, 13);
    EXPECT_EQ(f->widestHex, 16);
    EXPECT_EQ(f->averageHex, 13);
    // A glyph can be wider than its advance: 'A' is 17 wide but moves the pen by 14, so its
    // rectangle reaches into that of the next character.
    CheckGlyphs(*f, {
        {' ', {0, 0, 0, 0, 0, 17, 7}},
        {'A', {96, 20, 17, 16, 0, 1, 14}},
        {'g', {76, 60, 12, 16, 1, 5, 13}},
        {'W', {129, 40, 22, 16, 0, 1, 21}},
        {'j', {104, 60, 6, 21, -1, 0, 6}},
        {'0', {145, 0, 12, 16, 1, 1, 13}},
        {'~', {82, 81, 15, 7, 2, 7, 18}},
    });
}

TEST(OutlineFont, EmboldeningNeverShrinksAGlyph)
{
    FontFolder fonts;
    // Both fonts come from the same file at the same size, so a difference between them can only
    // stem from the emboldening.
    FontPtr plain = MakeFont(fonts.Path("font.ttf"), 21, 0);
    FontPtr bold = MakeFont(fonts.Path("font.ttf"), 21, 100);
    int wider = 0;
    for (int i = 0; i < 96; ++i) {
        EXPECT_GE(bold->glyphs[i].width, plain->glyphs[i].width) << i;
        EXPECT_GE(bold->glyphs[i].height, plain->glyphs[i].height) << i;
        wider += bold->glyphs[i].width > plain->glyphs[i].width ? 1 : 0;
    }
    // Not all 96 can grow, as the space has no outline to embolden. The bound leaves room for
    // glyphs whose width rounds to the same number of pixels.
    EXPECT_GT(wider, 80);
}

TEST(OutlineFont, GlyphPixelsAreWhiteWithCoverageAsAlpha)
{
    FontFolder fonts;
    // Both modes ask for a surface store, once with 32-bit pixels (8) and once with 16-bit pixels
    // (4).
    for (int mode : {2 | 8, 2 | 4}) {
        FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0, mode);
        // The cast on the next line is valid only for a surface store, so the test must stop here
        // otherwise.
        ASSERT_EQ(f->storeIsSurface, 1);
        QVD_Surface* s = static_cast<QVD_Surface*>(f->store);
        ASSERT_NE(s->Lock(QVD_LOCK_READ), nullptr);
        const QVD_Glyph& g = G(*f, 'H');
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < s->height; ++y) {
            for (int x = 0; x < s->width; ++x) {
                // Rows are pitch bytes apart, which need not equal the width times the pixel size.
                const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
                uint32_t alpha = 0;
                uint32_t rgb = 0;
                if (mode == (2 | 8)) {
                    uint32_t p;
                    std::memcpy(&p, row + x * 4, 4);
                    alpha = p >> 24;
                    rgb = p & 0xFFFFFF;
                    // This holds for the whole store, gaps between glyphs included: a pixel is
                    // either white with some alpha or entirely zero.
                    ASSERT_TRUE(rgb == 0xFFFFFF || p == 0) << x << "," << y;
                } else {
                    uint16_t p;
                    std::memcpy(&p, row + x * 2, 2);
                    // Four bits of alpha are spread over the full byte range: 15 * 17 = 255 and 8
                    // * 17 = 136. The same test for opaque pixels then serves both formats.
                    alpha = (p >> 12) * 17;
                    ASSERT_TRUE((p & 0x0FFF) == 0x0FFF || p == 0) << x << "," << y;
                }
                const bool inside = x >= g.texX && x < g.texX + g.width && y >= g.texY &&
                                    y < g.texY + g.height;
                if (inside) {
                    opaque += alpha == 255 ? 1 : 0;
                    clear += alpha == 0 ? 1 : 0;
                }
            }
        }
        s->Unlock();
        // 'H' has solid stems and open counters.
        EXPECT_GT(opaque, 30) << mode;
        EXPECT_GT(clear, 40) << mode;
    }
}

TEST(OutlineFont, StoreModesAndPixelFormats)
{
    FontFolder fonts;
    // The low two bits of the mode choose the store, 0 and 1 a texture, 2 and 3 a surface. The 4
    // or the 8 added to them chooses the pixel format.
    const struct {
        int mode;
        uint8_t is_surface;
        uint8_t format;
        bool device;  // texture flags or the surface's D3D flag
    } cases[] = {
        {0 | 8, 0, QVD_FORMAT_A8R8G8B8, false},
        {1 | 8, 0, QVD_FORMAT_A8R8G8B8, true},
        {2 | 8, 1, QVD_FORMAT_A8R8G8B8, false},
        {3 | 8, 1, QVD_FORMAT_A8R8G8B8, true},
        {0 | 4, 0, QVD_FORMAT_A4R4G4B4, false},
        {3 | 4, 1, QVD_FORMAT_A4R4G4B4, true},
    };
    for (const auto& c : cases) {
        FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0, c.mode);
        ASSERT_NE(f->store, nullptr) << c.mode;
        EXPECT_EQ(f->storeIsSurface, c.is_surface) << c.mode;
        EXPECT_EQ(f->store->format, c.format) << c.mode;
        // The two kinds of store report the choice through different flags, so the flag to test
        // depends on the kind.
        if (c.is_surface) {
            EXPECT_EQ((f->store->flags & QVD_SURFACE_D3D) != 0, c.device) << c.mode;
        } else {
            EXPECT_EQ((f->store->flags & QVD_TEXTURE_SYSTEMMEM) != 0, c.device) << c.mode;
        }
    }
    // 0, 1 and 3 name no pixel format, while 12 and 15 name both; a mode needs exactly one of
    // them.
    for (int bad : {0, 1, 3, 12, 15}) {
        bool thrown = false;
        try {
            MakeFont(fonts.Path("arial.ttf"), 22, 0, bad);
        } catch (const Exception& e) {
            thrown = true;
            EXPECT_EQ(e.kind, kExceptionInternal) << bad;
            EXPECT_STREQ(e.message, "QVD: Create font");
        }
        EXPECT_TRUE(thrown) << bad;
    }
}

TEST(OutlineFont, FilesAreFoundInTheWorkingFolderThenTheFontsFolders)
{
    FontFolder fonts;
    testing_support::TempDir system;
    std::filesystem::create_directories(system.path() / "truetype" / "free");
    // The file lies two folders below the one that is searched, so the search has to go down into
    // subfolders.
    std::filesystem::copy_file(ZARN_FONT_DEJAVU, system.path() / "truetype" / "free" / "Game.ttf");
    // The first folder does not exist. The search must pass over it and go on to the second.
    qvd::font::SetFontFoldersForTesting({(system.path() / "missing").string(), system.path().string()});
    const std::filesystem::path old = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back at the end of the test
    // for the sake of later ones.
    std::filesystem::current_path(fonts.Dir());

    // A file in the working folder is returned under the bare name it was asked for, without a
    // folder in front.
    EXPECT_EQ(qvd::font::FindFontFile("arial.ttf"), "arial.ttf");
    const std::string found = (system.path() / "truetype" / "free" / "Game.ttf").string();
    EXPECT_EQ(qvd::font::FindFontFile("Game.ttf"), found);
    EXPECT_EQ(qvd::font::FindFontFile("game.TTF"), found);  // names as the system took them
    EXPECT_EQ(qvd::font::FindFontFile("nothere.ttf"), "");
    FontPtr f = MakeFont("Game.ttf", 22, 0);
    EXPECT_NE(f->store, nullptr);
    // Code 5 means that the file was not found although a fonts folder exists. Below, where the
    // only folder is missing, the same request gives 4.
    EXPECT_EQ(CreateFontCode([] { MakeFont("nothere.ttf", 22, 0); }), 5);
    // The working folder stays where it was.
    EXPECT_EQ(std::filesystem::current_path(), fonts.Dir());

    qvd::font::SetFontFoldersForTesting({(system.path() / "missing").string()});
    EXPECT_EQ(CreateFontCode([] { MakeFont("nothere.ttf", 22, 0); }), 4);
    // The working folder is searched even when there is no fonts folder at all.
    EXPECT_EQ(qvd::font::FindFontFile("arial.ttf"), "arial.ttf");

    std::filesystem::current_path(old);
    qvd::font::SetFontFoldersForTesting({});
}

TEST(OutlineFont, BadFilesAndSizes)
{
    FontFolder fonts;
    testing_support::WriteFile(fonts.Dir() / "text.ttf", std::string("this is not a font\n"));
    testing_support::WriteFile(fonts.Dir() / "empty.ttf", std::string());
    // The counts are taken before the first failure, so a font, texture or surface left over from
    // any of the five attempts shows at the end.
    const uint32_t pool_before = qvd::font::FontsInPool();
    const uint32_t textures_before = qvd::surface::TexturesInPool();
    const uint32_t surfaces_before = qvd::surface::SurfacesInPool();
    // A file that is not a font and an empty one both give 5, the code of a font file that cannot
    // be found.
    EXPECT_EQ(CreateFontCode([&] { MakeFont(fonts.Path("text.ttf"), 22, 0); }), 5);
    EXPECT_EQ(CreateFontCode([&] { MakeFont(fonts.Path("empty.ttf"), 22, 0); }), 5);
    EXPECT_EQ(CreateFontCode([&] { MakeFont(fonts.Path("arial.ttf"), 0, 0); }), 6);
    // Glyphs too big for the byte fields of the records.
    EXPECT_EQ(CreateFontCode([&] { MakeFont(fonts.Path("arial.ttf"), 400, 0); }), 16);
    // Size 100 still works in the test below, so for this font the limit lies between 100 and 150.
    EXPECT_EQ(CreateFontCode([&] { MakeFont(fonts.Path("arial.ttf"), 150, 0); }), 16);
    // Nothing is left behind by a failed creation.
    EXPECT_EQ(qvd::font::FontsInPool(), pool_before);
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures_before);
    EXPECT_EQ(qvd::surface::SurfacesInPool(), surfaces_before);
}

TEST(OutlineFont, LargeSizesNeedLargerTexturesUntilTheyPass1024)
{
    FontFolder fonts;
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 100, 0);
    // Only a lower bound is given, as the exact size depends on the rasteriser. CheckInvariants
    // then compares it with what ChooseTextureSize makes of the glyphs.
    EXPECT_GE(f->store->width, 512);
    CheckInvariants(*f);
}

}  // namespace
