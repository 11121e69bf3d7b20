// Texture blits through the render queue and the raster device.
#include <gtest/gtest.h>

#include "render/draw_state.h"
#include "render_device_fixture.h"
#include "surface/surface_internal.h"
#include "surface_helpers.h"
#include "vantrel_qvd.h"

using surface_tests::TextureHolder;

namespace {

class Blits : public testing_support::RenderDeviceTest {
protected:
    void SetUp() override
    {
        StartRendering(qvd::surface::SurfaceTextureAccess());
        qvd::render::FlushFrame();  // the start-up commands
    }
};

} // namespace

// The default alpha reference is 128 and the test is "greater": colours
// are given alpha 0xFF so that opaque texels pass.
TEST_F(Blits, TextureDrawnWithColour80ShowsItsTexelsExactly)
{
    TextureHolder argb{QVD_CreateTexture(4, 4, QVD_FORMAT_A8R8G8B8, 0)};
    argb->Clear(0xFF336699);
    TextureHolder rgb{QVD_CreateTexture(4, 4, QVD_FORMAT_R5G6B5, 0)};
    rgb->Clear(0xFFFF0000);
    argb->Blit(10, 10, 0xFF808080);
    rgb->Blit(20, 10, 0xFF808080);
    qvd::render::FlushFrame();
    // The 4 x 4 texture at (10, 10) covers 10 to 13 both ways, so (13, 13) is its last pixel and
    // (14, 10) is still background.
    EXPECT_EQ(Pixel(10, 10), 0xFF336699u);
    EXPECT_EQ(Pixel(13, 13), 0xFF336699u);
    EXPECT_EQ(Pixel(14, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(23, 13), 0xFFFF0000u);
}

TEST_F(Blits, ClippedBlitCutsTheLeftAndMovesTheTextureCoordinate)
{
    TextureHolder t{QVD_CreateTexture(64, 64, QVD_FORMAT_A8R8G8B8, 0)};
    QVD_SetClipRect(QVGR::Rect{0, 0, 640, 480});
    // The 16 columns left of the clip rect are cut: the left edge becomes x = 0 with u = 16, while
    // the right edge is -16 + 64 = 48 with u still 64.
    t->Blit(-16, 0, 0xFF808080);
    ASSERT_EQ(Queue().VertexCount(), 4u);
    const auto* v = Queue().Vertices();
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f);
    EXPECT_FLOAT_EQ(v[1].x, 48.0f);
    EXPECT_FLOAT_EQ(v[1].u, 64.0f);
    EXPECT_FLOAT_EQ(v[3].y, 64.0f);
    // entirely outside: nothing
    t->Blit(-64, 0, 0xFF808080);
    t->Blit(0, 0, 0, 10, 0xFF808080);
    // The 64 pixel wide texture at x = -64 ends exactly at 0, so no column of it is left and the
    // count stays at the first blit's four vertices.
    EXPECT_EQ(Queue().VertexCount(), 4u);
}

TEST_F(Blits, BlitsAddTheDrawingOffsetAndUnclippedOnesKeepMirroredParts)
{
    TextureHolder t{QVD_CreateTexture(32, 32, QVD_FORMAT_A8R8G8B8, 0)};
    // The offset accumulates, so it is undone below with the opposite amounts. The corner lands at
    // -10 + 5 = -5 and 0 + 7 = 7.
    QVD_Translate(5, 7);
    t->BlitPartNC(QVGR::Rect{16, 0, -16, 8}, QVGR::Rect{-10, 0, 16, 8}, 0xFF808080);
    QVD_Translate(-5, -7);
    const auto* v = Queue().Vertices();
    EXPECT_FLOAT_EQ(v[0].x, -5.0f);  // no clipping
    EXPECT_FLOAT_EQ(v[0].y, 7.0f);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f);  // the mirrored part runs backwards
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_EQ(v[0].colour, 0xFF808080u);  // one colour for all corners
    EXPECT_EQ(v[3].colour, 0xFF808080u);
}

