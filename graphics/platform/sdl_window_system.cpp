/*
 * Puts frames drawn in memory on an SDL2 window and turns SDL events into the library's own window
 * events. Start brings up SDL video, OpenWindow builds the window and its renderer, Pump drains
 * the event queue and Present shows a frame; CloseWindow and Stop undo this in reverse. A frame
 * travels through a streaming texture when a renderer and texture exist, otherwise through a
 * scaled blit onto the window's surface. The window, renderer and texture pointers are the shared
 * state, and null in any of them means that stage is absent.
 */
#include "platform/sdl_window_system.h"

#include <algorithm>
#include <atomic>

#include "Exception.h"

namespace qvd::platform {

namespace {

// Atomic, so an observer can be stored while Pump is loading it on another thread; null means
// nobody listens.
std::atomic<SdlEventObserver> g_observer{nullptr};

// Extra buttons are dropped: left plus X1 is the SDL mask 1 | 8 = 9 and gives 1.
uint32_t ButtonsOfSdlMask(uint32_t mask)
{
    uint32_t buttons = 0;
    if ((mask & SDL_BUTTON_LMASK) != 0) buttons |= 1;
    if ((mask & SDL_BUTTON_MMASK) != 0) buttons |= 2;
    if ((mask & SDL_BUTTON_RMASK) != 0) buttons |= 4;
    return buttons;
}

// Keeps SDL's exact pixel format in device_format beside the library's coarser one, so that
// OpenWindow can ask SDL for the very mode that was listed.
core::DisplayMode ModeOfSdl(const SDL_DisplayMode& m)
{
    core::DisplayMode mode;
    mode.width = m.w;
    mode.height = m.h;
    mode.refresh_rate = m.refresh_rate;
    mode.format = FormatOfSdlPixelFormat(m.format);
    mode.device_format = m.format;
    return mode;
}

class SdlWindowSystem final : public core::WindowSystem {
public:
    ~SdlWindowSystem() override { Stop(); }

    void Start() override
    {
        // A repeated Start takes no second reference on the video subsystem, which keeps the
        // single SDL_QuitSubSystem in Stop balanced.
        if (started_) {
            return;
        }
        // The program keeps its own Ctrl+C; the library minimises only in full screen.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        // Frames are drawn in memory, so they reach the window through SDL's
        // software renderer and the window's own surface: no GL driver is
        // loaded for a plain copy, and none is unloaded at the end leaving
        // blocks of its own behind for the leak check. The environment's
        // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still win.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // On failure started_ stays false, so Stop won't quit a subsystem that never came up and
        // Start may be tried again.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw Exception(
                "Couldn't create Direct3D context. Is DirectX9 (or above) correctly installed?");
        }
        // Screen saver and monitor power-down stay off while the library runs.
        SDL_DisableScreenSaver();
        started_ = true;
    }

    void Stop() override
    {
        // The window has to go while the video subsystem that owns it is still up.
        CloseWindow();
        if (started_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            started_ = false;
            // SDL keeps per-thread data (its error text) for threads it did not
            // create; the library thread may end after this, so free it now.
            SDL_TLSCleanup();
        }
    }

