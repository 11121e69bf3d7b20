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
        text_record_ = -1;
        overflow_ = false;
        mouse_ = MouseRead{};
        caps_ = (SDL_GetModState() & KMOD_CAPS) != 0;
        // Characters come from the system's text events, translated with the
        // active layout.
        SDL_StartTextInput();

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
        // The pass's events are all handled: a key-down's text would have come.
        text_record_ = -1;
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
            // Text that follows belongs to this key event: to its record, or
            // to nothing (a key-up, SDL's own repeats, keys without a code).
            text_record_ = -1;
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
            r.has_text = 0;
            r.text = 0;
            r.base_character = BaseCharacter(e.key.keysym, code);
            if (down != 0) {
                text_record_ = record_count_ - 1;
            }
            break;
        }
        case SDL_TEXTINPUT:
            // The active layout's translation of the key just pressed (with
            // shift, caps lock and the third level as the system applied
            // them); it comes in the same pass as the key-down.
            if (text_record_ >= 0) {
                input::KeyRecord& r = records_[text_record_];
                const uint16_t more = input::CharactersOfUtf8(e.text.text);
                if (r.text == 0) {
                    r.text = more;
                } else if (r.text <= 0xFF) {
                    r.text = static_cast<uint16_t>(r.text | ((more & 0xFF) << 8));
                }
                r.has_text = 1;
            }
            break;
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
            // The set of joysticks is the one found when the window opened;
            // only a device of that set coming back is taken up again.
            if (joysticks_ready_) {
                ReattachJoystick(e.jdevice.which);
            }
            break;
        case SDL_JOYDEVICEREMOVED:
            // The slot stays the device's: it reads as lost until the device
            // comes back or the devices are released.
            for (Stick& s : sticks_) {
                if (s.joystick != nullptr && s.id == e.jdevice.which) {
                    SDL_JoystickClose(s.joystick);
                    s.joystick = nullptr;
                    s.id = -1;
                    s.attached = false;
                    s.state = JoystickRead{};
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
        text_record_ = -1;
        overflow_ = false;
        return active_;
    }

    ReadResult ReadKeyboard(KeyboardRead& out) override
    {
        std::memcpy(out.keys, keys_, sizeof(keys_));
        // A key-down whose text may still come in this pass waits for the
        // next read (it is always the last record).
        const int ready = text_record_ >= 0 ? text_record_ : record_count_;
        std::memcpy(out.records, records_, sizeof(records_[0]) * ready);
        out.count = ready;
        if (text_record_ >= 0) {
            records_[0] = records_[text_record_];
            text_record_ = 0;
            record_count_ = 1;
        } else {
            record_count_ = 0;
        }
        const bool overflow = overflow_;
        overflow_ = false;
        return overflow ? ReadResult::kOverflow : ReadResult::kOk;
    }

    uint16_t Character(const input::KeyRecord& record, const uint8_t* keys, bool caps) override
    {
        const bool ctrl = keys[input::kKeyLeftCtrl] != 0 || keys[input::kKeyRightCtrl] != 0;
        const bool alt = keys[input::kKeyLeftAlt] != 0 || keys[input::kKeyRightAlt] != 0;
        if (record.has_text != 0 && !(ctrl && !alt)) {
            return record.text;
        }
        return input::CharacterWithoutText(record.base_character, keys, caps);
    }

    JoystickStatus ReadJoystick(int slot, JoystickRead& out) override
    {
        if (slot < 0 || slot >= kJoystickSlots || !sticks_[slot].present) {
            return JoystickStatus::kAbsent;
        }
        if (sticks_[slot].joystick == nullptr || !sticks_[slot].attached) {
            return JoystickStatus::kLost;
        }
        out = sticks_[slot].state;
        return JoystickStatus::kOk;
    }

    void ReadMouse(MouseRead& out) override { out = mouse_; }

private:
    struct Stick {
        bool present = false;  // the slot holds a device of the set
        SDL_Joystick* joystick = nullptr;  // null while the device is unplugged
        SDL_JoystickID id = -1;
        SDL_JoystickGUID guid{};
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

    // A device of the set plugged in again takes its own slot back: the
    // first lost slot of the same kind of device.
    void ReattachJoystick(int device_index)
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
        const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(device_index);
        for (const Stick& s : sticks_) {
            if (s.joystick != nullptr && s.id == id) {
                return;  // already open
            }
        }
        for (Stick& s : sticks_) {
            if (!s.present || s.joystick != nullptr || std::memcmp(&s.guid, &guid, sizeof(guid)) != 0) {
                continue;
            }
            SDL_Joystick* joystick = SDL_JoystickOpen(device_index);
            if (joystick == nullptr) {
                return;
            }
            s.joystick = joystick;
            s.id = SDL_JoystickInstanceID(joystick);
            s.attached = true;
            s.state = JoystickRead{};
            return;
        }
    }

    void OpenJoystick(int device_index)
    {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
        int free_slot = -1;
        for (int j = 0; j < kJoystickSlots; ++j) {
            if (sticks_[j].present && sticks_[j].id == id) {
                return;  // already open
            }
            if (!sticks_[j].present && free_slot < 0) {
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
        s.present = true;
        s.joystick = joystick;
        s.id = SDL_JoystickInstanceID(joystick);
        s.guid = SDL_JoystickGetGUID(joystick);
        s.attached = true;
        s.state = JoystickRead{};
    }

    bool active_ = false;
    bool joysticks_ready_ = false;
    bool caps_ = false;
    uint8_t keys_[input::kKeyboardKeys] = {};
    input::KeyRecord records_[kKeyRecordCapacity];
    int record_count_ = 0;
    int text_record_ = -1;  // the key-down record that text events go to, or -1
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

[[maybe_unused]] const bool g_registered = core::RegisterSubsystem(&kHooks);

}  // namespace

int32_t JoystickAxisOfSdl(int16_t value)
{
    return value >= 0 ? value * 1000 / 32767 : value * 1000 / 32768;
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
