// The library's frame: its state, the work of the library thread's commands,
// and the lifecycle exports (QVD_Init ... QVD_Quit), presenting
// (QVD_NextFrame) and the device-lost part of QVD_UpdateInput.
#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Exception.h"
#include "MemoryRoutines.h"
#include "String.h"
#include "core/clock.h"
#include "core/event_ring.h"
#include "core/frame_mailbox.h"
#include "core/library.h"
#include "core/library_thread.h"
#include "core/render_bridge.h"
#include "core/subsystems.h"
#include "core/support.h"
#include "core/test_hooks.h"
#include "core/vblank.h"
#include "core/video_modes.h"
#include "core/window_system.h"
#include "raster/raster_device.h"
#include "vantrel_qvd.h"

namespace qvd::core {

namespace {

std::unique_ptr<raster::Device> CreateRealDevice(int width, int height, int depth_bits)
{
    return std::make_unique<raster::Device>(width, height, depth_bits);
}

// Everything the frame keeps, process-wide.
struct LibraryState {
    bool initialised = false;
    // The title last set: compared to skip repeated calls and given to each new window. Changes to
    // an open window travel through pending_title instead.
    String title;
    QVD_Screen screen{};
    bool texture_formats[QVD_FORMAT_COUNT] = {};
    bool surface_formats[QVD_FORMAT_COUNT] = {};

    Mutex mutex;
    LibraryThread thread;

    // Owned by the library thread while it runs commands; the caller's thread
    // uses the device between commands only.
    std::unique_ptr<WindowSystem> window_system;
    std::unique_ptr<raster::Device> device;
    // Read when the window system starts and kept, because CreateDevice searches the list again
    // when the device is restored.
    std::vector<DisplayMode> modes;

    // Under the library mutex.
    DeviceLostState device_lost = kDeviceOk;
    // What the window was last told. LibraryPass calls ShowCursor only when the wanted state
    // differs from this.
    bool cursor_shown = true;
    WindowMouse window_mouse;
    int32_t input_mouse_x = 0;
    int32_t input_mouse_y = 0;
    bool title_pending = false;
    std::string pending_title;

    // Written by the library thread only.
    std::atomic<bool> active{false};
    std::vector<WindowEvent> events;
    // Swapped with the mailbox's pending frame, so the library thread can read its pixels without
    // holding a lock while the caller posts the next one.
    Frame shown_frame;

    std::atomic<bool> minimised{false};
    std::atomic<bool> window_open{false};
    std::atomic<void*> window_handle{nullptr};
    // Makes LibraryPass treat the device as lost; it stays set until CreateDevice succeeds.
    std::atomic<bool> simulate_not_reset{false};

