// Where the input mapping reads key states from.
//
// The game reads the library's key array (QVD_GetKeyState). The mapping goes
// through this small interface instead, so that a test or a headless run can
// supply the keys of each frame itself. Main installs the library-backed
// source at start-up; with no source installed no key is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "input/button_mask.h"

class KeyStateSource {
public:
    virtual ~KeyStateSource() = default;
    // The current key array: kKeyStateCount bytes indexed by key code, nonzero
    // while held; null when no array is available (nothing held).
    virtual const uint8_t* KeyStates() = 0;
    // The key array of the update before (what the library keeps as the
    // old key states); null when the source keeps none (nothing was held).
    virtual const uint8_t* OldKeyStates() { return nullptr; }
};

// Installs the source that ReadInputKeys reads (null: no keys held) and
// returns the previous one.
KeyStateSource* SetKeyStateSource(KeyStateSource* source);
KeyStateSource* GetKeyStateSource();

// The library's key states (QVD_GetKeyState): the source of the game.
KeyStateSource& LibraryKeyStates();

// Keys set by hand or by a per-frame script, for tests and headless runs.
class ScriptedKeyStateSource : public KeyStateSource {
public:
    ScriptedKeyStateSource();
    const uint8_t* KeyStates() override { return keys_; }
    const uint8_t* OldKeyStates() override { return old_; }
    // The start of an input update: the keys held so far become the old ones.
    void BeginUpdate();

    void SetKey(uint16_t code, bool held);
    void ReleaseAll();
    // Holds exactly the given keys.
    void HoldOnly(std::initializer_list<uint16_t> codes);
    // Holds exactly the keyboard keys (or, for ButtonJoy3 and ButtonJoy4,
    // the joystick buttons) that produce the given ButtonMask.
    void HoldButtons(uint32_t mask);

    // A script of ButtonMasks, one per frame: NextFrame() holds the buttons
    // of the next entry (HoldButtons) and returns false, holding nothing,
    // once the script is used up.
    void SetButtonScript(std::vector<uint32_t> masks);
    bool NextFrame();

private:
    uint8_t keys_[kKeyStateCount];
    uint8_t old_[kKeyStateCount];
    std::vector<uint32_t> script_;
    size_t next_ = 0;
};
