// The render queue: batch structure, commands, flush and replay, and the
// frame exports (clear, render target, render state).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Exception.h"
#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"
#include "render_fixture.h"
#include "test_textures.h"
#include "vantrel_qvd.h"

namespace {

using qvd::render::QueueBatch;
using qvd::render::RenderQueue;
using raster_test::RenderFixture;
using raster_test::TestTexture;

// Checks how drawing and state calls become batches in a queue, and what appears on the device
// when the queue is replayed. Calls made through the QVD_ functions add to one shared queue, and
// FlushFrame draws its contents and empties it. Tests of structure read the batches before a
// flush, while tests of the picture flush and then read pixels. A reset leaves batches of its own
// behind, so tests that count batches flush first. The last test uses a separate queue with no
// device.
const QVD_ShortRect kPart{0, 0, 4, 4};

// Draws the 4 x 4 part at its own size, corners in the order top left, top right, bottom left,
// bottom right. The default colour leaves the texels as they are, because textured drawing doubles
// the product and 0x80 is half scale.
void Quad(QVD_Texture* t, int x, int y, uint32_t colour = 0xFF808080u)
{
    QVD_DrawQuad(kPart, t, x, y, x + 4, y, x, y + 4, x + 4, y + 4, colour);
}

TEST_F(RenderFixture, ResetQueuesTheScreenTargetAndTheFourDefaultStates)
{
    const auto& b = Queue().Batches();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0].kind, 4u);
    EXPECT_EQ(b[0].texture, nullptr);
    // Pairs of state number and value. A state batch has no geometry and carries the pair in
    // first_vertex and end_vertex.
    const uint32_t want[4][2] = {{0, 1}, {1, 128}, {2, 7}, {3, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b[1 + k].kind, 5u);
        EXPECT_EQ(b[1 + k].first_vertex, want[k][0]);
        EXPECT_EQ(b[1 + k].end_vertex, want[k][1]);
    }
    // The same four values must also be readable through the API straight away, although their
    // batches have not been replayed yet.
    QVD_RenderState s;
    QVD_GetRenderState(&s);
    EXPECT_EQ(s.alphaBlend, 1);
    EXPECT_EQ(s.alphaRef, 128);
    EXPECT_EQ(s.depthFunc, 7);
    EXPECT_EQ(s.filter, 1);
}

TEST_F(RenderFixture, BatchStructureTable)
{
    TestTexture a(4, 4), b(4, 4);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything and receive both
        // textures as arguments.
        void (*queue)(QVD_Texture* a, QVD_Texture* b);
        // As the cases show, 1 is a textured batch, 2 untextured, 3 lines, 5 a state change and 6
        // a scissor.
        std::vector<uint32_t> kinds;  // kinds of the batches after the flush at the start
    };
    const Case cases[] = {
        {"same texture twice merges", [](QVD_Texture* a, QVD_Texture*) { Quad(a, 0, 0); Quad(a, 8, 0); }, {1}},
        {"state change breaks the run",
         [](QVD_Texture* a, QVD_Texture*) { Quad(a, 0, 0); QVD_SetRenderState(QVD_RS_ALPHABLEND, 0); Quad(a, 8, 0); },
         {1, 5, 1}},
        {"untextured between textured",
         [](QVD_Texture* a, QVD_Texture*) { Quad(a, 0, 0); QVD_DrawRect({0, 0, 4, 4}, 0xFFFFFFFFu); Quad(a, 8, 0); },
         {1, 2, 1}},
        {"another texture", [](QVD_Texture* a, QVD_Texture* b) { Quad(a, 0, 0); Quad(b, 0, 0); Quad(a, 0, 0); },
         {1, 1, 1}},
        {"rects merge", [](QVD_Texture*, QVD_Texture*) { QVD_DrawRect({0, 0, 4, 4}, 1); QVD_DrawRect({5, 5, 4, 4}, 2); },
         {2}},
        {"lines merge, rects do not join them",
         [](QVD_Texture*, QVD_Texture*) {
             // The first two lines share a batch. The rectangle ends it, and the last line starts
             // a new one instead of joining the earlier one, which would change the drawing order.
             QVD_DrawLine({1, 1, 5, 0}, 1);
             QVD_DrawLine({1, 1, 0, 5}, 1);
             QVD_DrawRect({0, 0, 4, 4}, 2);
             QVD_DrawLine({1, 3, 5, 0}, 1);
         },
         {3, 2, 3}},
        {"scissor breaks the run",
         [](QVD_Texture*, QVD_Texture*) {
             QVD_DrawRect({0, 0, 4, 4}, 1);
             QVD_SetScissor(QVD_ShortRect{0, 0, 10, 10});
             QVD_DrawRect({0, 0, 4, 4}, 1);
         },
         {2, 6, 2}},
    };
    for (const Case& c : cases) {
        // Empties what the reset or the previous case left; otherwise those batches would head the
        // list, or a first draw could merge into one of them.
        qvd::render::FlushFrame();
        c.queue(a.handle(), b.handle());
        std::vector<uint32_t> kinds;
        for (const QueueBatch& q : Queue().Batches()) {
            kinds.push_back(q.kind);
        }
        // Comparing whole lists checks the number of batches and their order together.
        EXPECT_EQ(kinds, c.kinds) << c.name;
    }
}

