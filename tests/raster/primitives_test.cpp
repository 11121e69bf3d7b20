// Clipping, depth, offset and the primitives, checked on the queued
// vertices and, for lines and boxes, on the pixels.
#include <gtest/gtest.h>

#include <vector>

#include "Exception.h"
#include "render/draw_state.h"
#include "render_fixture.h"
#include "vantrel_qvd.h"

namespace {

using raster_test::RenderFixture;
using raster_test::TestTexture;

// Filled by LastQuad in queue order: top-left, top-right, bottom-left, bottom-right. ExpectRect
// builds its expected corners in that same order.
struct Corners {
    float x[4], y[4];
};

// Positions of the last queued quad's four vertices.
Corners LastQuad()
{
    const auto& q = qvd::render::Queue();
    // Counts back from the end of the queue, so the last primitive must be a quad. After a line,
    // which adds two vertices, this would mix in vertices of the primitive before it.
    const auto* v = q.Vertices() + q.VertexCount() - 4;
    Corners c;
    for (int k = 0; k < 4; ++k) {
        c.x[k] = v[k].x;
        c.y[k] = v[k].y;
    }
    return c;
}

// Compares floats exactly. That holds because the tests pass small whole numbers, which a float
// stores without rounding.
void ExpectRect(const Corners& c, float x, float y, float w, float h)
{
    const float wx[4] = {x, x + w, x, x + w}, wy[4] = {y, y, y + h, y + h};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.x[k], wx[k]) << "corner " << k;
        EXPECT_EQ(c.y[k], wy[k]) << "corner " << k;
    }
}

