// A by-hand check that the library opens a real window and shows frames.
// Not a test and not a benchmark: run it on a display, for example
//   Xvfb :77 -screen 0 1024x768x24 &
//   DISPLAY=:77 build/dev/bench/graphics_window_check
//   DISPLAY=:77 xwd -root -silent | convert xwd:- shot.png
// It opens a 640 x 480 window titled "zarn window check", draws a moving
// orange and a still green rectangle on dark blue for about 8 seconds, then
// quits.
#include <cstdio>

#include "Exception.h"
#include "vantrel_qvd.h"

int main()
{
    try {
        QVD_Init();
        QVD_SetWindowTitle("zarn window check");
        const QVD_Screen* s =
            QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
        std::printf("screen %dx%d format %d refresh %d window %p\n", s->width, s->height,
                    s->format, s->refreshRate, QVD_GetWindowHandle());
        std::fflush(stdout);
        QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_GREATEREQUAL, QVD_FILTER_POINT});
        for (int frame = 0; frame < 480; ++frame) {
            QVD_UpdateInput();
            while (QVD_GetEvent() != nullptr) {
            }
            QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF203040u, 0.0f);
            QVD_SetZ(10);
            QVD_DrawRect(QVGR::Rect{40 + frame % 360, 60, 200, 120}, 0xFFFF8000u);
            QVD_DrawRect(QVGR::Rect{300, 300, 100, 100}, 0xFF00C000u);
            QVD_NextFrame();
        }
        QVD_Quit();
        std::printf("done\n");
    } catch (const Exception& e) {
        std::printf("Exception: %s\n", e.message);
        return 1;
    }
    return 0;
}