    FrameMailbox mailbox;
    FrameCapture capture;
    VBlankPacer pacer;
};

LibraryState& State()
{
    // Never destroyed: the library thread and static objects of other files
    // may still look at it while the process ends.
    static LibraryState* state = new LibraryState;
    return *state;
}

MemoryRoutines g_memory_routines;
// Null in either factory pointer selects the built-in one. They are read when a window is opened
// or a device created, so a change has no effect on those already in use.
WindowSystemFactory g_window_system_factory = nullptr;
DeviceFactory g_device_factory = nullptr;

[[noreturn]] void ThrowNoVideoMode() { throw Exception("QVD: no video mode set"); }

// ---- Work of the library thread --------------------------------------------

void ShowFrameNow(const uint32_t* pixels, int width, int height, int pitch)
{
    LibraryState& s = State();
    if (s.window_system != nullptr && s.window_system->HasWindow()) {
        s.window_system->Present(pixels, width, height, pitch);
    }
}

void ReleaseDevice()
{
    LibraryState& s = State();
    if (s.device != nullptr) {
        // The renderer is told first, while the device still exists.
        RenderDeviceReleasing();
        s.device.reset();
    }
}

// Creates the device for the screen record: finds the mode, creates the
// device (three attempts, the format stepped after each failure), then takes
// the display's format and refresh rate. Returns the mode in use.
DisplayMode CreateDevice()
{
    LibraryState& s = State();
    QVD_Screen& screen = s.screen;
    const bool fullscreen = (screen.flags & QVD_SCREEN_FULLSCREEN) != 0;
    DisplayMode mode;
    if (fullscreen) {
        mode = FindVideoMode(s.modes, screen);
    } else {
        CheckWindowedMode(screen);
    }
    const int depth_bits = (screen.flags & QVD_SCREEN_DEPTH24) != 0 ? 24 : 16;
    DeviceFactory factory = g_device_factory != nullptr ? g_device_factory : CreateRealDevice;
    // Attempts 0 and 1 step the format and try again after a failure; attempt 2 throws. A factory
    // that returns null counts as failed, just like one that throws.
    for (int attempt = 0;; ++attempt) {
        try {
            s.device = factory(screen.width, screen.height, depth_bits);
            if (s.device != nullptr) {
                break;
            }
        } catch (...) {
        }
        if (attempt == 2) {
            throw Exception("d3d->createDevice()");
        }
        screen.format = StepFormat(screen.format);
    }
    const DisplayMode display = fullscreen ? mode : s.window_system->DesktopMode();
    if (display.format == QVD_FORMAT_NONE) {
        // Dropped so that no device is left behind by the failure. The renderer needs no notice,
        // as it is told of a device only after the whole command has succeeded.
        s.device.reset();
        throw Exception("Unsupported video mode", display.device_format);
    }
    // The display's own values replace the requested ones, including any format that the failed
    // attempts stepped to. The caller sees them through the screen record.
    screen.format = display.format;
    screen.refreshRate = display.refresh_rate;
    // Reached only on success.
    s.simulate_not_reset.store(false);
    return mode;
}

void CloseWindowSystem()
{
    LibraryState& s = State();
    // Also runs after an opening that failed part-way, when there may be no window system yet. The
    // flag and the handle are reset in either case.
    if (s.window_system != nullptr) {
        s.window_system->CloseWindow();
        s.window_system->Stop();
        s.window_system.reset();
    }
    s.window_open.store(false);
    s.window_handle.store(nullptr);
}

void OpenWindowAndCreateDevice()
{
    // The window system comes first, because CreateDevice needs its mode list and, in windowed
    // mode, its desktop format. Any exception undoes what was done so far and travels through
    // LibraryThread::Call to the caller's thread.
    LibraryState& s = State();
    try {
        WindowSystemFactory factory =
            g_window_system_factory != nullptr ? g_window_system_factory : CreateSdlWindowSystem;
        s.window_system = factory();
        s.window_system->Start();
        s.modes = s.window_system->DisplayModes();

        QVD_Screen& screen = s.screen;
        WindowParams params;
        params.fullscreen = (screen.flags & QVD_SCREEN_FULLSCREEN) != 0;
        if (params.fullscreen) {
            params.mode = FindVideoMode(s.modes, screen);
        } else {
            CheckWindowedMode(screen);
            const DisplayMode desktop = s.window_system->DesktopMode();
            params.x = CentredWindowPosition(desktop.width, screen.width);
            params.y = CentredWindowPosition(desktop.height, screen.height);
        }
        params.width = screen.width;
        params.height = screen.height;
        params.title = s.title.Text();
        s.window_system->OpenWindow(params);
        s.window_open.store(true);
        s.window_handle.store(s.window_system->Handle());
        s.active = false;
        s.minimised.store(false);

        CreateDevice();
        RunWindowOpenedHooks();
        // The device starts cleared to opaque black: show that once.
        ShowFrameNow(s.device->Colour(), s.device->Width(), s.device->Height(),
                     s.device->ColourPitch());
    } catch (...) {
        // A plain reset is enough here: RenderDeviceCreated runs on the caller's thread only after
        // this command has returned without an exception.
        s.device.reset();
        CloseWindowSystem();
        throw;
    }
}

void ShutDown()
{
    LibraryState& s = State();
    s.device_lost = kDeviceOk;
    // Takes things down from the users to the owner: input first, then the closing hooks while the
    // window still exists, then the device and last the window system.
    RunInputReleaseHooks();
    // A shutdown may follow a failed opening, so there may be no window for the hooks.
    if (s.window_open.load()) {
        RunWindowClosingHooks();
    }
    ReleaseDevice();
    CloseWindowSystem();
    // A frame still waiting belongs to the old mode and must not appear in the next window.
    s.mailbox.Clear();
}

void ExecuteCommand(uint8_t command)
{
    LibraryState& s = State();
    // Held for the whole command. The caller must therefore not hold the library mutex while it is
    // blocked in Call, or both threads would wait for each other for good.
    MutexLock lock(s.mutex);
    switch (command) {
    case kCommandRestoreDevice:
        s.device_lost = kDeviceOk;
        // The old device goes before the new one is created, so the two do not exist side by side.
        // If creation then fails, there is no device at all.
        ReleaseDevice();
        CreateDevice();
        break;
    case kCommandShutDown:
        ShutDown();
        break;
    case kCommandOpen:
        OpenWindowAndCreateDevice();
        break;
    default:
        break;
    }
}

// One pass of the library thread's loop besides the command: the device-lost
// check, window events, the newest frame, the cursor and the title.
void LibraryPass()
{
    LibraryState& s = State();
    if (s.device != nullptr && s.simulate_not_reset.load()) {
        MutexLock lock(s.mutex);
        // Only the normal state moves on to detected. A loss already reported stays reported until
        // a restore or a new mode resets it, so it is not announced again.
        if (s.device_lost == kDeviceOk) {
            s.device_lost = kDeviceLostDetected;
        }
    }
    WindowSystem* ws = s.window_system.get();
    if (ws == nullptr || !ws->HasWindow()) {
        return;
    }

    s.events.clear();
    // Pumped without the library mutex; the cases below lock it only where they change shared
    // state.
    ws->Pump(s.events);
    bool fullscreen = false;
    {
        MutexLock lock(s.mutex);
        fullscreen = (s.screen.flags & QVD_SCREEN_FULLSCREEN) != 0;
    }
    for (const WindowEvent& e : s.events) {
        switch (e.kind) {
        case WindowEvent::FocusLost:
            // Only a real change of focus acts, so a repeated event does not minimise the window
            // twice. Losing focus minimises a fullscreen window, and gaining it restores a
            // windowed one. The minimised flag follows the window's own events, not these calls.
            if (s.active) {
                s.active = false;
                if (fullscreen) {
                    ws->Minimize();
                }
            }
            break;
        case WindowEvent::FocusGained:
            if (!s.active) {
                s.active = true;
                if (!fullscreen) {
                    ws->Restore();
                }
            }
            break;
        case WindowEvent::Minimized:
            s.minimised.store(true);
            break;
        case WindowEvent::Restored:
            s.minimised.store(false);
            break;
        case WindowEvent::CloseRequested:
            // Closing the window does nothing: the game ends it.
            break;
        case WindowEvent::MouseButtons: {
            MutexLock lock(s.mutex);
            // The event's button mask replaces the old one, whereas wheel movement below adds up:
            // two events of 120 make 240.
            s.window_mouse.buttons = e.buttons;
            ws->ConfineMouse(e.buttons != 0);
            break;
        }
        case WindowEvent::MouseWheel: {
            MutexLock lock(s.mutex);
            s.window_mouse.wheel += e.wheel;
            break;
        }
        }
    }
    int32_t px = 0;
    int32_t py = 0;
    {
        MutexLock lock(s.mutex);
        // When the position cannot be read, the previous one stays. The hooks run afterwards under
        // the same lock, so they see this pass's position and buttons.
        if (ws->PointerPosition(px, py)) {
            s.window_mouse.x = px;
            s.window_mouse.y = py;
        }
        RunWindowPassHooks();
    }

    // Showing the frame happens outside the library mutex, so a slow display does not hold up a
    // caller who posts the next frame or updates input.
    if (s.mailbox.Take(s.shown_frame)) {
        ws->Present(s.shown_frame.pixels.data(), s.shown_frame.width, s.shown_frame.height,
                    s.shown_frame.width);
        // Stored after Present, so a test that waits for this serial wakes only once the frame has
        // been handed to the window.
        s.capture.Store(s.shown_frame);
    }

    bool show = false;
    bool change_cursor = false;
    std::string title;
    bool change_title = false;
    {
        MutexLock lock(s.mutex);
        const int32_t x = s.input_mouse_x;
        const int32_t y = s.input_mouse_y;
        // On a screen 640 wide, x = 639 hides the window's cursor and x = 640 shows it.
        show = x < 0 || y < 0 || x >= s.screen.width || y >= s.screen.height;
        if (show != s.cursor_shown) {
            s.cursor_shown = show;
            change_cursor = true;
        }
        if (s.title_pending) {
            s.title_pending = false;
            // The swap takes the text under the lock and leaves the pending string empty. The
            // window calls follow after the lock is released, working on local copies only.
            title.swap(s.pending_title);
            change_title = true;
        }
    }
    if (change_cursor) {
        ws->ShowCursor(show);
    }
    if (change_title) {
        ws->SetTitle(title.c_str());
    }
}

// Before the library thread sleeps: what to wait on besides commands and
// frames. Without a window nothing else can arrive.
bool PrepareLibraryWait(int& fd, int& timeout_ms)
{
    WindowSystem* ws = State().window_system.get();
    if (ws == nullptr || !ws->HasWindow()) {
        fd = -1;
        timeout_ms = -1;
        return true;
    }
    return ws->PrepareWait(fd, timeout_ms);
}

// ---- Caller's side -------------------------------------------------------

void FillFormatTables()
{
    LibraryState& s = State();
    // The availability queries read only these tables, so they answer false for every format until
    // a mode has first been opened.
    for (int f = 0; f < QVD_FORMAT_COUNT; ++f) {
        s.texture_formats[f] = IsTextureFormatSupported(f);
        s.surface_formats[f] = IsSurfaceFormatSupported(f);
    }
}

const QVD_Screen* OpenVideoMode(const QVD_VideoMode& mode, uint32_t flags)
{
    LibraryState& s = State();
    {
        // The library thread reads the screen record (under the mutex) while it runs.
        MutexLock lock(s.mutex);
        s.screen.Set(mode, flags);
    }
    // The thread outlives a mode change, since kCommandShutDown closes the window and device but
    // leaves the loop running. Only QVD_Quit ends it.
    if (!s.thread.Running()) {
        // Started anew after QVD_Quit, so that QVD_Init works again.
        s.mutex.Create();
        {
            MutexLock lock(s.mutex);
            s.cursor_shown = true;
            s.device_lost = kDeviceOk;
        }
        s.thread.Start(ExecuteCommand, LibraryPass, PrepareLibraryWait);
    }
    // Blocks until the window and device exist or the command's exception is rethrown here. After
    // it the caller's thread may use the device.
    s.thread.Call(kCommandOpen);
    if (s.device == nullptr) {
        throw InternalException("QVD: the library thread did not create the device");
    }

    FillFormatTables();
    RenderDeviceCreated(*s.device);
    // Pacing starts afresh from now, so the time spent opening the window is not counted.
    s.pacer.Reset(CurrentClock().NowNanoseconds());
    {
        MutexLock lock(s.mutex);
        Events().ResetForVideoMode();
        // Position (0, 0) lies inside the screen, so the window's cursor is hidden until an input
        // update reads a position outside.
        s.input_mouse_x = 0;
        s.input_mouse_y = 0;
        s.window_mouse = WindowMouse{};
    }
    RunInputSetupHooks();
    return &s.screen;
}

}  // namespace

// ---- Internal interface -----------------------------------------------------

raster::Device* CurrentDevice() { return State().device.get(); }

raster::Device& RequireDevice()
{
    raster::Device* device = State().device.get();
    if (device == nullptr) {
        ThrowNoVideoMode();
    }
    return *device;
}

bool IsInitialised() { return State().initialised; }
const MemoryRoutines& LibraryMemoryRoutines() { return g_memory_routines; }
const QVD_Screen& Screen() { return State().screen; }
Mutex& LibraryMutex() { return State().mutex; }
DeviceLostState GetDeviceLostState() { return State().device_lost; }
void SetDeviceLostState(DeviceLostState state) { State().device_lost = state; }
WindowMouse& WindowMouseState() { return State().window_mouse; }

// Takes no lock itself. The caller must hold the library mutex, because LibraryPass reads both
// coordinates as a pair.
void SetInputMousePosition(int32_t x, int32_t y)
{
    State().input_mouse_x = x;
    State().input_mouse_y = y;
}

void SetWindowSystemFactory(WindowSystemFactory factory) { g_window_system_factory = factory; }
void SetDeviceFactoryForTesting(DeviceFactory factory) { g_device_factory = factory; }
void SimulateDeviceNotReset()
{
    // Set before the wake, so the pass it causes already sees the flag.
    State().simulate_not_reset.store(true);
    State().thread.Wake();
}

void SyncWithLibraryThread()
{
    LibraryState& s = State();
    if (s.thread.Running()) {
        s.thread.Call(kCommandSync);
    }
}

void EnableFrameCapture(bool on) { State().capture.SetEnabled(on); }
uint64_t PostedFrameCount() { return State().mailbox.PostedCount(); }
bool WaitForShownFrame(uint64_t serial, int timeout_ms)
{
    return State().capture.WaitFor(serial, timeout_ms);
}
uint64_t CopyLastShownFrame(std::vector<uint32_t>& pixels, int& width, int& height)
{
    return State().capture.Copy(pixels, width, height);
}

WindowStateForTesting GetWindowStateForTesting()
{
    LibraryState& s = State();
    WindowStateForTesting out{};
    out.thread_running = s.thread.Running();
    out.window_open = s.window_open.load();
    out.minimised = s.minimised.load();
    // Waits for one whole pass, so that focus, cursor and device-lost state read below reflect
    // events that were already waiting.
    SyncWithLibraryThread();
    out.active = s.active;
    if (s.mutex.IsCreated()) {
        MutexLock lock(s.mutex);
        out.cursor_shown = s.cursor_shown;
        out.device_lost_state = s.device_lost;
    }
    return out;
}

}  // namespace qvd::core