    // Lists the modes of display 0, all 16-bit ones before all 32-bit ones, each group in SDL's
    // order. Modes whose format maps to neither are left out.
    std::vector<core::DisplayMode> DisplayModes() override
    {
        std::vector<core::DisplayMode> modes16;
        std::vector<core::DisplayMode> modes32;
        // Negative on error, in which case the loop doesn't run and the list comes back empty.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) != 0) {
                continue;
            }
            const core::DisplayMode mode = ModeOfSdl(m);
            if (mode.format == QVD_FORMAT_R5G6B5) {
                modes16.push_back(mode);
            } else if (mode.format == QVD_FORMAT_X8R8G8B8) {
                modes32.push_back(mode);
            }
        }
        modes16.insert(modes16.end(), modes32.begin(), modes32.end());
        return modes16;
    }

    // Unlike the list above this isn't filtered, so the format may be QVD_FORMAT_NONE; a failed
    // query gives a default-constructed mode.
    core::DisplayMode DesktopMode() override
    {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(0, &m) != 0) {
            return core::DisplayMode{};
        }
        return ModeOfSdl(m);
    }

    // Replaces any window already open. If it throws, no window is left and HasWindow returns
    // false.
    void OpenWindow(const core::WindowParams& params) override
    {
        CloseWindow();
        // Created hidden so that the full-screen display mode can be set before the window first
        // appears.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        int x = params.x;
        int y = params.y;
        if (params.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN;
            x = SDL_WINDOWPOS_UNDEFINED;
            y = SDL_WINDOWPOS_UNDEFINED;
        }
        window_ = SDL_CreateWindow(params.title, x, y, params.width, params.height, flags);
        if (window_ == nullptr) {
            throw Exception("QVD: Couldn't open window");
        }
        if (params.fullscreen) {
            SDL_DisplayMode m{};
            m.w = params.mode.width;
            m.h = params.mode.height;
            m.refresh_rate = params.mode.refresh_rate;
            m.format = params.mode.device_format;
            if (SDL_SetWindowDisplayMode(window_, &m) != 0) {
                // Destroys the half-configured window before throwing; otherwise HasWindow would
                // still report it.
                CloseWindow();
                throw Exception("QVD: Couldn't open window");
            }
        }
        width_ = params.width;
        height_ = params.height;
        SDL_ShowWindow(window_);
        if (!params.fullscreen) {
            SDL_RaiseWindow(window_);
        }
        SDL_SetCursor(SDL_GetDefaultCursor());

        // A missing renderer isn't an error here: Present checks for null and falls back to the
        // window surface.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr) {
            // Scaled to the window with the aspect kept (bars where it differs).
            SDL_RenderSetLogicalSize(renderer_, width_, height_);
        }
    }

    // Frees in order of dependence: destroying a renderer also frees its textures, so texture_
    // must go first or its pointer would dangle. Null checks make repeated calls harmless, as
    // happens when Stop follows an explicit close.
    void CloseWindow() override
    {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        if (renderer_ != nullptr) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        texture_width_ = 0;
        texture_height_ = 0;
    }

    bool HasWindow() const override { return window_ != nullptr; }
    // The SDL_Window pointer, null without a window; it is invalid once CloseWindow or another
    // OpenWindow has run.
    void* Handle() const override { return window_; }

    // Appends to events without clearing it, and returns once SDL's queue is empty.
    void Pump(std::vector<core::WindowEvent>& events) override
    {
        SDL_Event e;
        // Loaded once per call, so a change made during the drain takes effect at the next Pump.
        SdlEventObserver observer = g_observer.load();
        while (SDL_PollEvent(&e) != 0) {
            if (observer != nullptr) {
                // Sees each raw event, including the kinds the switch below ignores.
                observer(e);
            }
            switch (e.type) {
            case SDL_QUIT:
                events.push_back({core::WindowEvent::CloseRequested});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.push_back({core::WindowEvent::FocusGained});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.push_back({core::WindowEvent::FocusLost});
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    events.push_back({core::WindowEvent::Minimized});
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    events.push_back({core::WindowEvent::Restored});
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    events.push_back({core::WindowEvent::CloseRequested});
                    break;
                default:
                    break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                core::WindowEvent we{core::WindowEvent::MouseButtons};
                // Reports the whole set of buttons SDL holds as pressed now, not just the one that
                // changed.
                we.buttons = ButtonsOfSdlMask(SDL_GetMouseState(nullptr, nullptr));
                events.push_back(we);
                break;
            }
            case SDL_MOUSEWHEEL: {
                core::WindowEvent we{core::WindowEvent::MouseWheel};
                // A flipped wheel reports negated values; negating again restores the usual sign.
                // For example, a flipped y of -2 becomes 2, and wheel is 240.
                const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                we.wheel = y * 120;
                events.push_back(we);
                break;
            }
            default:
                break;
            }
        }
    }

    // pitch counts pixels, not bytes, hence the factor of 4 wherever SDL is given it.
    void Present(const uint32_t* pixels, int width, int height, int pitch) override
    {
        if (window_ == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
            return;
        }
        if (renderer_ != nullptr) {
            // The texture is reused while the frame size stays the same. If creation failed,
            // texture_ is null and the next frame tries again.
            if (texture_ == nullptr || texture_width_ != width || texture_height_ != height) {
                if (texture_ != nullptr) {
                    SDL_DestroyTexture(texture_);
                }
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
                texture_width_ = width;
                texture_height_ = height;
                // The logical size follows the frame, not the window, so the full-target copy
                // below keeps the frame's aspect.
                SDL_RenderSetLogicalSize(renderer_, width, height);
            }
            if (texture_ != nullptr) {
                SDL_UpdateTexture(texture_, nullptr, pixels, pitch * 4);
                // The clear covers the whole window, which also blackens the bars beside the
                // frame.
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                SDL_RenderClear(renderer_);
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
                SDL_RenderPresent(renderer_);
                return;
            }
        }
        PresentToWindowSurface(pixels, width, height, pitch);
    }

    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    void SetTitle(const char* title) override
    {
        if (window_ != nullptr) {
            SDL_SetWindowTitle(window_, title);
        }
    }

    void Minimize() override
    {
        if (window_ != nullptr) {
            SDL_MinimizeWindow(window_);
        }
    }

    void Restore() override
    {
        if (window_ != nullptr) {
            SDL_RestoreWindow(window_);
        }
    }

    // The grab belongs to the current window: without one the request is dropped, and a window
    // opened later starts unconfined.
    void ConfineMouse(bool confine) override
    {
        if (window_ != nullptr) {
            SDL_SetWindowMouseGrab(window_, confine ? SDL_TRUE : SDL_FALSE);
        }
    }

    // Position relative to the window's client area, which may be negative or beyond its size:
    // pointer (500, 300) with the window at (520, 200) gives (-20, 100). Without a window x and y
    // stay untouched.
    bool PointerPosition(int32_t& x, int32_t& y) override
    {
        if (window_ == nullptr) {
            return false;
        }
        int gx = 0;
        int gy = 0;
        int wx = 0;
        int wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
        return true;
    }

