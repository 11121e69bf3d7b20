// A scripted input source: plays given key states, joystick readings and
// mouse states, one frame per QVD_UpdateInput, with no device behind it.
// Key records are made from the difference between one frame's keys and
// the last (ups before downs, in key-code order), at most 32 a frame. Its
// keyboard has the US layout.
//
// Install it with SetInputSource before QVD_SetVideoMode. All calls into it
// from the test's thread take the library mutex, so it may be changed
// while the library runs.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "input/input_source.h"

namespace qvd::input {

class ScriptedInput final : public InputSource {
public:
    ScriptedInput();

    // Keys held from now on (keyboard codes 0-255), until changed.
    void SetKey(uint8_t code, bool down);
    void ReleaseAllKeys();
    // Queues frames: each update takes the next frame's held keys; when the
    // queue is empty the last keys stay held.
    void QueueFrame(const std::vector<uint8_t>& held_codes);
    int QueuedFrames() const;

    void SetKeyboardPresent(bool present);
    void SetCapsLock(bool on);
    // The next keyboard read reports this result once (lost, failed, overflow).
    void FailNextKeyboardRead(ReadResult result);

    void SetJoystick(int slot, const JoystickRead& state);
    void UnplugJoystick(int slot);
    void LoseJoystick(int slot, bool lost);

    void SetMouse(int32_t x, int32_t y, uint32_t buttons);
    void AddWheel(int32_t delta);

    bool CreateKeyboard(bool& caps_on) override;
    ReadResult ReadKeyboard(KeyboardRead& out) override;
    uint16_t Character(const KeyRecord& record, const uint8_t* keys, bool caps) override;
    JoystickStatus ReadJoystick(int slot, JoystickRead& out) override;
    void ReadMouse(MouseRead& out) override;
    void Release() override;

    int ReleaseCount() const { return releases_; }

private:
    bool keyboard_present_ = true;
    bool caps_ = false;
    ReadResult next_result_ = ReadResult::kOk;
    uint8_t held_[kKeyboardKeys] = {};
    uint8_t reported_[kKeyboardKeys] = {};
    std::deque<std::vector<uint8_t>> frames_;

    struct Stick {
        JoystickStatus status = JoystickStatus::kAbsent;
        JoystickRead state;
    };
    Stick sticks_[kJoystickSlots];
    MouseRead mouse_;
    int releases_ = 0;
};

}  // namespace qvd::input