using namespace qvd::core;

// ---- Exports ------------------------------------------------------------------

void QVD_Init()
{
    LibraryState& s = State();
    if (s.initialised) {
        return;
    }
    // The parts' hooks in their fixed order, whatever the link order was.
    RegisterLibrarySubsystems();
    s.title.Assign("");
    s.device.reset();
    RenderLibraryInit();
    InitMemoryRoutines(g_memory_routines);
    {
        // Must exist before the first lock. QVD_UpdateInput tests for it and does nothing until
        // then.
        s.mutex.Create();
        qvd::MutexLock lock(s.mutex);
        Events().Clear();
        s.device_lost = kDeviceOk;
        s.title_pending = false;
    }
    s.active = false;
    s.minimised.store(false);
    {
        qvd::MutexLock lock(s.mutex);
        s.screen = QVD_Screen{};
    }
    RunInitHooks();
    // Set last: if a step above throws, the library still counts as uninitialised and QVD_Init can
    // be called again.
    s.initialised = true;
}

void QVD_Quit()
{
    LibraryState& s = State();
    if (!s.initialised) {
        return;
    }
    // Cleared first, so a second QVD_Quit returns at once.
    s.initialised = false;
    if (s.thread.Running()) {
        try {
            s.thread.Call(kCommandShutDown);
        } catch (...) {
            // Shutting down goes on whatever failed.
        }
        // Sent even when the shutdown failed, because this command joins the thread. The quit
        // hooks then run with no library pass beside them.
        s.thread.Call(kCommandEnd);
    }
    RunQuitHooks();
}