TEST_F(RenderFixture, MergedQuadsShareOneBatchOfEightVerticesAndTwelveIndices)
{
    TestTexture a(4, 4);
    qvd::render::FlushFrame();
    Quad(a.handle(), 0, 0);
    Quad(a.handle(), 8, 0);
    ASSERT_EQ(Queue().Batches().size(), 1u);
    const QueueBatch& b = Queue().Batches()[0];
    EXPECT_EQ(b.first_vertex, 0u);
    // The end values are exclusive: two quads of 4 vertices and 6 indices give 0 to 8 and 0 to 12.
    EXPECT_EQ(b.end_vertex, 8u);
    EXPECT_EQ(b.first_index, 0u);
    EXPECT_EQ(b.end_index, 12u);
    EXPECT_EQ(b.texture, a.handle());
    // The second quad's indices are the first's plus 4, so in a merged batch they count from the
    // batch's start and not from each quad's.
    const uint16_t want[12] = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(Queue().Indices()[k], want[k]) << k;
    }
    // Texture coordinates of the part, in texels, in the corner order.
    const auto* v = Queue().Vertices();
    // Vertex 1 is the top right corner and vertex 2 the bottom left; vertex 4 is the first of the
    // second quad.
    EXPECT_EQ(v[1].u, 4.0f);
    EXPECT_EQ(v[2].v, 4.0f);
    EXPECT_EQ(v[4].x, 8.0f);
}

TEST_F(RenderFixture, AFullStagingAreaFlushesFirstAndTheNewQuadStartsAtVertexZero)
{
    qvd::render::FlushFrame();
    const uint32_t flushes = Queue().FlushCount();
    // 16381 vertices still fit, but the rectangle's 4 would make 16385. The kind matches the
    // rectangle's, so with enough room it would have merged and not flushed.
    Queue().Reserve(16381, 0, nullptr, qvd::render::kBatchUntextured);
    QVD_DrawRect({0, 0, 4, 4}, 0xFFFFFFFFu);
    EXPECT_EQ(Queue().FlushCount(), flushes + 1);
    ASSERT_EQ(Queue().Batches().size(), 1u);
    EXPECT_EQ(Queue().Batches()[0].first_vertex, 0u);
    // Only the rectangle's own four vertices remain, and its indices start again from 0.
    EXPECT_EQ(Queue().VertexCount(), 4u);
    EXPECT_EQ(Queue().Indices()[0], 0u);
    // The same for indices: 32,768 of them at most.
    qvd::render::FlushFrame();
    const uint32_t flushes2 = Queue().FlushCount();
    // 32763 and the rectangle's 6 make 32769, one more than fits. The check that follows shows
    // that the reservation by itself does not flush.
    Queue().Reserve(0, 32763, nullptr, qvd::render::kBatchLines);
    EXPECT_EQ(Queue().FlushCount(), flushes2);
    QVD_DrawRect({0, 0, 4, 4}, 0xFFFFFFFFu);
    EXPECT_EQ(Queue().FlushCount(), flushes2 + 1);
    EXPECT_EQ(Queue().IndexCount(), 6u);
}

TEST_F(RenderFixture, AReservationLargerThanTheStagingAreaThrows)
{
    EXPECT_THROW(Queue().Reserve(RenderQueue::kVertexCapacity + 1, 0, nullptr, 2), InternalException);
    EXPECT_THROW(Queue().Reserve(0, RenderQueue::kIndexCapacity + 1, nullptr, 2), InternalException);
    // Exactly the full capacity is allowed; only more than that throws. It also shows that the two
    // refused reservations leave the queue usable.
    EXPECT_NO_THROW(Queue().Reserve(RenderQueue::kVertexCapacity, RenderQueue::kIndexCapacity, nullptr, 2));
}