void ExpectClip(int x, int y, int w, int h)
{
    QVGR::Rect r;
    QVD_GetClipRect(r);
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

class Primitives : public RenderFixture {
protected:
    void SetUp() override
    {
        // The fixture has to be set up before the flush. The flush then leaves an empty queue, so
        // a test can index its own vertices from 0.
        RenderFixture::SetUp();
        qvd::render::FlushFrame();
    }
};

TEST_F(Primitives, DepthFollowsZOverTwoToTheSeventeen)
{
    QVD_SetZ(65536);
    QVD_DrawRect({0, 0, 1, 1}, 0);
    EXPECT_EQ(qvd::render::Queue().Vertices()[0].z, 0.5f);
    // The change is relative: 65536 - 65536 = 0. The first rectangle took vertices 0 to 3, so the
    // next starts at 4 and the line after it at 8.
    QVD_AddToZ(-65536);
    EXPECT_EQ(QVD_GetZ(), 0);
    QVD_DrawRect({0, 0, 1, 1}, 0);
    EXPECT_EQ(qvd::render::Queue().Vertices()[4].z, 0.0f);
    // The largest Z whose depth stays below 1.0. The quotient needs only 17 significant bits, so
    // the float comparison is exact.
    QVD_SetZ(131071);
    QVD_DrawLine({0, 1, 4, 0}, 0);
    EXPECT_EQ(qvd::render::Queue().Vertices()[8].z, 131071.0f / 131072.0f);
}

TEST_F(Primitives, DrawRectIsClippedAndDrawRect4IsNot)
{
    // The span -10 .. 10 is cut to 0 .. 10 on both axes, which leaves 10 x 10.
    QVD_DrawRect({-10, -10, 20, 20}, 0xFF112233u);
    ExpectRect(LastQuad(), 0, 0, 10, 10);
    QVD_DrawRect4({-10, -10, 20, 20}, 1, 2, 3, 4);
    ExpectRect(LastQuad(), -10, -10, 20, 20);
    const auto* v = qvd::render::Queue().Vertices() + 4;
    EXPECT_EQ(v[0].colour, 1u);
    EXPECT_EQ(v[1].colour, 2u);
    EXPECT_EQ(v[2].colour, 3u);
    EXPECT_EQ(v[3].colour, 4u);
    const uint32_t before = qvd::render::Queue().VertexCount();
    QVD_DrawRect({700, 10, 20, 20}, 1);  // no overlap: nothing
    QVD_DrawRect({10, 10, 0, 20}, 1);    // zero size never overlaps
    EXPECT_EQ(qvd::render::Queue().VertexCount(), before);
}

TEST_F(Primitives, GradientsAreRejectedOutsideButNotClipped)
{
    // One part of the rectangle overlaps the target, so the whole of it is queued and x stays -5.
    // Cutting it would also have to recompute the corner colours.
    QVD_DrawGradientRectV({-5, 10, 20, 20}, 0xA, 0xB);
    ExpectRect(LastQuad(), -5, 10, 20, 20);
    const auto* v = qvd::render::Queue().Vertices();
    EXPECT_EQ(v[0].colour, 0xAu);
    EXPECT_EQ(v[1].colour, 0xAu);
    EXPECT_EQ(v[2].colour, 0xBu);
    EXPECT_EQ(v[3].colour, 0xBu);
    QVD_DrawGradientRectH({0, 0, 4, 4}, 0xC, 0xD);
    EXPECT_EQ(v[4].colour, 0xCu);
    EXPECT_EQ(v[5].colour, 0xDu);
    EXPECT_EQ(v[6].colour, 0xCu);
    EXPECT_EQ(v[7].colour, 0xDu);
    QVD_DrawGradientRect({0, 0, 4, 4}, 1, 2, 3, 4);
    EXPECT_EQ(v[8].colour, 1u);
    EXPECT_EQ(v[11].colour, 4u);
    const uint32_t before = qvd::render::Queue().VertexCount();
    QVD_DrawGradientRect({-20, 0, 20, 4}, 1, 2, 3, 4);  // ends exactly at the left edge
    // x 640 is the first column right of the target and y 480 the first row below it. Touching an
    // edge does not count as overlapping.
    QVD_DrawGradientRectV({640, 0, 4, 4}, 1, 2);
    QVD_DrawGradientRectH({0, 480, 4, 4}, 1, 2);
    EXPECT_EQ(qvd::render::Queue().VertexCount(), before);
}

TEST_F(Primitives, ABoxAtTheClipCornerKeepsOnlyItsRightAndBottomEdges)
{
    QVD_SetClipRect({10, 10, 100, 100});
    // The left and top edges would be zero-size lines lying on the clip edges, which the line
    // primitive rejects. The right edge is then queued first, at 10 + 5 - 1 = 14, and the bottom
    // edge second, at 10 + 4 - 1 = 13.
    QVD_DrawBox({10, 10, 5, 4}, 0xFFFFFFFFu);
    ASSERT_EQ(qvd::render::Queue().Batches().size(), 1u);
    EXPECT_EQ(qvd::render::Queue().IndexCount(), 4u);  // two lines
    const auto* v = qvd::render::Queue().Vertices();
    EXPECT_EQ(v[0].x, 14.0f);  // right edge x + w - 1
    EXPECT_EQ(v[2].y, 13.0f);  // bottom edge y + h - 1
}

TEST_F(Primitives, DrawBoxLightsExactlyTheOutline)
{
    // With the compare function set to always, depth cannot hide a pixel, so the result depends on
    // line coverage alone.
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    // An ordinary box, one that is all outline, one a single pixel wide and one a single pixel
    // high. In the thin ones opposite edges fall on the same pixels.
    const QVGR::Rect boxes[] = {{3, 4, 7, 5}, {20, 20, 2, 2}, {30, 30, 1, 6}, {40, 2, 12, 1}};
    for (const QVGR::Rect& b : boxes) {
        QVD_DrawBox(b, 0xFFFFFFFFu);
    }
    qvd::render::FlushFrame();
    for (const QVGR::Rect& b : boxes) {
        int lit = 0;
        // The margin of two pixels catches line ends that run past a corner. The boxes start at 2
        // or more on both axes, so the scan stays on the target.
        for (int y = b.y - 2; y < b.y + b.h + 2; ++y) {
            for (int x = b.x - 2; x < b.x + b.w + 2; ++x) {
                const bool inside = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                const bool edge = inside && (x == b.x || x == b.x + b.w - 1 || y == b.y || y == b.y + b.h - 1);
                EXPECT_EQ(Pixel(x, y) == 0xFFFFFFFFu, edge) << "box " << b.x << "," << b.y << " pixel " << x << "," << y;
                lit += Pixel(x, y) == 0xFFFFFFFFu;
            }
        }
        // The four corners belong to two edges each, hence the - 4: 7 x 5 gives 14 + 10 - 4 = 20.
        // For 1 x 6 the formula would give 10 although only 6 pixels exist, so thin boxes are left
        // out.
        if (b.w > 1 && b.h > 1) {
            EXPECT_EQ(lit, 2 * b.w + 2 * b.h - 4);
        }
    }
}

TEST_F(Primitives, ZeroSizeLinesOnTheClipEdgesAreRejected)
{
    QVD_SetClipRect({10, 10, 50, 50});
    QVD_DrawLine({10, 10, 0, 5}, 1);  // on the left edge, width 0
    QVD_DrawLine({10, 10, 5, 0}, 1);  // on the top edge, height 0
    EXPECT_EQ(qvd::render::Queue().VertexCount(), 0u);
    // One pixel inside the left or top edge the same zero-size lines are accepted, with two
    // vertices each.
    QVD_DrawLine({11, 10, 0, 5}, 1);
    QVD_DrawLine({10, 11, 5, 0}, 1);
    EXPECT_EQ(qvd::render::Queue().VertexCount(), 4u);
}

TEST_F(Primitives, ClipRectangleRules)
{
    // This variant takes the last column and row inclusively, so 0 .. 639 becomes a width of 640.
    QVD_SetClipRectP(0, 0, 639, 479);
    ExpectClip(0, 0, 640, 480);
    // The part outside is cut off and not shifted in: -10 + 100 = 90 wide, -20 + 100 = 80 high.
    QVD_SetClipRect({-10, -20, 100, 100});
    ExpectClip(0, 0, 90, 80);
    QVD_SetClipRect({700, 10, 20, 20});  // no overlap: the rectangle itself
    ExpectClip(700, 10, 20, 20);
    QVD_SetClipRect({0, 0, 70000, 480});  // saturated to 16 bits, then cut to the target
    ExpectClip(0, 0, 640, 480);
    QVD_SetClipRect({600, 400, 100, 100});
    ExpectClip(600, 400, 40, 80);
    QVD_ResetClipRect();
    ExpectClip(0, 0, 640, 480);
}

TEST_F(Primitives, StartClipNarrowsStepByStepAndEndClipRestoresEachLevel)
{
    EXPECT_FALSE(QVD_StartClip({700, 0, 10, 10}));  // outside: nothing changes, no EndClip needed
    ExpectClip(0, 0, 640, 480);
    ASSERT_TRUE(QVD_StartClip({10, 10, 300, 300}));
    ExpectClip(10, 10, 300, 300);
    // Intersected with the current clip: x 200 .. 500 against 10 .. 310 leaves 110 columns, y 0 ..
    // 100 against 10 .. 310 leaves 90 rows.
    ASSERT_TRUE(QVD_StartClip({200, 0, 300, 100}));
    ExpectClip(200, 10, 110, 90);
    // A refused start pushes no level, so the two EndClip calls below match the two successful
    // starts.
    EXPECT_FALSE(QVD_StartClip({0, 200, 50, 50}));
    ExpectClip(200, 10, 110, 90);
    QVD_EndClip();
    ExpectClip(10, 10, 300, 300);
    QVD_EndClip();
    ExpectClip(0, 0, 640, 480);
}

TEST_F(Primitives, TheClipStackNeitherOverflowsNorUnderflows)
{
    EXPECT_THROW(QVD_EndClip(), InternalException);
    // Sixteen nested levels fill the stack. Level 0 ends at 600, 400 and level 15 starts at 15,
    // 15, which leaves 585 x 385.
    for (int k = 0; k < 16; ++k) {
        ASSERT_TRUE(QVD_StartClip({k, k, 600, 400}));
    }
    // This rectangle overlaps the current clip, so the full stack is the only reason to refuse it.
    EXPECT_THROW(QVD_StartClip({20, 20, 10, 10}), InternalException);
    ExpectClip(15, 15, 585, 385);  // unchanged by the refused push
    for (int k = 15; k >= 0; --k) {
        QVD_EndClip();
    }
    ExpectClip(0, 0, 640, 480);
    EXPECT_THROW(QVD_EndClip(), InternalException);
}

TEST_F(Primitives, TranslateMovesRectsLinesAndGradientsButNotQuads)
{
    TestTexture t(8, 8);
    QVD_Translate(5, 0);
    QVD_DrawRect({0, 0, 4, 4}, 1);
    ExpectRect(LastQuad(), 5, 0, 4, 4);
    QVD_DrawGradientRectV({0, 0, 4, 4}, 1, 2);
    ExpectRect(LastQuad(), 5, 0, 4, 4);
    // The quad keeps its position despite the offset of 5. Its texture rectangle is position and
    // size, so u runs from 1 to 1 + 3 and v from 2 to 2 + 4.
    QVD_DrawQuad(QVD_ShortRect{1, 2, 3, 4}, t.handle(), 0, 0, 4, 0, 0, 4, 4, 4, 0xFF808080u);
    ExpectRect(LastQuad(), 0, 0, 4, 4);
    const auto* v = qvd::render::Queue().Vertices() + qvd::render::Queue().VertexCount() - 4;
    EXPECT_EQ(v[0].u, 1.0f);
    EXPECT_EQ(v[0].v, 2.0f);
    EXPECT_EQ(v[3].u, 4.0f);
    EXPECT_EQ(v[3].v, 6.0f);
    // Offsets add up: (5, 0) and (-5, 3) give (0, 3), so the line starts at y 1 + 3 = 4 and ends
    // at x 1 + 4 = 5.
    QVD_Translate(-5, 3);
    QVD_DrawLine({1, 1, 4, 0}, 1);
    v = qvd::render::Queue().Vertices() + qvd::render::Queue().VertexCount() - 2;
    EXPECT_EQ(v[0].x, 1.0f);
    EXPECT_EQ(v[0].y, 4.0f);
    EXPECT_EQ(v[1].x, 5.0f);
}

TEST_F(Primitives, DrawQuad4TakesOneColourPerCornerAndAnyCornerPositions)
{
    TestTexture t(8, 8);
    QVD_DrawQuad4(QVD_ShortRect{0, 0, 8, 8}, t.handle(), 10, 0, 20, 5, 5, 15, 15, 20, 1, 2, 3, 4);
    const auto* v = qvd::render::Queue().Vertices();
    const float xy[8] = {10, 0, 20, 5, 5, 15, 15, 20};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].x, xy[2 * k]);
        EXPECT_EQ(v[k].y, xy[2 * k + 1]);
        EXPECT_EQ(v[k].colour, static_cast<uint32_t>(k + 1));
    }
    EXPECT_EQ(qvd::render::Queue().Batches()[0].kind, 1u);
}

TEST_F(Primitives, ResetRenderingRestoresZOffsetAndClip)
{
    QVD_SetZ(77);
    QVD_Translate(3, 4);
    ASSERT_TRUE(QVD_StartClip({10, 10, 10, 10}));
    qvd::render::ResetRendering(device.get());
    EXPECT_EQ(QVD_GetZ(), 0);
    ExpectClip(0, 0, 640, 480);
    EXPECT_THROW(QVD_EndClip(), InternalException);  // the stack is empty again
    // Would come out shifted if the offset had survived the reset, and would be dropped if the
    // clip at 10, 10 had.
    QVD_DrawRect({0, 0, 4, 4}, 1);
    ExpectRect(LastQuad(), 0, 0, 4, 4);
}

}  // namespace
