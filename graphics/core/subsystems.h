// Hooks by which the library's parts take part in its lifecycle.
//
// Each part of the library defines one SubsystemHooks record and a function
// that returns it (declared below). QVD_Init registers the library's parts in
// one fixed order (surfaces, fonts, input, SDL input), so the order never
// depends on how the objects were linked, then the records added with
// AddSubsystem (tests), in the order they were added. Every hook is optional.
// Hooks run in registration order, on the caller's thread unless noted.
#pragma once

#include <vector>

namespace qvd::core {

struct SubsystemHooks {
    const char* name = nullptr;
    // QVD_Init: pools, converters, FreeType, ...
    void (*init)() = nullptr;
    // QVD_Quit, after the library thread has ended.
    void (*quit)() = nullptr;
    // QVD_SetVideoMode, after the device and the window exist: input set-up.
    void (*input_setup)() = nullptr;
    // QVD_UpdateInput after the device-lost check, under the library mutex:
    // swap the key arrays, keyboard, joysticks, mouse.
    void (*input_update)() = nullptr;
    // Command 2 on the library thread (the caller is blocked): release input devices.
    void (*input_release)() = nullptr;
    // On the library thread: after the window has opened (command 3), once
    // per pass of its loop after the window's events were pumped (under the
    // library mutex), and before the window closes (command 2). The place
    // for window-system work such as reading joysticks.
    void (*window_opened)() = nullptr;
    void (*window_pass)() = nullptr;
    void (*window_closing)() = nullptr;
};

// The library's parts, each defined beside the code it starts.
const SubsystemHooks& SurfaceSubsystem();   // graphics/surface/device_image.cpp
const SubsystemHooks& FontSubsystem();      // graphics/font/font.cpp
const SubsystemHooks& InputSubsystem();     // graphics/input/input_exports.cpp
const SubsystemHooks& SdlInputSubsystem();  // graphics/platform/sdl_input.cpp

inline constexpr int kMaxSubsystems = 16;

// QVD_Init: the table becomes the library's parts in their fixed order, then
// the added records. Throws InternalException when they do not all fit.
void RegisterLibrarySubsystems();

// Adds a record that runs after the library's parts from the next QVD_Init
// on, until removed (removing takes effect at once). A record added twice is
// kept once. Throws InternalException for a null record or when the library's
// parts and the added records would not fit in kMaxSubsystems.
// Both are called while the library thread is not running.
void AddSubsystem(const SubsystemHooks* hooks);
void RemoveSubsystem(const SubsystemHooks* hooks);

// The names of the registered records, in the order their hooks run.
std::vector<const char*> RegisteredSubsystemNames();

void RunInitHooks();
void RunQuitHooks();
void RunInputSetupHooks();
// True when some part updates input.
bool RunInputUpdateHooks();
void RunInputReleaseHooks();
void RunWindowOpenedHooks();
void RunWindowPassHooks();
void RunWindowClosingHooks();

}  // namespace qvd::core