TEST_F(RenderFixture, ClearInTheMiddleOfAFrameActsBeforeTheQueuedPrimitives)
{
    // With blending off, reference 0 and every depth accepted, the opaque rectangle replaces
    // whatever lies beneath it.
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    QVD_DrawRect({0, 0, 4, 4}, 0xFFFF0000u);
    QVD_ClearBuffers(QVD_CLEAR_COLOR, 0xFF0000FFu, 0.0f);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);  // at once, not queued
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
    // x = 4 is the first column outside the rectangle, so the clear colour stays there.
    EXPECT_EQ(Pixel(4, 0), 0xFF0000FFu);
}

TEST_F(RenderFixture, ClearBuffersHonoursItsBitsAndDepth)
{
    QVD_ClearBuffers(QVD_CLEAR_DEPTH, 0xFFFFFFFFu, 0.5f);
    // Only the depth bit was given, so the white passed along must not reach the colour.
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(device->DepthAt(3, 3), 32768u);
    QVD_ClearBuffers(0x4, 0xFFFFFFFFu, 0.0f);  // other bits are ignored
    EXPECT_EQ(Pixel(3, 3), 0xFF000000u);
    EXPECT_EQ(device->DepthAt(3, 3), 32768u);
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0x00123456u, 0.0f);
    // The colour was passed with alpha 0x00 and reads back as 0xFF: the screen does not keep the
    // alpha given. The last pixel of the last row shows that the clear covers the whole screen.
    EXPECT_EQ(Pixel(639, 479), 0xFF123456u);
    EXPECT_EQ(device->DepthAt(639, 479), 0u);
}

TEST_F(RenderFixture, SetRenderTargetWithTheCurrentTargetQueuesNothing)
{
    qvd::render::FlushFrame();
    // nullptr means the screen, which is already the target here.
    QVD_SetRenderTarget(nullptr);
    EXPECT_TRUE(Queue().Batches().empty());
    TestTexture t(8, 8);
    QVD_SetRenderTarget(t.handle());
    ASSERT_EQ(Queue().Batches().size(), 1u);
    EXPECT_EQ(Queue().Batches()[0].kind, 4u);
    // The current target and its size change at the call, while the device switches only when the
    // batch is replayed.
    EXPECT_EQ(QVD_CurrentRenderTarget(), t.handle());
    EXPECT_EQ(qvd::render::TargetWidth(), 8);
    QVD_SetRenderTarget(t.handle());
    EXPECT_EQ(Queue().Batches().size(), 1u);
    QVD_SetRenderTarget(nullptr);
    // The switch back adds a batch of its own and does not cancel the earlier one.
    EXPECT_EQ(Queue().Batches().size(), 2u);
    EXPECT_EQ(qvd::render::TargetWidth(), 640);
    EXPECT_EQ(qvd::render::TargetHeight(), 480);
}

TEST_F(RenderFixture, RenderStateIsRecordedAtOnceAndQueued)
{
    qvd::render::FlushFrame();
    QVD_SetRenderState(QVD_RS_DEPTHFUNC, 5);
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_DEPTHFUNC), 5u);
    QVD_SetRenderState(QVD_RS_ALPHABLEND, 7);
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_ALPHABLEND), 1u);  // stored as value != 0
    QVD_SetRenderState(QVD_RS_ALPHAREF, 0x1FF);
    // The stored value stays within a byte. Cutting to the low 8 bits and clamping both give 0xFF
    // here, so this does not tell which is done.
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_ALPHAREF), 0xFFu);
    QVD_SetRenderState(static_cast<QVD_RENDER_STATE>(9), 3);  // queued, not recorded
    EXPECT_EQ(QVD_GetRenderState(static_cast<QVD_RENDER_STATE>(9)), 0u);
    // Four calls give four batches: state changes do not merge with each other.
    EXPECT_EQ(Queue().Batches().size(), 4u);
    EXPECT_EQ(Queue().Batches()[3].first_vertex, 9u);
    // The struct form queues the four states in the order 0 to 3, including the depth function,
    // which already was 5.
    QVD_SetRenderState(QVD_RenderState{0, 3, 5, 0});
    ASSERT_EQ(Queue().Batches().size(), 8u);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Queue().Batches()[4 + k].first_vertex, k);
    }
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_FILTER), 0u);
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_ALPHAREF), 3u);
}

