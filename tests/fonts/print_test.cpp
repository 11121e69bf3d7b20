// Printing through the render queue and the raster device, and measuring.
#include <cstring>
#include <string>
#include <vector>

#include "font/font_internal.h"
#include "font_fixture.h"

namespace {

using font_test::FontFolder;
using font_test::FontPtr;
using font_test::MakeFont;
using font_test::RenderTest;

// A font made by hand: glyph c is 4 x 6 at texture x = 4 * (c - 32) % 64,
// advance 5, over an opaque white 64 x 64 texture; 'j' reaches 2 pixels to
// the left of the pen.
class HandFont {
public:
    // The measures fit together as in a real font: 4 + 1 + 1 gives the cell height 6, and the line
    // step is 8. 'W' gets an advance of its own, so a width that counts the wrong character shows
    // in the sum.
    HandFont()
    {
        texture = QVD_CreateTexture(64, 64, QVD_FORMAT_A8R8G8B8, 0);
        texture->Clear(0xFFFFFFFFu);
        font.reset(new QVD_Font);
        for (int i = 0; i < 96; ++i) {
            // Sixteen glyphs fill a row of the texture. The division comes before the
            // multiplication by 6, so it drops the remainder and yields the row number: glyph 36
            // gives 144 / 64 = 2 and y 12.
            font->glyphs[i] = QVD_Glyph{uint16_t((4 * i) % 64), uint16_t(4 * i / 64 * 6), 4, 6, 0, 1, 5};
        }
        font->glyphs['j' - 32].xOffset = -2;
        font->glyphs['j' - 32].width = 2;
        font->glyphs['W' - 32].advance = 9;
        font->height = 4;
        font->ascend = 1;
        font->descend = 1;
        font->cellHeight = 6;
        font->gap = 1;
        font->lineStep = 8;
        // The offset of 0, 0 leaves the glyph rectangles where the loop put them. The font does
        // not own a texture set in this way, so HandFont has to free it.
        font->UseOtherTexture(texture, QVD_Point{0, 0});
    }
    ~HandFont()
    {
        // The font points to the texture, so it goes first.
        font.reset();
        QVD_FreeTexture(texture);
    }
    QVD_Texture* texture;
    FontPtr font;
};

struct Quad {
    float x, y, u, v;
    uint32_t colour;
};

// The textured quads queued since the last flush (top-left corners).
std::vector<Quad> QueuedQuads(int* textured_batches = nullptr)
{
    // The queue is only read, not emptied. Quads from several calls add up until FlushFrame, and
    // the tests either flush in between or count on the sum.
    const auto& q = qvd::render::Queue();
    std::vector<Quad> out;
    int batches = 0;
    for (const auto& b : q.Batches()) {
        if (b.kind != qvd::render::kBatchTextured) {
            continue;
        }
        ++batches;
        // Each quad has four vertices, the first of them the top-left corner, so a step of 4
        // visits one corner per glyph.
        for (uint32_t v = b.first_vertex; v < b.end_vertex; v += 4) {
            const auto& vert = q.Vertices()[v];
            out.push_back(Quad{vert.x, vert.y, vert.u, vert.v, vert.colour});
        }
    }
    if (textured_batches != nullptr) {
        *textured_batches = batches;
    }
    return out;
}

class Printing : public RenderTest {};

TEST_F(Printing, ColourIsHalvedAndTheAlphaKept)
{
    HandFont h;
    // Each colour channel is halved and rounded down, while the alpha stays: in 0x01020304 the
    // alpha remains 01, and 02, 03, 04 become 01, 01, 02.
    const struct {
        uint32_t given;
        uint32_t blitted;
    } cases[] = {{0xFFFFFFFFu, 0xFF7F7F7Fu}, {0x80FF0000u, 0x807F0000u}, {0x01020304u, 0x01010102u}};
    for (const auto& c : cases) {
        h.font->Print(0, 0, "A", c.given);
        std::vector<Quad> quads = QueuedQuads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].colour, c.blitted) << std::hex << c.given;
        // Without the flush the quad of this case would still be queued in the next, and the count
        // of 1 would fail.
        qvd::render::FlushFrame();
    }
}

