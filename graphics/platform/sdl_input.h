// The input backend on SDL2: keys, mouse and joysticks read on the library
// thread (from the events the window system pumps, and from SDL's joystick
// state once per pass), kept under the library mutex, and handed to the
// input state by QVD_UpdateInput through the InputSource interface.
#pragma once

#include <SDL.h>

#include "input/input_source.h"

namespace qvd::platform {

// The joystick axis value of an SDL axis reading: -1000..1000.
int32_t JoystickAxisOfSdl(int16_t value);

// Feeds one SDL event to the backend as the window system's pump does
// (takes the library mutex). For tests of the backend alone.
void SdlInputHandleEvent(const SDL_Event& event);

}  // namespace qvd::platform
