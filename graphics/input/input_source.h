// The layer below the input state: where key states, key records, joystick
// readings and the mouse come from. The SDL backend (graphics/platform/) is
// the one in production; ScriptedInput plays given states for tests.
//
// Every call is made under the library mutex: Create*/Read* from
// QVD_SetVideoMode and QVD_UpdateInput on the caller's thread, Release from
// command 2 on the library thread.
#pragma once

#include <cstdint>

namespace qvd::input {

inline constexpr int kKeyboardKeys = 256;
inline constexpr int kKeyRecordCapacity = 32;
inline constexpr int kJoystickSlots = 8;
inline constexpr int kJoystickButtons = 16;

// A buffered key record: key code 0-255, down or up, and what the source
// learnt of the key's character when it was pressed, for its Character():
// the layout's unshifted character of the key (0 when it gives none) and,
// when the system translated the press, the characters it gave (low byte
// the first, high byte a second one; Windows-1252).
struct KeyRecord {
    uint8_t code = 0;
    uint8_t down = 0;
    uint8_t has_text = 0;
    uint16_t base_character = 0;
    uint16_t text = 0;
};

enum class ReadResult : uint8_t {
    kOk,
    kOverflow,  // records were lost: those read are valid
    kLost,      // the device was taken away; it is acquired again later
    kFailed,
};

struct KeyboardRead {
    uint8_t keys[kKeyboardKeys];  // 1 held, 0 not
    KeyRecord records[kKeyRecordCapacity];
    int count;
};

struct JoystickRead {
    int32_t x = 0;  // -1000..1000
    int32_t y = 0;
    uint32_t buttons = 0;  // bit i = button i + 1, the first 16 buttons
};

// kAbsent: the slot holds no device; kLost: it holds one that cannot be read
// now (taken away or unplugged). A source keeps the set of devices it had
// when the keyboard was created until it is released.
enum class JoystickStatus : uint8_t { kAbsent, kOk, kLost };

struct MouseRead {
    int32_t x = 0;  // client coordinates
    int32_t y = 0;
    uint32_t buttons = 0;  // 1 left, 2 middle, 4 right
    int32_t wheel = 0;     // accumulated, 120 units a notch
};

class InputSource {
public:
    virtual ~InputSource() = default;

    // At QVD_SetVideoMode: true when a keyboard exists; caps_on is the
    // system's caps-lock toggle. Forgets records waiting from before.
    virtual bool CreateKeyboard(bool& caps_on) = 0;
    // The immediate state of the 256 keys and the key records since the last
    // read (at most 32, oldest first).
    virtual ReadResult ReadKeyboard(KeyboardRead& out) = 0;
    // The character of a key-down record with the source's keyboard layout
    // (low byte the first, high byte a second one; 0 for none). keys is the
    // current key array and caps the caps-lock toggle the state keeps.
    virtual uint16_t Character(const KeyRecord& record, const uint8_t* keys, bool caps) = 0;
    virtual JoystickStatus ReadJoystick(int slot, JoystickRead& out) = 0;
    virtual void ReadMouse(MouseRead& out) = 0;
    // Command 2: the devices are released.
    virtual void Release() {}
};

// The source QVD_SetVideoMode sets up: the SDL backend unless replaced.
// Null restores the SDL backend. The caller keeps ownership and keeps the
// source alive while it is installed; it takes effect at the next
// QVD_SetVideoMode.
void SetInputSource(InputSource* source);
InputSource& CurrentInputSource();

// The SDL backend (graphics/platform/sdl_input.cpp).
InputSource& SdlInputSource();

}  // namespace qvd::input