TEST_F(Printing, AWholeTextIsOneBatchWithLineFeedsAndSkippedCharacters)
{
    HandFont h;
    // The literal is split after \x01 and \xff because a hex escape would otherwise take in the E
    // or F that follows.
    h.font->Print(10, 20, "AB C\nD\x01" "E\x80\xff" "F\n", 0xFFFFFFFFu);
    int batches = 0;
    std::vector<Quad> quads = QueuedQuads(&batches);
    EXPECT_EQ(batches, 1);
    ASSERT_EQ(quads.size(), 6u);  // A B C D E F: the space and the others draw nothing
    // The space draws nothing but moves the pen by 5, so C stands at 10 + 3 * 5 = 25. The
    // characters outside 32 to 127 do not move it: E follows D directly at 15. The second line
    // lies at 20 + 8, plus the glyph offset of 1.
    const float expected[6][2] = {{10, 21}, {15, 21}, {25, 21}, {10, 29}, {15, 29}, {20, 29}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(quads[i].x, expected[i][0]) << i;
        EXPECT_EQ(quads[i].y, expected[i][1]) << i;
    }
    // The glyph's own rectangle in the texture ('D' is glyph 36).
    EXPECT_EQ(quads[3].u, float((4 * 36) % 64));
    EXPECT_EQ(quads[3].v, float(4 * 36 / 64 * 6));
}

TEST_F(Printing, PrintMWDrawsOnlyWhatFitsButAdvancesAlways)
{
    HandFont h;
    // The first 'j' ends at -2 + 2 = 0, just within the limit. 'A' would end at 5 + 4 = 9 and the
    // second 'j' at 10, so both are left out.
    h.font->PrintMW(100, 0, 0, "jAj", 0xFFFFFFFFu);
    std::vector<Quad> quads = QueuedQuads();
    // Only the first 'j' (x offset -2, width 2) ends within 0.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].x, 98);
    qvd::render::FlushFrame();

    h.font->PrintMW(0, 0, 12, "AAAA", 0xFFFFFFFFu);
    quads = QueuedQuads();
    ASSERT_EQ(quads.size(), 2u);  // 4 + 5 ends at 9, the third at 14
    qvd::render::FlushFrame();
    // With 14 the third glyph, which ends exactly there, fits as well. The line feed sets the pen
    // back to the start, so each line has three.
    h.font->PrintMW(0, 0, 14, "AAAA\nAAAA", 0xFFFFFFFFu);
    EXPECT_EQ(QueuedQuads().size(), 6u);
}

TEST_F(Printing, PrintLineDrawsOneLineAndMovesTheCursor)
{
    HandFont h;
    const char* text = "AB\nC";
    const char* cursor = text;
    h.font->PrintLine(0, 0, &cursor, 0xFFFFFFFFu);
    // The cursor moves past the line feed to the 'C', ready for the next call.
    EXPECT_EQ(cursor, text + 3);
    EXPECT_EQ(QueuedQuads().size(), 2u);
    h.font->PrintLine(0, 50, &cursor, 0xFFFFFFFFu);
    // After the last line the cursor becomes null, and a call with a null cursor draws nothing.
    // This lets a caller loop until the text is used up.
    EXPECT_EQ(cursor, nullptr);
    std::vector<Quad> quads = QueuedQuads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[2].y, 51);
    h.font->PrintLine(0, 0, &cursor, 0xFFFFFFFFu);  // nothing at the end
    EXPECT_EQ(QueuedQuads().size(), 3u);
}

TEST_F(Printing, PrintBWEndsAtXAndReadsNothingBeforeTheText)
{
    HandFont h;
    // The text sits at the very start of its buffer: nothing before it is read.
    std::vector<char> buffer = {'A', 'W', 'j', 0};
    h.font->PrintBW(100, 0, buffer.data(), 0xFFFFFFFFu);
    std::vector<Quad> quads = QueuedQuads();
    ASSERT_EQ(quads.size(), 3u);
    // The text is drawn from its last character backwards. The pen goes left by the advance before
    // the glyph is placed: 'j' puts it at 95, and the x offset of -2 gives 93. 'W' then stands at
    // 86 and 'A' at 81.
    EXPECT_EQ(quads[0].x, 100 - 5 - 2);      // 'j' first
    EXPECT_EQ(quads[1].x, 100 - 5 - 9);      // then 'W'
    EXPECT_EQ(quads[2].x, 100 - 5 - 9 - 5);  // then 'A'
}

