// The window system on SDL2. Every call runs on the library thread, the only
// thread of the library that touches SDL video, events or the cursor.
#pragma once

#include <SDL.h>

#include "core/window_system.h"

namespace qvd::platform {

// Called on the library thread for every SDL event the window system pumps,
// before the window system handles it itself (the input backend listens here).
using SdlEventObserver = void (*)(const SDL_Event& event);
void SetSdlEventObserver(SdlEventObserver observer);

// The display format of an SDL pixel format as the library lists modes:
// 16-bit 5-6-5 is R5G6B5, 24 bits or more of colour X8R8G8B8, others none.
QVD_FORMAT FormatOfSdlPixelFormat(uint32_t sdl_format);

}  // namespace qvd::platform