const QVD_Screen* QVD_SetVideoMode(const QVD_VideoMode& mode, uint32_t flags)
{
    LibraryState& s = State();
    if (!s.initialised) {
        throw Exception("QVD: QVD_SetVideoMode before QVD_Init");
    }
    // Either one is reason enough: a failed restore, for example, leaves the window open without a
    // device.
    if (s.device != nullptr || s.window_open.load()) {
        // A second call would open a second window: change the mode instead.
        s.thread.Call(kCommandShutDown);
    }
    return OpenVideoMode(mode, flags);
}

const QVD_Screen* QVD_ChangeVideoMode(const QVD_VideoMode& mode, uint32_t flags)
{
    LibraryState& s = State();
    if (!s.initialised) {
        throw Exception("QVD: QVD_ChangeVideoMode before QVD_Init");
    }
    // Sent even if no window is open, which ShutDown copes with. Without a running thread this
    // works like a first QVD_SetVideoMode.
    if (s.thread.Running()) {
        s.thread.Call(kCommandShutDown);
    }
    return OpenVideoMode(mode, flags);
}

void QVD_RestoreGraphicsDevice()
{
    LibraryState& s = State();
    // The thread may be running without a window, for example after an opening that failed.
    if (!s.thread.Running() || !s.window_open.load()) {
        ThrowNoVideoMode();
    }
    // A failure to re-create the device reaches the caller; the library then
    // has no device until a restore or a mode change succeeds.
    s.thread.Call(kCommandRestoreDevice);
    if (s.device == nullptr) {
        throw InternalException("QVD: the library thread did not create the device");
    }
    // The renderer was told that the old device was going, so it has to be given the new one,
    // again on the caller's thread.
    RenderDeviceCreated(*s.device);
}