TEST_F(Printing, WhiteTextShowsTheCoverage)
{
    FontFolder fonts;
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    const QVD_Glyph g = f->glyphs['H' - 32];
    f->Print(100, 50, "H", 0xFFFFFFFFu);
    // Print only queues the quads; the flush draws them, so Pixel has something to read.
    qvd::render::FlushFrame();

    ASSERT_NE(f->store->Lock(QVD_LOCK_READ), nullptr);
    int checked = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            uint32_t texel;
            std::memcpy(&texel,
                        static_cast<uint8_t*>(f->store->pixels) + (g.texY + y) * f->store->pitch +
                            (g.texX + x) * 4,
                        4);
            const int coverage = int(texel >> 24);
            // 0xFE (0x7F doubled) blended over black by the coverage.
            const int expected = (0xFE * coverage + 127) / 255;
            const uint32_t p = Pixel(100 + g.xOffset + x, 50 + g.yOffset + y);
            // One step of tolerance allows for a different rounding in the device.
            EXPECT_NEAR(int((p >> 16) & 0xFF), expected, 1) << x << "," << y;
            EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
            ++checked;
        }
    }
    f->store->Unlock();
    EXPECT_EQ(checked, g.width * g.height);
    // Around the glyph nothing is drawn.
    EXPECT_EQ(Pixel(100 + g.xOffset - 1, 50 + g.yOffset) & 0xFFFFFF, 0u);
    // This is the pixel diagonally beyond the lower right corner, the first one outside the glyph
    // in both directions.
    EXPECT_EQ(Pixel(100 + g.xOffset + g.width, 50 + g.yOffset + g.height) & 0xFFFFFF, 0u);
}

TEST_F(Printing, SurfaceStoresPrintOnlyOntoSurfaces)
{
    FontFolder fonts;
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0, 2 | 8);
    // A surface cannot serve as the texture of a quad, so Print queues nothing for such a font.
    f->Print(0, 0, "Hello", 0xFFFFFFFFu);
    EXPECT_TRUE(QueuedQuads().empty());

    QVD_Surface* target = QVD_CreateSurface(64, 32, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_CLEAR);
    f->PrintSrfc(2, 3, "H", target);
    const QVD_Glyph g = f->glyphs['H' - 32];
    QVD_Surface* store = static_cast<QVD_Surface*>(f->store);
    store->Lock(QVD_LOCK_READ);
    target->Lock(QVD_LOCK_READ);
    int same = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            uint32_t a;
            uint32_t b;
            std::memcpy(&a, static_cast<uint8_t*>(store->pixels) + (g.texY + y) * store->pitch + (g.texX + x) * 4, 4);
            std::memcpy(&b, static_cast<uint8_t*>(target->pixels) + (3 + g.yOffset + y) * target->pitch +
                                (2 + g.xOffset + x) * 4, 4);
            // Whole pixels are compared, alpha included. The copy does not blend: the clear pixels
            // of the 'H' replace the black of the target too.
            same += a == b ? 1 : 0;
        }
    }
    uint32_t outside;
    // Pixel 60 of the first row lies far to the right of a single 'H' printed at x 2 and must keep
    // the black of the cleared surface.
    std::memcpy(&outside, static_cast<uint8_t*>(target->pixels) + 60 * 4, 4);
    target->Unlock();
    store->Unlock();
    EXPECT_EQ(same, g.width * g.height);
    EXPECT_EQ(outside, 0xFF000000u);
    // PrintSrfc has to give back any lock it took on the target; the Lock and Unlock of the test
    // cancel out.
    EXPECT_EQ(target->lockCount, 0);

    // A texture store copies nothing.
    FontPtr t = MakeFont(fonts.Path("arial.ttf"), 22, 0, 8);
    QVD_Surface* untouched = QVD_CreateSurface(64, 32, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_CLEAR);
    t->PrintSrfc(0, 0, "HHHH", untouched);
    untouched->Lock(QVD_LOCK_READ);
    uint32_t first;
    // This is pixel 4 of row 10, in the area where the text would have landed.
    std::memcpy(&first, static_cast<uint8_t*>(untouched->pixels) + (10 * untouched->pitch) + 4 * 4, 4);
    untouched->Unlock();
    EXPECT_EQ(first, 0xFF000000u);
    QVD_FreeSurface(untouched);
    QVD_FreeSurface(target);
}