TEST_F(RenderFixture, ReplayDrawsTexturesDoubledAndRectsInTheirColour)
{
    TestTexture t(4, 4, 0xFF336699u);
    t.at(1, 0) = 0x00FFFFFFu;  // fails the alpha test of ref 0
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_GREATEREQUAL, 0});
    Quad(t.handle(), 10, 10);
    QVD_DrawRect({20, 10, 2, 2}, 0xFFABCDEFu);
    // Affects only the rectangle after it. The two draws before it still appear, so states are
    // replayed in their place among the draws.
    QVD_SetRenderState(QVD_RS_DEPTHFUNC, QVD_CMP_NEVER);
    QVD_DrawRect({30, 10, 2, 2}, 0xFFFFFFFFu);
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(10, 10), 0xFF336699u);
    // Column 11 is texel 1 of the quad that starts at x = 10, and the pixel keeps the background.
    EXPECT_EQ(Pixel(11, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(13, 13), 0xFF336699u);
    // The quad covers columns 10 to 13; its right edge at 14 is exclusive.
    EXPECT_EQ(Pixel(14, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(20, 10), 0xFFABCDEFu);
    EXPECT_EQ(Pixel(30, 10), 0xFF000000u);
    EXPECT_TRUE(Queue().Batches().empty());
    EXPECT_EQ(Queue().VertexCount(), 0u);
}

TEST_F(RenderFixture, ScissorCommandLimitsDrawing)
{
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    // The fields are x, y, width and height: columns 2 to 4 and rows 3 to 4, which makes the 6 lit
    // pixels counted below.
    QVD_SetScissor(QVD_ShortRect{2, 3, 3, 2});
    QVD_DrawRect({0, 0, 640, 480}, 0xFFFFFFFFu);
    qvd::render::FlushFrame();
    int lit = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(Pixel(x, y) == 0xFFFFFFFFu, in) << x << "," << y;
            lit += Pixel(x, y) == 0xFFFFFFFFu;
        }
    }
    EXPECT_EQ(lit, 6);
}

TEST_F(RenderFixture, FreeingAQueuedTextureFlushesFirst)
{
    TestTexture a(4, 4, 0xFFFF0000u), b(4, 4);
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    Quad(a.handle(), 0, 0);
    // No queued batch uses b, so the queue stays as it is and nothing is drawn yet.
    qvd::render::FlushIfTextureQueued(b.handle());
    EXPECT_FALSE(Queue().Batches().empty());
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    qvd::render::FlushIfTextureQueued(a.handle());
    EXPECT_TRUE(Queue().Batches().empty());
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(RenderFixture, DrawingIntoATextureTargetDrawsIntoTheTexture)
{
    TestTexture target(16, 8, 0u);
    QVD_SetRenderTarget(target.handle());
    QVD_ResetClipRect();  // the clip follows the target once reset
    QVGR::Rect clip;
    QVD_GetClipRect(clip);
    EXPECT_EQ(clip.w, 16);
    EXPECT_EQ(clip.h, 8);
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_GREATEREQUAL, 0});
    QVD_ClearBuffers(QVD_CLEAR_COLOR, 0x11223344u, 0.0f);
    // The clear reaches the texture with no flush in between, though the switch of target was only
    // queued. The alpha of 0x11 is kept, unlike on the screen.
    EXPECT_EQ(target.at(0, 0), 0x11223344u);
    // 40 x 40 from (2, 2) reaches far past the 16 x 8 target, so this also tests clipping at the
    // target's edges.
    QVD_DrawRect({2, 2, 40, 40}, 0x80FF00FFu);
    qvd::render::FlushFrame();
    EXPECT_EQ(target.at(2, 2), 0x80FF00FFu);
    EXPECT_EQ(target.at(15, 7), 0x80FF00FFu);
    EXPECT_EQ(target.at(1, 1), 0x11223344u);
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
    // Freeing the target texture: later drawing goes to the screen.
    qvd::render::FlushIfTextureQueued(target.handle());
    EXPECT_EQ(QVD_CurrentRenderTarget(), nullptr);
    QVD_ResetClipRect();
    QVD_DrawRect({2, 2, 2, 2}, 0xFF00FF00u);
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
}

