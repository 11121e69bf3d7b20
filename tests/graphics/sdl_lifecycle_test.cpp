// The whole lifecycle on the SDL window system under SDL's dummy video
// driver: Init, a 640 x 480 window, frames read back through the capture,
// an injected device loss, restore, Quit, and Init again.
#include <cstdlib>
#include <vector>

#include "core/library.h"
#include "frame_fixture.h"
#include "raster/raster_device.h"

namespace {

// Runs the lifecycle on the real SDL code, with SDL's dummy driver in place of a display.
// DrawFrame paints the device's buffer, and ExpectShown presents it, waits until the library
// thread has shown that frame and compares the copy. A frame must be drawn before it is expected,
// and both helpers count on a 640 x 480 mode.
class SdlLifecycleTest : public frame_test::LibraryTest {
protected:
    void SetUp() override
    {
        frame_test::LibraryTest::SetUp();
        // The last argument of 0 keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Comes after the base SetUp, so that nothing set there replaces this choice.
        qvd::core::SetWindowSystemFactory(nullptr);  // the SDL window system
    }
};

void DrawFrame(uint32_t colour)
{
    qvd::raster::Device* device = qvd::core::CurrentDevice();
    ASSERT_NE(device, nullptr);
    device->Clear(true, false, colour, 0.0f);
    // One pixel in the far corner differs from the rest, so a frame that is cut short or read with
    // a wrong row length is noticed.
    device->Colour()[device->ColourPitch() * 479 + 639] = 0xFF00FF00u;
}

void ExpectShown(uint32_t colour)
{
    QVD_NextFrame();
    // Read right after presenting, the count is the serial of the frame just posted; the copy must
    // carry the same serial, not an older one.
    const uint64_t serial = qvd::core::PostedFrameCount();
    ASSERT_TRUE(qvd::core::WaitForShownFrame(serial, 10000));
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_EQ(qvd::core::CopyLastShownFrame(pixels, w, h), serial);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(pixels[0], colour);
    EXPECT_EQ(pixels[240 * 640 + 320], colour);
    EXPECT_EQ(pixels[479 * 640 + 639], 0xFF00FF00u);
}

TEST_F(SdlLifecycleTest, InitWindowFramesDeviceLossRestoreQuitAndAgain)
{
    for (int round = 0; round < 2; ++round) {
        QVD_Init();
        QVD_SetWindowTitle("zarn");
        const QVD_Screen* s = QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 640);
        EXPECT_EQ(s->height, 480);
        EXPECT_NE(s->format, QVD_FORMAT_NONE);
        EXPECT_NE(QVD_GetWindowHandle(), nullptr);

        for (uint32_t i = 0; i < 3; ++i) {
            DrawFrame(0xFF102030u + i);
            ExpectShown(0xFF102030u + i);
        }

        qvd::core::SimulateDeviceNotReset();
        qvd::core::SyncWithLibraryThread();
        QVD_UpdateInput();
        QVD_Event* e = QVD_GetEvent();
        // Other events may be queued ahead of the loss, so they are skipped until it or the end of
        // the queue is reached.
        while (e != nullptr && e->type != QVD_EVENT_DEVICELOST) {
            e = QVD_GetEvent();
        }
        ASSERT_NE(e, nullptr) << "no device-lost event";
        QVD_RestoreGraphicsDevice();
        DrawFrame(0xFF405060u);
        ExpectShown(0xFF405060u);

        QVD_Quit();
        EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
        EXPECT_EQ(qvd::core::CurrentDevice(), nullptr);
    }
}

TEST_F(SdlLifecycleTest, ChangeVideoModeReopensTheWindow)
{
    QVD_Init();
    QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0);
    const QVD_Screen* s = QVD_ChangeVideoMode(QVD_VideoMode(320, 240, QVD_FORMAT_R5G6B5, 0), 0);
    EXPECT_EQ(s->width, 320);
    EXPECT_EQ(qvd::core::CurrentDevice()->Width(), 320);
    EXPECT_NE(QVD_GetWindowHandle(), nullptr);
    EXPECT_NO_THROW(QVD_NextFrame());
}

}  // namespace
