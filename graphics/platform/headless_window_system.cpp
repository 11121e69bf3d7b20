/*
 * Stands in for a real window system by keeping a flag for the window and a record of the calls
 * made on it. Each instance copies the shared default configuration when constructed and publishes
 * itself through g_current, which is how a test reaches it to inject events, move the pointer or
 * fetch the record. Instance state is guarded by mutex_, while g_current is atomic because it is
 * used outside that lock.
 */
#include "platform/headless_window_system.h"

#include <atomic>

#include "Exception.h"

namespace qvd::platform {

namespace {

std::atomic<HeadlessWindowSystem*> g_current{nullptr};

core::DisplayMode Mode(int32_t w, int32_t h, int32_t hz, QVD_FORMAT format)
{
    core::DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh_rate = hz;
    m.format = format;
    m.device_format = format == QVD_FORMAT_R5G6B5 ? 23u : 22u;
    return m;
}

HeadlessWindowSystem::Config MakeDefaultConfig()
{
    HeadlessWindowSystem::Config c;
    c.modes = {Mode(640, 480, 60, QVD_FORMAT_R5G6B5), Mode(800, 600, 60, QVD_FORMAT_R5G6B5),
               Mode(640, 480, 60, QVD_FORMAT_X8R8G8B8), Mode(800, 600, 60, QVD_FORMAT_X8R8G8B8),
               Mode(1024, 768, 60, QVD_FORMAT_X8R8G8B8)};
    c.desktop = Mode(1024, 768, 60, QVD_FORMAT_X8R8G8B8);
    return c;
}

}  // namespace

// The reference gives direct access to the shared object without a lock, so finish changing it
// before another thread constructs an instance.
HeadlessWindowSystem::Config& HeadlessWindowSystem::DefaultConfig()
{
    static Config config = MakeDefaultConfig();
    return config;
}

void HeadlessWindowSystem::ResetDefaultConfig() { DefaultConfig() = MakeDefaultConfig(); }

std::unique_ptr<core::WindowSystem> HeadlessWindowSystem::Create()
{
    return std::make_unique<HeadlessWindowSystem>();
}

HeadlessWindowSystem* HeadlessWindowSystem::Current() { return g_current.load(); }

// The configuration is copied here, so later changes to the defaults reach only instances
// constructed afterwards.
HeadlessWindowSystem::HeadlessWindowSystem() : config_(DefaultConfig()) { g_current.store(this); }

HeadlessWindowSystem::~HeadlessWindowSystem()
{
    HeadlessWindowSystem* self = this;
    // Clears the pointer only if it still names this instance: if A and then B are constructed,
    // destroying A leaves B current. The exchange overwrites its first argument on failure, hence
    // the local copy of this.
    g_current.compare_exchange_strong(self, nullptr);
}

void HeadlessWindowSystem::InjectEvent(const core::WindowEvent& event)
{
    std::lock_guard<std::mutex> lock(mutex_);
    injected_.push_back(event);
}

void HeadlessWindowSystem::SetPointer(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pointer_x_ = x;
    pointer_y_ = y;
}

// Returns a copy, so the caller can inspect it without the lock while other threads go on
// recording.
HeadlessWindowSystem::Record HeadlessWindowSystem::GetRecord()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

void HeadlessWindowSystem::Start()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the configured failure is thrown, so failed attempts show in the record as
    // well.
    ++record_.starts;
    if (config_.fail_start) {
        throw Exception(
            "Couldn't create Direct3D context. Is DirectX9 (or above) correctly installed?");
    }
}

void HeadlessWindowSystem::Stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.stops;
    // The window goes away without adding to closes, which counts only CloseWindow calls that
    // found one open.
    window_ = false;
}

std::vector<core::DisplayMode> HeadlessWindowSystem::DisplayModes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.modes;
}

core::DisplayMode HeadlessWindowSystem::DesktopMode()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.desktop;
}

void HeadlessWindowSystem::OpenWindow(const core::WindowParams& params)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.opens;
    // A failed open leaves the window flag and the last recorded parameters as they were.
    if (config_.fail_open) {
        throw Exception("QVD: Couldn't open window");
    }
    record_.last_params = params;
    record_.last_title = params.title != nullptr ? params.title : "";
    // The title text belongs to the caller and may not outlive this call, so the string copy is
    // kept and the pointer dropped.
    record_.last_params.title = nullptr;
    window_ = true;
}

void HeadlessWindowSystem::CloseWindow()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_) {
        ++record_.closes;
    }
    window_ = false;
}

bool HeadlessWindowSystem::HasWindow() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

void* HeadlessWindowSystem::Handle() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The instance's own address serves as a non-null token while a window is open; it is no
    // native handle and must not be passed to a windowing API.
    return window_ ? const_cast<HeadlessWindowSystem*>(this) : nullptr;
}

void HeadlessWindowSystem::Pump(std::vector<core::WindowEvent>& events)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Appends in injection order after whatever the caller's vector already holds; clearing the
    // queue then makes each event arrive once.
    events.insert(events.end(), injected_.begin(), injected_.end());
    injected_.clear();
}

void HeadlessWindowSystem::Present(const uint32_t* pixels, int width, int height, int pitch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts calls even when there is no pixel data; in that case the last recorded first pixel
    // stays.
    ++record_.presents;
    if (pixels != nullptr && width > 0 && height > 0) {
        record_.last_present_first_pixel = pixels[0];
    }
}

void HeadlessWindowSystem::ShowCursor(bool show)
{
    std::lock_guard<std::mutex> lock(mutex_);
    record_.cursor_calls.push_back(show);
}

void HeadlessWindowSystem::SetTitle(const char* title)
{
    std::lock_guard<std::mutex> lock(mutex_);
    record_.last_title = title != nullptr ? title : "";
    // Only titles set here join this list; the one given to OpenWindow shows in last_title alone.
    record_.titles_set.push_back(record_.last_title);
}

void HeadlessWindowSystem::Minimize()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.minimizes;
}

void HeadlessWindowSystem::Restore()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.restores;
}

void HeadlessWindowSystem::ConfineMouse(bool confine)
{
    std::lock_guard<std::mutex> lock(mutex_);
    record_.confine_calls.push_back(confine);
}

bool HeadlessWindowSystem::PointerPosition(int32_t& x, int32_t& y)
{
    std::lock_guard<std::mutex> lock(mutex_);
    x = pointer_x_;
    y = pointer_y_;
    // Succeeds whether or not a window is open, giving 0, 0 until SetPointer is called.
    return true;
}

}  // namespace qvd::platform
