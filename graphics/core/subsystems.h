// Hooks by which the library's parts take part in its lifecycle.
//
// A part registers one SubsystemHooks record (usually from a static object in
// its own file: `static const bool registered = RegisterSubsystem(&hooks);`).
// Every hook is optional. Hooks run in registration order, on the caller's
// thread unless noted.
#pragma once

namespace qvd::core {

struct SubsystemHooks {
    const char* name = nullptr;
    // QVD_Init: pools, converters, FreeType, ...
    void (*init)() = nullptr;
    // QVD_Quit, after the library thread has ended.
    void (*quit)() = nullptr;
    // QVD_SetVideoMode, once the device and the window exist: input set-up.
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

// Returns true; a record registered twice is kept once. At most 16 records.
bool RegisterSubsystem(const SubsystemHooks* hooks);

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
