// What the library thread waits on for the SDL window's events: the X11
// connection when the window is on X11 (kept apart from the window system,
// since the X11 headers define names such as None and Bool).
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl_event_wait.h"

namespace qvd::platform {

int SdlWindowEventFd(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display != nullptr) {
        return ConnectionNumber(info.info.x11.display);
    }
#else
    (void)window;
#endif
    return -1;
}

}  // namespace qvd::platform
