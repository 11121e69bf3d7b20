// The font object: its pool, copies, release while text is queued.
#include <vector>

#include "font/font_internal.h"
#include "font_fixture.h"

namespace {

using font_test::FontFolder;
using font_test::FontPtr;
using font_test::MakeFont;

// The count is compared with 32 itself and not with the earlier value: 40 live fonts overfill the
// pool however many were in it before, and at least eight of them come from the heap.
TEST(FontObject, ThePoolHolds32AndThenTheHeapServes)
{
    const uint32_t before = qvd::font::FontsInPool();
    std::vector<QVD_Font*> fonts;
    for (int i = 0; i < 40; ++i) {
        fonts.push_back(new QVD_Font);
        // Each font carries its own index, so two fonts sharing memory would show up as a wrong
        // value in the loop below.
        fonts.back()->glyphs[0].advance = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(qvd::font::FontsInPool(), 32u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(fonts[i]->glyphs[0].advance, i);
        EXPECT_EQ(fonts[i]->store, nullptr);
        // A cleared glyph record has an advance of 1, not 0.
        EXPECT_EQ(fonts[i]->glyphs[5].advance, 1);  // cleared records
    }
    for (QVD_Font* f : fonts) {
        QVD_FreeFont(f);
    }
    EXPECT_EQ(qvd::font::FontsInPool(), before);
    QVD_FreeFont(nullptr);
}

TEST(FontObject, ACopyDrawsFromTheSameStoreButNeverFreesIt)
{
    FontFolder fonts;
    const uint32_t textures = qvd::surface::TexturesInPool();
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    {
        // The inner scope destroys the copy before the textures are counted again. With storeOwned
        // at 0 its destructor leaves the store alone, so the count stays one above the start.
        QVD_Font copy;
        copy = *f;
        EXPECT_EQ(copy.store, f->store);
        EXPECT_EQ(copy.storeOwned, 0);
        EXPECT_EQ(copy.lineStep, f->lineStep);
        // Glyph records start at the space character, code 32, so 'A' (65) is record 33.
        EXPECT_EQ(copy.glyphs['A' - 32].texX, f->glyphs['A' - 32].texX);
    }
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);
    {
        const QVD_Font constructed(*f);  // copy construction shares the same way
        EXPECT_EQ(constructed.store, f->store);
        EXPECT_EQ(constructed.storeOwned, 0);
        EXPECT_EQ(constructed.glyphs['A' - 32].advance, f->glyphs['A' - 32].advance);
    }
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);
    // Creating again into the same font frees the old store first.
    ASSERT_TRUE(f->Create(String(fonts.Path("font.ttf").c_str()), 21, 100, static_cast<QVD_FONT_LOAD_MODE>(8)));
    // Still one above the start: a leaked old store would make it two.
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures + 1);
    f.reset();
    EXPECT_EQ(qvd::surface::TexturesInPool(), textures);
}

class FontRelease : public font_test::RenderTest {};

TEST_F(FontRelease, FreeingAFontWithQueuedTextDrawsTheTextFirst)
{
    FontFolder fonts;
    FontPtr f = MakeFont(fonts.Path("arial.ttf"), 22, 0);
    f->Print(10, 10, "HHHH", 0xFFFFFFFFu);
    // Read after Print, so that the difference below counts just the flush made by the release.
    const uint32_t flushes = Queue().FlushCount();
    f.reset();
    EXPECT_EQ(Queue().FlushCount(), flushes + 1);
    EXPECT_TRUE(Queue().Batches().empty());
    // The point lies within the first H, printed at 10, 10. Alpha is masked off because an opaque
    // black background would otherwise count as drawn.
    EXPECT_NE(Pixel(12, 20) & 0xFFFFFF, 0u);
    qvd::render::FlushFrame();
}

}  // namespace
