// ButtonMask: 32 bits of logical buttons, built once per frame from the key
// states of the keyboard and joystick 1, and the unit of input recordings.
//
// Key codes are the library's: 0-255 keyboard scan codes, 256 + n for
// joystick 1 (n 0 left, 1 right, 2 up, 3 down, 4.. buttons 1..).
#pragma once

#include <cstdint>

using ButtonMask = uint32_t;

enum ButtonMaskBit : uint32_t {
    ButtonLeft = 0x1,
    ButtonRight = 0x2,
    ButtonUp = 0x4,
    ButtonDown = 0x8,
    ButtonS = 0x10,
    ButtonF = 0x20,
    ButtonA = 0x40,
    ButtonJoy3 = 0x80,   // also the edge of trigger A (key Q)
    ButtonJoy4 = 0x100,  // also the edge of trigger B (key W)
    ButtonEnter = 0x200,
    ButtonFast = 0x400,  // grave key "^": fast forward, always taken live
    ButtonSlow = 0x800,  // left shift: slow motion, always taken live
    ButtonTab = 0x1000,
    ButtonPageUp = 0x2000,
    ButtonPageDown = 0x4000,
    ButtonF1 = 0x8000,
    ButtonF2 = 0x10000,
    ButtonF3 = 0x20000,
    ButtonF4 = 0x40000,
    ButtonF5 = 0x80000,
    ButtonF6 = 0x100000,
    ButtonF7 = 0x200000,
    ButtonD = 0x400000,
    ButtonEscape = 0x800000,
    ButtonF8 = 0x1000000,
    ButtonF9 = 0x2000000,
    ButtonF10 = 0x4000000,
};

constexpr uint32_t kButtonDirections = ButtonLeft | ButtonRight | ButtonUp | ButtonDown;
// Bits the live keys may set; nothing above ButtonF10 is ever set.
constexpr uint32_t kButtonMaskDefined = 0x7FFFFFF;
// The bits a playback takes from the live keys instead of the recording.
constexpr uint32_t kButtonLiveDuringPlayback = ButtonFast | ButtonSlow;

// Key codes the mapping reads.
namespace KeyCode {
constexpr uint16_t Escape = 1;
constexpr uint16_t Tab = 15;
constexpr uint16_t Q = 16;
constexpr uint16_t W = 17;
constexpr uint16_t Return = 28;
constexpr uint16_t A = 30;
constexpr uint16_t S = 31;
constexpr uint16_t D = 32;
constexpr uint16_t F = 33;
constexpr uint16_t Grave = 41;
constexpr uint16_t LeftShift = 42;
constexpr uint16_t F1 = 59;   // F1..F10 are 59..68
constexpr uint16_t F10 = 68;
constexpr uint16_t Up = 200;
constexpr uint16_t PageUp = 201;
constexpr uint16_t Left = 203;
constexpr uint16_t Right = 205;
constexpr uint16_t Down = 208;
constexpr uint16_t PageDown = 209;
constexpr uint16_t Joy1Left = 256;
constexpr uint16_t Joy1Right = 257;
constexpr uint16_t Joy1Up = 258;
constexpr uint16_t Joy1Down = 259;
constexpr uint16_t Joy1Button1 = 260;  // buttons 1..5 are 260..264
constexpr uint16_t Joy1Button5 = 264;
}  // namespace KeyCode

constexpr int kKeyStateCount = 512;
constexpr uint16_t kNoKey = 0;  // code 0 is no key

// One row of the mapping: a bit and the keyboard and joystick keys that set it.
struct ButtonBinding {
    uint32_t bit;
    uint16_t keyboard;  // kNoKey: none
    uint16_t joystick;  // kNoKey: none
};

inline constexpr ButtonBinding kButtonBindings[] = {
    {ButtonLeft, KeyCode::Left, KeyCode::Joy1Left},
    {ButtonRight, KeyCode::Right, KeyCode::Joy1Right},
    {ButtonUp, KeyCode::Up, KeyCode::Joy1Up},
    {ButtonDown, KeyCode::Down, KeyCode::Joy1Down},
    {ButtonS, KeyCode::S, 260},
    {ButtonF, KeyCode::F, 261},
    {ButtonA, KeyCode::A, kNoKey},
    {ButtonJoy3, kNoKey, 262},
    {ButtonJoy4, kNoKey, 263},
    {ButtonEnter, KeyCode::Return, 264},
    {ButtonFast, KeyCode::Grave, kNoKey},
    {ButtonSlow, KeyCode::LeftShift, kNoKey},
    {ButtonTab, KeyCode::Tab, kNoKey},
    {ButtonPageUp, KeyCode::PageUp, kNoKey},
    {ButtonPageDown, KeyCode::PageDown, kNoKey},
    {ButtonF1, 59, kNoKey},
    {ButtonF2, 60, kNoKey},
    {ButtonF3, 61, kNoKey},
    {ButtonF4, 62, kNoKey},
    {ButtonF5, 63, kNoKey},
    {ButtonF6, 64, kNoKey},
    {ButtonF7, 65, kNoKey},
    {ButtonD, KeyCode::D, kNoKey},
    {ButtonEscape, KeyCode::Escape, kNoKey},
    {ButtonF8, 66, kNoKey},
    {ButtonF9, 67, kNoKey},
    {ButtonF10, 68, kNoKey},
};

// The mask of a key array (512 bytes, nonzero = held). A null array gives 0.
ButtonMask ButtonMaskFromKeys(const uint8_t* keys);