TEST_F(RenderFixture, DeviceDefaultsMatchTheFixedStatesAfterReset)
{
    // Blending on, reference 128, greater-or-equal, linear: an alpha of 0x80
    // fails the test, 0x81 passes and blends.
    QVD_DrawRect({0, 0, 1, 1}, 0x80FFFFFFu);
    QVD_DrawRect({1, 0, 1, 1}, 0x81FFFFFFu);
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    // White at alpha 0x81 over black gives 255 * 129 / 255 = 129, or 0x81, in each colour channel.
    EXPECT_EQ(Pixel(1, 0), 0xFF818181u);
}

TEST_F(RenderFixture, FilterStateSelectsLinearSampling)
{
    // Two texels 0 and 200 of red; a 2 x 1 quad sampled half a texel right
    // with linear filtering averages them, with point filtering it does not.
    TestTexture t(2, 1, 0xFF000000u);
    t.at(1, 0) = 0xFFC80000u;
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, QVD_FILTER_LINEAR});
    QVD_DrawQuad4(QVD_ShortRect{0, 0, 2, 1}, t.handle(), 0, 0, 2, 0, 0, 1, 2, 1, 0xFF808080u, 0xFF808080u,
                  0xFF808080u, 0xFF808080u);
    QVD_SetRenderState(QVD_RS_FILTER, QVD_FILTER_POINT);
    QVD_DrawQuad(QVD_ShortRect{0, 0, 2, 1}, t.handle(), 0, 1, 2, 1, 0, 2, 2, 2, 0xFF808080u);
    qvd::render::FlushFrame();
    // Pixel 0 samples u = 0.5: texel 0 exactly; pixel 1 samples u = 1.5: texel 1.
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(1, 0), 0xFFC80000u);
    EXPECT_EQ(Pixel(1, 1), 0xFFC80000u);
    // Shifted by half a texel, linear filtering averages neighbours (wrapping).
    QVD_SetRenderState(QVD_RS_FILTER, QVD_FILTER_LINEAR);
    QVD_DrawQuad(QVD_ShortRect{0, 0, 2, 1}, t.handle(), 10, 0, 12, 0, 10, 1, 12, 1, 0xFF808080u);
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(10, 0), 0xFF000000u);  // at a texel centre linear is the texel
    // The quads above start at whole texels, so the half-texel shift is written straight into the
    // reserved vertices. The linear filter set before the last flush still applies.
    auto r = Queue().Reserve(4, 6, t.handle(), qvd::render::kBatchTextured);
    const float xy[4][2] = {{20, 0}, {22, 0}, {20, 1}, {22, 1}};
    // Across two pixels u runs from 0.5 to 2.5, so the pixel centres sample at 1.0 and 2.0, each
    // exactly between two texels.
    const float uv[4][2] = {{0.5f, 0}, {2.5f, 0}, {0.5f, 1}, {2.5f, 1}};
    for (int k = 0; k < 4; ++k) {
        r.vertices[k] = qvd::render::QueueVertex{xy[k][0], xy[k][1], 0, 0xFF808080u, uv[k][0], uv[k][1]};
    }
    const uint16_t quad[6] = {0, 1, 2, 1, 2, 3};
    for (int k = 0; k < 6; ++k) {
        // The indices must be offset by the reservation's base, since a reservation can extend a
        // batch that already has vertices.
        r.indices[k] = static_cast<uint16_t>(r.base + quad[k]);
    }
    qvd::render::FlushFrame();
    EXPECT_EQ(Pixel(20, 0), 0xFF640000u);  // (0 + 200) / 2
    EXPECT_EQ(Pixel(21, 0), 0xFF640000u);  // (200 + 0) / 2, wrapped
}

TEST_F(RenderFixture, AQueuedRenderTargetCountsAsAQueuedTexture)
{
    TestTexture target(4, 4, 0u);
    qvd::render::FlushFrame();
    QVD_SetRenderTarget(target.handle());
    EXPECT_TRUE(Queue().IsTextureQueued(target.handle()));
    QVD_SetRenderTarget(nullptr);
    // The target is no longer current, but the queued switch to it still names it, so it has to be
    // replayed before the texture can go.
    qvd::render::FlushIfTextureQueued(target.handle());
    EXPECT_TRUE(Queue().Batches().empty());
}

