// The key codes of the library (PC set-1 scan codes, extended keys + 0x80)
// and SDL's scancodes (USB usages), both ways. Both are positions on the
// keyboard, not characters.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace qvd::platform {

// The key code of an SDL scancode; 0 for scancodes without one.
uint8_t KeyCodeOfSdlScancode(SDL_Scancode scancode);
// The SDL scancode of a key code; SDL_SCANCODE_UNKNOWN when it has none.
SDL_Scancode SdlScancodeOfKeyCode(uint8_t code);

}  // namespace qvd::platform
