// The input state the library keeps: the two key arrays, the keyboard with
// its auto-repeat, the joystick slots, the mouse with its double clicks and
// the input clock. Events go into an EventRing. Platform-free: the devices
// are read through an InputSource. Every call is made under the library
// mutex.
#pragma once

#include <cstdint>

#include "core/event_ring.h"
#include "input/input_source.h"
#include "input/keys.h"
#include "vantrel_qvd.h"

namespace qvd::input {

inline constexpr int32_t kFirstRepeatDelayMs = 200;
inline constexpr int32_t kRepeatIntervalMs = 40;
inline constexpr int kMaxRepeatsPerUpdate = 11;
inline constexpr int32_t kDoubleClickMs = 225;
inline constexpr int32_t kDoubleClickDistance = 5;
inline constexpr int32_t kStickThreshold = 800;

class InputState {
public:
    // The set-up of QVD_SetVideoMode: starts the clock at now, clears both
    // key arrays, creates the keyboard, resets the mouse, enables the
    // joysticks. The ring is reset by its owner.
    void Setup(InputSource* source, int64_t now_ns);
    // Command 2: the devices are released; keys read 0 afterwards.
    void Release();
    // QVD_UpdateInput after the device-lost check: advances the clock to
    // now, swaps the key arrays, reads keyboard, joysticks and mouse.
    void Update(int64_t now_ns, core::EventRing& ring);

    const uint8_t* Keys() const { return current_; }
    const uint8_t* OldKeys() const { return current_ == keys_[0] ? keys_[1] : keys_[0]; }
    uint32_t Modifiers() const { return ModifierMask(current_); }
    uint32_t Mouse(int32_t* x, int32_t* y) const;
    // Index 8 or more, or an absent joystick: a zeroed record.
    QVD_JoystickState* Joystick(uint32_t index, QVD_JoystickState* out) const;
    uint32_t Capabilities() const;

    int32_t ClockMs() const { return clock_ms_; }
    bool CapsToggle() const { return caps_ != 0; }
    bool Repeating() const { return repeat_on_; }

private:
    void AdvanceClock(int64_t now_ns);
    void UpdateKeyboard(core::EventRing& ring);
    void UpdateJoystick(int slot);
    void UpdateMouse(core::EventRing& ring);
    void ClearKeyboardKeys();
    void ClearJoystickKeys(int slot);

    InputSource* source_ = nullptr;

    uint8_t keys_[2][kKeyCodes] = {};
    uint8_t* current_ = keys_[0];

    int32_t clock_ms_ = 0;
    int64_t clock_rest_ns_ = 0;
    int64_t clock_last_ns_ = 0;

    // Keyboard.
    bool keyboard_ = false;
    bool keyboard_enabled_ = false;
    bool keyboard_acquired_ = false;
    uint8_t caps_ = 0;
    bool repeat_on_ = false;
    uint8_t repeat_key_ = 0;
    uint16_t repeat_character_ = 0;
    int32_t repeat_next_ = 0;
    KeyboardRead read_{};

    // Joysticks.
    struct Slot {
        bool present = false;
        bool enabled = false;
        int32_t x = 0;
        int32_t y = 0;
        uint32_t buttons = 0;
        int32_t old_x = 0;
        int32_t old_y = 0;
        uint32_t old_buttons = 0;
    };
    Slot joysticks_[kJoystickSlots];

    // Mouse.
    int32_t mouse_x_ = 0;
    int32_t mouse_y_ = 0;
    int32_t wheel_ = 0;
    uint32_t buttons_ = 0;
    int32_t old_mouse_x_ = 0;
    int32_t old_mouse_y_ = 0;
    int32_t old_wheel_ = 0;
    uint32_t old_buttons_ = 0;
    int32_t click_time_ = 0;
    int32_t click_x_ = 0;
    int32_t click_y_ = 0;
    bool click_pending_ = false;
};

}  // namespace qvd::input