const QVD_Screen* QVD_GetScreen() { return &State().screen; }

void* QVD_GetWindowHandle() { return State().window_handle.load(); }

void QVD_SetWindowTitle(const char* text)
{
    LibraryState& s = State();
    if (text == nullptr) {
        text = "";
    }
    if (s.title.Equals(text)) {
        return;
    }
    s.title.Assign(text);
    // Without a window the stored title is enough, as the next opening passes it on. With one, a
    // newer text replaces a pending one that has not been applied yet.
    if (s.window_open.load()) {
        {
            qvd::MutexLock lock(s.mutex);
            s.pending_title = text;
            s.title_pending = true;
        }
        s.thread.Wake();
    }
}

void QVD_SetCursor()
{
    LibraryState& s = State();
    if (s.mutex.IsCreated()) {
        qvd::MutexLock lock(s.mutex);
    }
}

void QVD_LoadCursor() {}

bool QVD_IsTextureFormatAvailable(QVD_FORMAT format)
{
    // The range is checked before the table is indexed, so an unknown format value gives false.
    return format >= 0 && format < QVD_FORMAT_COUNT && State().texture_formats[format];
}

bool QVD_IsSurfaceFormatAvailable(QVD_FORMAT format)
{
    return format >= 0 && format < QVD_FORMAT_COUNT && State().surface_formats[format];
}