TEST_F(RenderFixture, FreeingATargetLeftBoundByAnEarlierFlushDrawsWhatStillGoesThereFirst)
{
    // A flush leaves the target bound on the device; drawing queued after it
    // and before the switch back to the screen goes into that target, though
    // no queued batch names it.
    TestTexture target(8, 8, 0u);
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    QVD_SetRenderTarget(target.handle());
    QVD_ResetClipRect();
    QVD_DrawRect({0, 0, 2, 2}, 0xFF0000FFu);
    qvd::render::FlushFrame();
    ASSERT_EQ(target.at(1, 1), 0xFF0000FFu);
    // No switch is queued between the flush and this rectangle, so its destination is known only
    // from what the device still has bound.
    QVD_DrawRect({4, 4, 2, 2}, 0xFF00FF00u);
    QVD_SetRenderTarget(nullptr);
    QVD_ResetClipRect();
    QVD_DrawRect({10, 10, 2, 2}, 0xFFFF0000u);
    // True only because of the bound target: the queue holds two rectangles and a switch to the
    // screen, none naming the texture.
    EXPECT_TRUE(Queue().IsTextureQueued(target.handle()));

    qvd::render::FlushIfTextureQueued(target.handle());  // what freeing the texture does first
    EXPECT_TRUE(Queue().Batches().empty());
    EXPECT_EQ(target.at(4, 4), 0xFF00FF00u);
    EXPECT_EQ(target.at(5, 5), 0xFF00FF00u);
    // The rectangle covers columns and rows 4 and 5, so its neighbours at 3 and 6 keep the initial
    // 0.
    EXPECT_EQ(target.at(6, 6), 0u);
    EXPECT_EQ(target.at(3, 3), 0u);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    // The green rectangle must not have gone to the screen instead.
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(Queue().BoundTarget(), nullptr);

    // The texture's memory is gone now (marked here): later frames never touch it.
    std::fill(target.pixels.begin(), target.pixels.end(), 0x5A5A5A5Au);
    QVD_DrawRect({0, 0, 8, 8}, 0xFF123456u);
    qvd::render::FlushFrame();
    // All 8 * 8 = 64 texels still hold the marker, so the new frame went only to the screen.
    EXPECT_EQ(std::count(target.pixels.begin(), target.pixels.end(), 0x5A5A5A5Au), 64);
    EXPECT_EQ(Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(Pixel(7, 7), 0xFF123456u);
}

TEST_F(RenderFixture, FreeingATargetLeftBoundWithNothingQueuedForItOnlyUnbindsIt)
{
    TestTexture target(8, 8, 0u), other(4, 4, 0xFFFFFFFFu);
    QVD_SetRenderTarget(target.handle());
    QVD_DrawRect({0, 0, 1, 1}, 0xFF0000FFu);
    qvd::render::FlushFrame();
    // The flush left the target bound, which is the starting point this test needs.
    ASSERT_EQ(Queue().BoundTarget(), target.handle());
    QVD_SetRenderTarget(nullptr);
    QVD_ResetClipRect();
    Quad(other.handle(), 0, 0);
    const uint32_t flushes = Queue().FlushCount();
    qvd::render::FlushIfTextureQueued(target.handle());
    EXPECT_EQ(Queue().FlushCount(), flushes);  // the queue draws only on the screen
    // One batch for the switch to the screen and one for the quad; resetting the clip rectangle
    // adds none.
    EXPECT_EQ(Queue().Batches().size(), 2u);
    EXPECT_EQ(Queue().BoundTarget(), nullptr);
    EXPECT_EQ(QVD_CurrentRenderTarget(), nullptr);
}

TEST(RenderQueueStandalone, FlushWithoutADeviceOnlyEmptiesTheQueue)
{
    RenderQueue q;
    q.Reset(nullptr);
    // The reserved vertices and indices are never filled in; the flush below only has to drop
    // them.
    q.Reserve(4, 6, nullptr, 2);
    q.Flush();
    EXPECT_TRUE(q.Batches().empty());
    EXPECT_EQ(q.VertexCount(), 0u);
    q.Release();
    // A reservation after Release allocates the staging again.
    const qvd::render::Reservation r = q.Reserve(2, 2, nullptr, 3);
    EXPECT_NE(r.vertices, nullptr);
    // The new staging starts at vertex 0, with nothing carried over from before the release.
    EXPECT_EQ(r.base, 0);
}

}  // namespace