TEST_F(Printing, UseOtherTextureFreesTheOwnedStoreAndMovesTheGlyphs)
{
    FontFolder fonts;
    const uint32_t textures = qvd::surface::TexturesInPool();
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);
    const QVD_Glyph a = f->glyphs['A' - 32];
    QVD_Texture* other = QVD_CreateTexture(512, 512, QVD_FORMAT_A8R8G8B8, 0);
    // The offset is added to the texture position of each glyph: 'A', packed at 65, 21 in this
    // font, moves to 165, 221.
    f->UseOtherTexture(other, QVD_Point{100, 200});
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);  // the font's own is gone
    EXPECT_EQ(f->store, other);
    EXPECT_EQ(f->storeOwned, 0);
    EXPECT_EQ(f->glyphs['A' - 32].texX, a.texX + 100);
    EXPECT_EQ(f->glyphs['A' - 32].texY, a.texY + 200);
    f.reset();
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);  // not the font's to free
    QVD_FreeTexture(other);
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures);
}

TEST(FontWidths, LinesPartsAndCharacters)
{
    HandFont h;
    const QVD_Font& f = *h.font;
    EXPECT_EQ(f.TextWidth("AB"), 10);
    // The width of a text is that of its widest line, here 3 * 9 = 27, wherever that line stands.
    EXPECT_EQ(f.TextWidth("A\nWWW"), 27);
    EXPECT_EQ(f.TextWidth("WWW\nA"), 27);
    EXPECT_EQ(f.TextWidth("AB\n"), 10);  // a trailing line feed adds nothing
    // The three characters outside 32 to 127 have no glyph and add nothing, which leaves A and B.
    EXPECT_EQ(f.TextWidth("A\x80\xff\x01" "B"), 10);
    EXPECT_EQ(f.TextWidth(""), 0);
    EXPECT_EQ(f.TextWidth(nullptr), 0);
    EXPECT_EQ(f.CharacterWidth('W'), 9);
    EXPECT_EQ(f.CharacterWidth(' '), 5);
    EXPECT_EQ(f.CharacterWidth('\x1f'), 0);
    // Where char is signed, '\x80' is negative, so the look-up must not use it as an index. '\x7f'
    // is the last character with a glyph.
    EXPECT_EQ(f.CharacterWidth('\x80'), 0);
    EXPECT_EQ(f.CharacterWidth('\x7f'), 5);

    const char* text = "AW\nA\nWW";
    const char* cursor = text;
    // Each call measures one line and moves the cursor behind its line feed: 5 + 9 = 14, then 5,
    // then 18. At the end the cursor is null, and a further call gives 0.
    EXPECT_EQ(f.TextLineWidth(&cursor), 14);
    EXPECT_EQ(cursor, text + 3);
    EXPECT_EQ(f.TextLineWidth(&cursor), 5);
    EXPECT_EQ(f.TextLineWidth(&cursor), 18);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(f.TextLineWidth(&cursor), 0);

    EXPECT_EQ(f.TextPartWidth(text, 0, 2), 14);
    EXPECT_EQ(f.TextPartWidth(text, 1, 1), 9);
    // The part from 2 on spans two line feeds, so the wider of its lines counts: 18 for WW, not 5
    // + 18.
    EXPECT_EQ(f.TextPartWidth(text, 2, 100), 18);  // stops at the end
    EXPECT_EQ(f.TextPartWidth(text, 100, 5), 0);   // a start past the end reads nothing
    // A negative start counts as 0 and leaves the number of characters unchanged, so 'A' alone is
    // measured.
    EXPECT_EQ(f.TextPartWidth(text, -3, 1), 5);
    EXPECT_EQ(f.TextPartWidth(text, 0, 0), 0);
    EXPECT_EQ(f.TextPartWidth(text, 0, -1), 0);    // a negative count reads nothing
}

}  // namespace