private:
    // Without a renderer: a scaled blit onto the window's own surface.
    void PresentToWindowSurface(const uint32_t* pixels, int width, int height, int pitch)
    {
        // Owned by SDL and replaced when the window is resized, so it is fetched for every frame
        // and not freed here.
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (target == nullptr) {
            return;
        }
        // Wraps the caller's pixels without copying. The blit only reads them, which is why
        // casting away const is acceptable, and freeing the surface leaves them alone.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), width, height, 32, pitch * 4, SDL_PIXELFORMAT_ARGB8888);
        if (frame == nullptr) {
            return;
        }
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        // The largest rectangle of the frame's aspect that fits, centred.
        SDL_Rect dst{0, 0, target->w, target->h};
        // Compares aspects by cross-multiplying, in 64 bits to avoid overflow. A 640x480 frame on
        // a 1920x1080 target: 921600 > 691200, so the width becomes 1080 * 640 / 480 = 1440 and x
        // is 240. On 800x800 the other branch gives height 600 and y 100.
        if (static_cast<int64_t>(target->w) * height > static_cast<int64_t>(target->h) * width) {
            dst.w = static_cast<int>(static_cast<int64_t>(target->h) * width / height);
            dst.x = (target->w - dst.w) / 2;
        } else {
            dst.h = static_cast<int>(static_cast<int64_t>(target->w) * height / width);
            dst.y = (target->h - dst.h) / 2;
        }
        SDL_BlitScaled(frame, nullptr, target, &dst);
        SDL_FreeSurface(frame);
        SDL_UpdateWindowSurface(window_);
    }

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The size asked for in OpenWindow, used as the renderer's logical size until the first
    // texture is made.
    int width_ = 0;
    int height_ = 0;
    // Describe texture_ and mean something only while it is non-null.
    int texture_width_ = 0;
    int texture_height_ = 0;
};

}  // namespace

// There is one slot: a new observer replaces the previous one, and null removes it.
void SetSdlEventObserver(SdlEventObserver observer) { g_observer.store(observer); }

// Indexed and FourCC formats are excluded first, since a FourCC code carries no bit count to test.
// SDL's RGB888 counts 24 bits and maps to X8R8G8B8; a 15-bit 5-5-5 format gives none.
QVD_FORMAT FormatOfSdlPixelFormat(uint32_t sdl_format)
{
    if (sdl_format == SDL_PIXELFORMAT_RGB565) {
        return QVD_FORMAT_R5G6B5;
    }
    if (!SDL_ISPIXELFORMAT_INDEXED(sdl_format) && !SDL_ISPIXELFORMAT_FOURCC(sdl_format) &&
        SDL_BITSPERPIXEL(sdl_format) >= 24) {
        return QVD_FORMAT_X8R8G8B8;
    }
    return QVD_FORMAT_NONE;
}

}  // namespace qvd::platform

namespace qvd::core {

// The caller owns the result; SDL video isn't touched until Start.
std::unique_ptr<WindowSystem> CreateSdlWindowSystem()
{
    return std::make_unique<platform::SdlWindowSystem>();
}

}  // namespace qvd::core