void QVD_NextFrame()
{
    LibraryState& s = State();
    qvd::raster::Device& device = RequireDevice();
    // Must come before Post, which copies the back buffer as it stands at that moment.
    RenderFlushFrame();
    {
        // Released before the sleep below, so the library thread can take the mutex and show the
        // frame while the caller waits.
        qvd::MutexLock lock(s.mutex);
        s.mailbox.Post(device);
    }
    s.thread.Wake();
    // Presenting waits for the vertical blank; that also paces the caller.
    Clock& clock = CurrentClock();
    clock.SleepUntil(s.pacer.NextBlankAfter(clock.NowNanoseconds()));
    if (s.minimised.load()) {
        // A minimised window costs the caller one more millisecond (1000000 ns) per frame.
        clock.SleepUntil(clock.NowNanoseconds() + 1000000);
    }
}

void QVD_UpdateInput()
{
    LibraryState& s = State();
    if (!s.mutex.IsCreated()) {
        return;
    }
    qvd::MutexLock lock(s.mutex);
    // The state changes under the same lock as the push, so one loss gives at most one event.
    if (s.device_lost == kDeviceLostDetected) {
        Events().Push(QVD_EVENT_DEVICELOST);
        s.device_lost = kDeviceLostReported;
    }
    if (!RunInputUpdateHooks()) {
        // Without the input devices the pointer position comes straight from the window.
        s.input_mouse_x = s.window_mouse.x;
        s.input_mouse_y = s.window_mouse.y;
    }
}

QVD_Event* QVD_GetEvent() { return Events().Pop(); }
