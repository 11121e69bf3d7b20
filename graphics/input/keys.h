// Key codes, the modifier mask, key names and characters.
//
// Key codes 0-255 are keyboard scan codes (PC set 1, extended keys + 0x80);
// 256 + 32 * j + n are the keys of joystick j (n 0 left, 1 right, 2 up,
// 3 down, 4-19 buttons 1-16; 20-31 never set).
#pragma once

#include <cstdint>

namespace qvd::input {

inline constexpr int kKeyCodes = 512;

enum : uint8_t {
    kKeyLeftShift = 42,
    kKeyRightShift = 54,
    kKeyLeftCtrl = 29,
    kKeyRightCtrl = 157,
    kKeyLeftAlt = 56,
    kKeyRightAlt = 184,
    kKeyCapsLock = 58,
    kKeyNumLock = 69,
    kKeyScrollLock = 70,
};

inline constexpr int JoystickKey(int joystick, int n) { return 256 + 32 * joystick + n; }

// The modifier mask (QVD_MOD_*) of a key array of at least 256 bytes.
uint32_t ModifierMask(const uint8_t* keys);

// The mask bit of a modifier key (shift, ctrl, caps, num and scroll lock),
// 0 for every other key: modifier keys give no character and no repeat.
// The alt keys are not modifier keys in this sense.
uint32_t ModifierKeyBit(uint8_t code);

// The name of a key code (null for 0 and for codes of 512 or more; "?" for
// codes without a name).
const char* KeyName(uint32_t code);

// The unshifted character of a key on the US layout (0 when it gives none).
uint16_t UsLayoutCharacter(uint8_t code);

// The character a key gives on the US layout: base is its unshifted
// character; keys is the current key array (shift, ctrl and alt are taken
// from it), caps the caps-lock toggle. 0 when the key gives no character.
// The scripted keyboard's layout; the system's layout translates its own.
uint16_t TranslateCharacter(uint16_t base, const uint8_t* keys, bool caps);

// The first two characters of a UTF-8 text in Windows-1252, low byte the
// first, high byte the second; characters the code page lacks and broken
// sequences are left out (0 when none is left).
uint16_t CharactersOfUtf8(const char* text);

// The character of a key that the system gave no text for, from its
// unshifted character on the active layout: with ctrl (and no alt) a letter
// gives its control character; control characters (return, tab,
// backspace, escape) are given as they are; any other key gives its plain
// character only when no shift, alt or caps lock could have changed it.
uint16_t CharacterWithoutText(uint16_t base, const uint8_t* keys, bool caps);

}  // namespace qvd::input
