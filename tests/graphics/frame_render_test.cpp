// The frame together with the render queue: the mode set-up and a device
// restore reset the drawing state, and QVD_NextFrame draws what was queued
// before it presents.
#include <vector>

#include "core/library.h"
#include "render/render_system.h"
#include "frame_fixture.h"

namespace {

class FrameRenderTest : public frame_test::LibraryTest {};

std::vector<uint32_t> ShowAndRead()
{
    QVD_NextFrame();
    const uint64_t serial = qvd::core::PostedFrameCount();
    EXPECT_TRUE(qvd::core::WaitForShownFrame(serial, 10000));
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    qvd::core::CopyLastShownFrame(pixels, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    return pixels;
}

TEST_F(FrameRenderTest, ModeSetUpAndRestoreResetTheDrawingState)
{
    QVD_Init();
    OpenWindowed();
    QVD_RenderState rs{};
    QVD_GetRenderState(&rs);
    EXPECT_EQ(rs.alphaBlend, 1);
    EXPECT_EQ(rs.alphaRef, 128);
    EXPECT_EQ(rs.depthFunc, 7);
    EXPECT_EQ(rs.filter, 1);
    EXPECT_EQ(QVD_GetZ(), 0);

    QVD_SetZ(77);
    QVD_SetRenderState(QVD_RS_ALPHAREF, 5);
    qvd::core::SimulateDeviceNotReset();
    qvd::core::SyncWithLibraryThread();
    QVD_UpdateInput();
    while (QVD_Event* e = QVD_GetEvent()) {
        if (e->type == QVD_EVENT_DEVICELOST) {
            QVD_RestoreGraphicsDevice();
        }
    }
    EXPECT_EQ(QVD_GetZ(), 0);
    EXPECT_EQ(QVD_GetRenderState(QVD_RS_ALPHAREF), 128u);
}

// QVD_Init forgets the render target and its size: a clip rectangle set
// before the next video mode is not cut to the old screen.
TEST_F(FrameRenderTest, InitClearsTheRenderTargetAndItsSize)
{
    QVD_Init();
    OpenWindowed();
    QVD_SetClipRect(QVGR::Rect{600, 0, 100, 100});
    QVGR::Rect clip{};
    QVD_GetClipRect(clip);
    EXPECT_EQ(clip.w, 40);  // cut to the 640-pixel screen
    QVD_Quit();

    QVD_Init();
    EXPECT_EQ(QVD_CurrentRenderTarget(), nullptr);
    QVD_SetClipRect(QVGR::Rect{600, 0, 100, 100});
    QVD_GetClipRect(clip);
    EXPECT_EQ(clip.x, 600);
    EXPECT_EQ(clip.w, 100);
    EXPECT_EQ(clip.h, 100);
    OpenWindowed();
    QVD_GetClipRect(clip);
    EXPECT_EQ(clip.x, 0);
    EXPECT_EQ(clip.w, 640);
    EXPECT_EQ(clip.h, 480);
}

TEST_F(FrameRenderTest, NextFrameDrawsTheQueueThenPresents)
{
    QVD_Init();
    OpenWindowed();
    QVD_SetRenderState(QVD_RenderState{0, 0, 7, 0});
    QVD_ClearBuffers(3, 0xFF000040u, 0.0f);
    QVD_SetZ(100);
    QVD_DrawRect(QVGR::Rect{10, 20, 30, 40}, 0xFFFF0000u);
    std::vector<uint32_t> frame = ShowAndRead();
    ASSERT_EQ(frame.size(), 640u * 480u);
    EXPECT_EQ(frame[20 * 640 + 10], 0xFFFF0000u);   // inside
    EXPECT_EQ(frame[59 * 640 + 39], 0xFFFF0000u);   // last pixel inside
    EXPECT_EQ(frame[60 * 640 + 40], 0xFF000040u);   // outside
    EXPECT_EQ(frame[0], 0xFF000040u);
    // The queue is empty after the frame: the next frame shows the same
    // picture (the colour buffer persists) without drawing again.
    frame = ShowAndRead();
    EXPECT_EQ(frame[20 * 640 + 10], 0xFFFF0000u);
}

TEST_F(FrameRenderTest, FreeingATextureTheDeviceStillDrawsIntoDrawsThatFirst)
{
    QVD_Init();
    OpenWindowed();
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_ALWAYS, 0});
    QVD_Texture* target = QVD_CreateTexture(16, 16, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_RENDERTARGET);
    QVD_SetRenderTarget(target);
    QVD_ResetClipRect();
    QVD_DrawRect(QVGR::Rect{0, 0, 4, 4}, 0xFF00FF00u);
    ShowAndRead();  // the device keeps the texture bound as its target
    QVD_DrawRect(QVGR::Rect{4, 4, 4, 4}, 0xFF0000FFu);  // still goes into the texture
    QVD_SetRenderTarget(nullptr);
    QVD_ResetClipRect();
    QVD_DrawRect(QVGR::Rect{100, 100, 2, 2}, 0xFFFF0000u);
    QVD_FreeTexture(target);
    EXPECT_TRUE(qvd::render::Queue().Batches().empty());
    // The next frame draws on the screen only (the sanitizer build saw it
    // write into the freed texture before).
    QVD_DrawRect(QVGR::Rect{200, 200, 2, 2}, 0xFFFFFF00u);
    const std::vector<uint32_t> frame = ShowAndRead();
    EXPECT_EQ(frame[100 * 640 + 100], 0xFFFF0000u);
    EXPECT_EQ(frame[201 * 640 + 201], 0xFFFFFF00u);
    EXPECT_EQ(frame[4 * 640 + 4], 0xFF000000u);
    EXPECT_EQ(frame[0], 0xFF000000u);
}

}  // namespace

namespace {

// Drawing before a video mode is set fails clearly or does nothing; it never
// crashes, and the first frame after the mode is set is clean.
TEST_F(FrameRenderTest, DrawingBeforeTheVideoModeIsHarmless)
{
    QVD_Init();
    auto attempt = [](auto&& call) {
        try {
            call();
        } catch (const Exception&) {
        }
    };
    attempt([] { QVD_DrawRect(QVGR::Rect{0, 0, 10, 10}, 0xFFFFFFFFu); });
    attempt([] { QVD_DrawBox(QVGR::Rect{0, 0, 10, 10}, 0xFFFFFFFFu); });
    attempt([] { QVD_ClearBuffers(3, 0xFFFFFFFFu, 0.0f); });
    attempt([] { QVD_SetRenderState(QVD_RenderState{0, 0, 5, 0}); });
    EXPECT_QVD_THROW(QVD_NextFrame(), kExceptionGeneral, "QVD: no video mode set");
    OpenWindowed();
    const std::vector<uint32_t> frame = ShowAndRead();
    EXPECT_EQ(frame[5 * 640 + 5], 0xFF000000u);  // nothing drawn before the mode shows up
}

}  // namespace
