#include "platform/sdl_input.h"

#include <cstring>

#include "core/library.h"
#include "core/subsystems.h"
#include "core/support.h"
#include "input/keys.h"
#include "platform/sdl_input_keys.h"
#include "platform/sdl_window_system.h"

namespace qvd::platform {

namespace {

using input::JoystickRead;
using input::JoystickStatus;
using input::KeyboardRead;
using input::kJoystickSlots;
using input::kKeyRecordCapacity;
using input::MouseRead;
using input::ReadResult;

// Everything below is read and written under the library mutex; the SDL
// calls are made on the library thread only.
class SdlInput final : public input::InputSource {
public:
    // ---- Library thread ----

    void WindowOpened()
    {
        active_ = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        if (!active_) {
            return;
        }
        std::memset(keys_, 0, sizeof(keys_));
        record_count_ = 0;
        overflow_ = false;
        mouse_ = MouseRead{};
        caps_ = (SDL_GetModState() & KMOD_CAPS) != 0;

        // Joysticks are read whether or not the window has the focus.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        joysticks_ready_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
        if (joysticks_ready_) {
            // Gamepads first, then the other joysticks.
            const int count = SDL_NumJoysticks();
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < count; ++i) {
                    if ((SDL_IsGameController(i) == SDL_TRUE) == (pass == 0)) {
                        OpenJoystick(i);
                    }
                }
            }
        }
        SetSdlEventObserver(&SdlInputHandleEvent);
    }

    void WindowPass()
    {
        for (Stick& s : sticks_) {
            if (s.joystick == nullptr) {
                continue;
            }
            s.attached = SDL_JoystickGetAttached(s.joystick) == SDL_TRUE;
            if (!s.attached) {
                continue;
            }
            JoystickRead r;
            r.x = JoystickAxisOfSdl(SDL_JoystickGetAxis(s.joystick, 0));
            r.y = SDL_JoystickNumAxes(s.joystick) > 1
                      ? JoystickAxisOfSdl(SDL_JoystickGetAxis(s.joystick, 1))
                      : 0;
            const int buttons = SDL_JoystickNumButtons(s.joystick);
            for (int b = 0; b < input::kJoystickButtons && b < buttons; ++b) {
                if (SDL_JoystickGetButton(s.joystick, b) != 0) {
                    r.buttons |= 1u << b;
                }
            }
            if (SDL_JoystickNumHats(s.joystick) > 0) {
                r.pov = PovOfSdlHat(SDL_JoystickGetHat(s.joystick, 0));
            }
            s.state = r;
        }
    }

    void WindowClosing()
    {
        SetSdlEventObserver(nullptr);
        for (Stick& s : sticks_) {
            if (s.joystick != nullptr) {
                SDL_JoystickClose(s.joystick);
            }
            s = Stick{};
        }
        if (joysticks_ready_) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
            joysticks_ready_ = false;
        }
        active_ = false;
    }

    void HandleEvent(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat != 0) {
                break;  // the library repeats keys itself
            }
            const uint8_t code = KeyCodeOfSdlScancode(e.key.keysym.scancode);
            if (code == 0) {
                break;
            }
            const uint8_t down = e.type == SDL_KEYDOWN ? 1 : 0;
            if (keys_[code] == down) {
                break;
            }
            keys_[code] = down;
            if (record_count_ == kKeyRecordCapacity) {
                overflow_ = true;
                break;
            }
            input::KeyRecord& r = records_[record_count_++];
            r.code = code;
            r.down = down;
            r.base_character = BaseCharacter(e.key.keysym, code);
            break;
        }
        case SDL_MOUSEMOTION:
            mouse_.x = e.motion.x;
            mouse_.y = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            uint32_t bit = 0;
            if (e.button.button == SDL_BUTTON_LEFT) bit = 1;
            if (e.button.button == SDL_BUTTON_MIDDLE) bit = 2;
            if (e.button.button == SDL_BUTTON_RIGHT) bit = 4;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouse_.buttons |= bit;
            } else {
                mouse_.buttons &= ~bit;
            }
            mouse_.x = e.button.x;
            mouse_.y = e.button.y;
            break;
        }
        case SDL_MOUSEWHEEL: {
            const int32_t y =
                e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            mouse_.wheel += y * 120;
            break;
        }
        case SDL_JOYDEVICEADDED:
            if (joysticks_ready_) {
                OpenJoystick(e.jdevice.which);
            }
            break;
        case SDL_JOYDEVICEREMOVED:
            for (Stick& s : sticks_) {
                if (s.joystick != nullptr && s.id == e.jdevice.which) {
                    SDL_JoystickClose(s.joystick);
                    s = Stick{};
                }
            }
            break;
        default:
            break;
        }
    }

    // ---- Caller's thread ----

    bool CreateKeyboard(bool& caps_on) override
    {
        caps_on = caps_;
        record_count_ = 0;
        overflow_ = false;
        return active_;
    }

    ReadResult ReadKeyboard(KeyboardRead& out) override
    {
        std::memcpy(out.keys, keys_, sizeof(keys_));
        std::memcpy(out.records, records_, sizeof(records_[0]) * record_count_);
        out.count = record_count_;
        record_count_ = 0;
        const bool overflow = overflow_;
        overflow_ = false;
        return overflow ? ReadResult::kOverflow : ReadResult::kOk;
    }

    JoystickStatus ReadJoystick(int slot, JoystickRead& out) override
    {
        if (slot < 0 || slot >= kJoystickSlots || sticks_[slot].joystick == nullptr) {
            return JoystickStatus::kAbsent;
        }
        if (!sticks_[slot].attached) {
            return JoystickStatus::kLost;
        }
        out = sticks_[slot].state;
        return JoystickStatus::kOk;
    }

    void ReadMouse(MouseRead& out) override { out = mouse_; }

