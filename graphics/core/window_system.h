// The window system under the library thread: display modes, the window,
// its events, the cursor and the on-screen present. Every call is made on
// the library thread. The SDL implementation lives in graphics/platform/;
// a headless one serves tests. No SDL type appears here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vantrel_qvd.h"

namespace qvd::core {

// A display mode as the library lists it: format is QVD_FORMAT_R5G6B5 or
// QVD_FORMAT_X8R8G8B8 for the modes the list keeps, QVD_FORMAT_NONE for a
// display format the library cannot use; device_format is the system's own
// number of the display format (reported with "Unsupported video mode").
struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refresh_rate = 0;
    QVD_FORMAT format = QVD_FORMAT_NONE;
    uint32_t device_format = 0;
};

struct WindowParams {
    bool fullscreen = false;
    int32_t width = 0;   // client area
    int32_t height = 0;
    int32_t x = 0;       // windowed: top-left position on the desktop
    int32_t y = 0;
    DisplayMode mode;    // full screen: the display mode to switch to
    const char* title = "";
};

struct WindowEvent {
    enum Kind : uint8_t {
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        CloseRequested,  // the window's close button, Alt+F4, a quit request
        MouseButtons,    // buttons: the held buttons (1 left, 2 middle, 4 right)
        MouseWheel,      // wheel: signed delta in wheel units (120 a notch)
    };
    Kind kind;
    uint32_t buttons = 0;
    int32_t wheel = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Prepares the video system. Throws Exception on failure.
    virtual void Start() = 0;
    // Ends the video system; the window is closed first.
    virtual void Stop() = 0;

    // Display modes of the default display: the 16-bit ones, then the 32-bit ones.
    virtual std::vector<DisplayMode> DisplayModes() = 0;
    // The desktop's current mode.
    virtual DisplayMode DesktopMode() = 0;

    // Opens the window (throws Exception on failure) and closes it.
    virtual void OpenWindow(const WindowParams& params) = 0;
    virtual void CloseWindow() = 0;
    virtual bool HasWindow() const = 0;
    // The window as an opaque handle, null without one.
    virtual void* Handle() const = 0;

    // Collects the waiting events.
    virtual void Pump(std::vector<WindowEvent>& events) = 0;
    // Before the library thread sleeps between passes: fd is a descriptor
    // that becomes readable when new events arrive (-1: none), timeout_ms the
    // longest sleep before the next pass (-1: until a command or a frame).
    // Returns false when events already wait (the thread does not sleep).
    // The default suits a system whose events come only with a pass.
    virtual bool PrepareWait(int& fd, int& timeout_ms)
    {
        fd = -1;
        timeout_ms = -1;
        return true;
    }
    // Shows a frame (0xAARRGGBB pixels, pitch in pixels) scaled to the
    // window with its aspect kept.
    virtual void Present(const uint32_t* pixels, int width, int height, int pitch) = 0;

    virtual void ShowCursor(bool show) = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    // Keeps the pointer inside the client area while a button is held.
    virtual void ConfineMouse(bool confine) = 0;
    // The pointer in client coordinates (it may lie outside the window).
    // False when the system cannot tell.
    virtual bool PointerPosition(int32_t& x, int32_t& y) = 0;
};

using WindowSystemFactory = std::unique_ptr<WindowSystem> (*)();

// The SDL window system (graphics/platform/).
std::unique_ptr<WindowSystem> CreateSdlWindowSystem();

// Replaces the window system that QVD_SetVideoMode creates (null restores
// the SDL one). Takes effect at the next start of the library thread.
void SetWindowSystemFactory(WindowSystemFactory factory);

}  // namespace qvd::core