TEST_F(Blits, TiledBlitDrawsWholePartsUnderAClipLevel)
{
    TextureHolder t{QVD_CreateTexture(32, 32, QVD_FORMAT_A8R8G8B8, 0)};
    struct Case {
        uint8_t mode;
        uint32_t quads;
    };
    // A 16 x 16 part in a 40 x 20 area needs 3 tiles across and 2 down, counting the cut ones.
    // Mode 1 gives the 2, mode 2 the 3, mode 3 all 6, and mode 4 draws nothing.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 6}, Case{4, 0}}) {
        QVGR::Rect before;
        QVD_GetClipRect(before);
        // Earlier cases leave their quads in the queue, so each case counts only what it adds,
        // four vertices a quad.
        const uint32_t start = Queue().VertexCount();
        t->BlitPartTiled(QVGR::Rect{0, 0, 16, 16}, QVGR::Rect{100, 50, 40, 20}, c.mode, 0xFF808080);
        EXPECT_EQ(Queue().VertexCount() - start, c.quads * 4) << "mode " << int(c.mode);
        QVGR::Rect after;
        QVD_GetClipRect(after);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.w, before.w);
    }
    // mode 3: the right column and bottom row are cut by the clip level
    qvd::render::FlushFrame();
    t->Clear(0xFF00FF00);
    // The area ends before x = 240 and y = 120, although whole tiles would run on to 248 and 132.
    t->BlitPartTiled(QVGR::Rect{0, 0, 16, 16}, QVGR::Rect{200, 100, 40, 20}, 3, 0xFF808080);
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(239, 119), 0xFF00FF00u);
    EXPECT_EQ(Pixel(240, 119), 0xFF000000u);
    EXPECT_EQ(Pixel(239, 120), 0xFF000000u);
}

TEST_F(Blits, FreeingAQueuedTextureDrawsTheQueueFirst)
{
    // A plain pointer, because the test itself frees the texture while its blit is still queued.
    QVD_Texture* t = QVD_CreateTexture(2, 2, QVD_FORMAT_A8R8G8B8, 0);
    t->Clear(0xFF0000FF);
    t->Blit(300, 200, 0xFF808080);
    const uint32_t flushes = Queue().FlushCount();
    QVD_FreeTexture(t);
    EXPECT_EQ(Queue().FlushCount(), flushes + 1);
    EXPECT_EQ(Queue().VertexCount(), 0u);
    // No FlushFrame was called here, so this pixel can only come from the flush made by
    // QVD_FreeTexture.
    EXPECT_EQ(Pixel(301, 201), 0xFF0000FFu);
}

TEST_F(Blits, UploadsBeforeTheFlushShowInEarlierBatches)
{
    TextureHolder t{QVD_CreateTexture(2, 2, QVD_FORMAT_A8R8G8B8, 0)};
    t->Clear(0xFFFF0000);
    t->Blit(0, 0, 0xFF808080);
    t->Clear(0xFF00FF00);  // before the flush: the queued blit shows the new texels
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
}

TEST_F(Blits, RenderTargetTexturesAreDrawnInto)
{
    TextureHolder target{QVD_CreateTexture(8, 8, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_RENDERTARGET)};
    TextureHolder src{QVD_CreateTexture(2, 2, QVD_FORMAT_A8R8G8B8, 0)};
    src->Clear(0xFF123456);
    QVD_SetRenderTarget(target.t);
    QVD_ResetClipRect();
    src->Blit(3, 3, 0xFF808080);
    QVD_SetRenderTarget(nullptr);
    qvd::render::FlushFrame();
    target->Lock(QVD_LOCK_READ);
    // The pitch is in bytes, hence the step through uint8_t. Row 4 is the second row of the 2 x 2
    // source at (3, 3): x = 4 is its last pixel and x = 6 lies outside.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target->pixels) + 4 * target->pitch);
    EXPECT_EQ(row[4], 0xFF123456u);
    EXPECT_EQ(row[6], 0u);
    target->Unlock();
}