private:
    struct Stick {
        SDL_Joystick* joystick = nullptr;
        SDL_JoystickID id = -1;
        bool attached = false;
        JoystickRead state;
    };

    static uint16_t BaseCharacter(const SDL_Keysym& keysym, uint8_t code)
    {
        SDL_Keycode sym = keysym.sym;
        if (sym == SDLK_UNKNOWN) {
            sym = SDL_GetKeyFromScancode(keysym.scancode);
        }
        if (sym > 0 && sym < 127) {
            return static_cast<uint16_t>(sym);
        }
        // Keypad keys have no character code of their own in SDL.
        return input::UsLayoutCharacter(code);
    }

    void OpenJoystick(int device_index)
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
        int free_slot = -1;
        for (int j = 0; j < kJoystickSlots; ++j) {
            if (sticks_[j].joystick != nullptr && sticks_[j].id == id) {
                return;  // already open
            }
            if (sticks_[j].joystick == nullptr && free_slot < 0) {
                free_slot = j;
            }
        }
        if (free_slot < 0) {
            return;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(device_index);
        if (joystick == nullptr) {
            return;
        }
        if (SDL_JoystickNumAxes(joystick) < 1) {
            // No X axis: the device cannot serve; its slot stays free.
            SDL_JoystickClose(joystick);
            return;
        }
        Stick& s = sticks_[free_slot];
        s.joystick = joystick;
        s.id = SDL_JoystickInstanceID(joystick);
        s.attached = true;
        s.state = JoystickRead{};
    }

    bool active_ = false;
    bool joysticks_ready_ = false;
    bool caps_ = false;
    uint8_t keys_[input::kKeyboardKeys] = {};
    input::KeyRecord records_[kKeyRecordCapacity];
    int record_count_ = 0;
    bool overflow_ = false;
    MouseRead mouse_;
    Stick sticks_[kJoystickSlots];
};

SdlInput& Backend()
{
    static SdlInput* backend = new SdlInput;
    return *backend;
}

void WindowOpenedHook() { Backend().WindowOpened(); }
void WindowPassHook() { Backend().WindowPass(); }
void WindowClosingHook() { Backend().WindowClosing(); }

const core::SubsystemHooks kHooks = [] {
    core::SubsystemHooks h;
    h.name = "sdl input";
    h.window_opened = WindowOpenedHook;
    h.window_pass = WindowPassHook;
    h.window_closing = WindowClosingHook;
    return h;
}();

}  // namespace

int32_t JoystickAxisOfSdl(int16_t value)
{
    return value >= 0 ? value * 1000 / 32767 : value * 1000 / 32768;
}

uint8_t PovOfSdlHat(uint8_t hat)
{
    uint8_t pov = 0;
    if ((hat & SDL_HAT_LEFT) != 0) pov |= input::kPovLeft;
    if ((hat & SDL_HAT_RIGHT) != 0) pov |= input::kPovRight;
    if ((hat & SDL_HAT_UP) != 0) pov |= input::kPovUp;
    if ((hat & SDL_HAT_DOWN) != 0) pov |= input::kPovDown;
    return pov;
}

void SdlInputHandleEvent(const SDL_Event& event)
{
    Mutex& mutex = core::LibraryMutex();
    if (!mutex.IsCreated()) {
        Backend().HandleEvent(event);
        return;
    }
    MutexLock lock(mutex);
    Backend().HandleEvent(event);
}

}  // namespace qvd::platform

namespace qvd::input {

InputSource& SdlInputSource() { return platform::Backend(); }

}  // namespace qvd::input

const qvd::core::SubsystemHooks& qvd::core::SdlInputSubsystem() { return qvd::platform::kHooks; }
