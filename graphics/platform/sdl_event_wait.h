// The descriptor that becomes readable when the SDL window's events arrive.
#pragma once

#include <SDL.h>

namespace qvd::platform {

// The window's X11 connection, or -1 when its video driver offers none.
int SdlWindowEventFd(SDL_Window* window);

}  // namespace qvd::platform
