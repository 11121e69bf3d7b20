// A window system without a display: its display modes and desktop are
// configured, its window exists only as a record, its events are injected,
// and every call it receives is recorded. With the frame capture it runs the
// library's whole lifecycle with no display at all (tests, headless runs).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/window_system.h"

namespace qvd::platform {

class HeadlessWindowSystem final : public core::WindowSystem {
public:
    // What the window system has been asked to do.
    struct Record {
        int starts = 0;
        int stops = 0;
        int opens = 0;
        int closes = 0;
        int presents = 0;
        int minimizes = 0;
        int restores = 0;
        core::WindowParams last_params;
        std::string last_title;     // of OpenWindow or SetTitle
        std::vector<std::string> titles_set;
        std::vector<bool> cursor_calls;
        std::vector<bool> confine_calls;
        uint32_t last_present_first_pixel = 0;
    };

    // The configuration every new instance starts from (tests set it before
    // QVD_SetVideoMode). Defaults: 640x480 and 800x600 at 60 Hz in R5G6B5
    // and X8R8G8B8, 1024x768 at 60 Hz in X8R8G8B8; desktop 1024x768 X8R8G8B8 60 Hz.
    struct Config {
        std::vector<core::DisplayMode> modes;
        core::DisplayMode desktop;
        bool fail_start = false;
        bool fail_open = false;
    };
    static Config& DefaultConfig();
    static void ResetDefaultConfig();

    // The factory for SetWindowSystemFactory.
    static std::unique_ptr<core::WindowSystem> Create();
    // The instance alive now (null when none). Its record and injection
    // functions may be used from any thread.
    static HeadlessWindowSystem* Current();

    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    void InjectEvent(const core::WindowEvent& event);
    void SetPointer(int32_t x, int32_t y);
    Record GetRecord();

    void Start() override;
    void Stop() override;
    std::vector<core::DisplayMode> DisplayModes() override;
    core::DisplayMode DesktopMode() override;
    void OpenWindow(const core::WindowParams& params) override;
    void CloseWindow() override;
    bool HasWindow() const override;
    void* Handle() const override;
    void Pump(std::vector<core::WindowEvent>& events) override;
    void Present(const uint32_t* pixels, int width, int height, int pitch) override;
    void ShowCursor(bool show) override;
    void SetTitle(const char* title) override;
    void Minimize() override;
    void Restore() override;
    void ConfineMouse(bool confine) override;
    bool PointerPosition(int32_t& x, int32_t& y) override;

private:
    mutable std::mutex mutex_;
    Config config_;
    Record record_;
    bool window_ = false;
    std::vector<core::WindowEvent> injected_;
    int32_t pointer_x_ = 0;
    int32_t pointer_y_ = 0;
};

}  // namespace qvd::platform
