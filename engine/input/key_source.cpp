/*
 * Keeps the one installed key source and converts between key arrays and button masks through
 * kButtonBindings. A scripted source holds the current keys and those of the update before, so
 * BeginUpdate has to run before a new frame's keys are set, as NextFrame does.
 */
#include "input/key_source.h"

#include <cstring>
#include <utility>

namespace {
KeyStateSource* gKeySource = nullptr;
}

KeyStateSource* SetKeyStateSource(KeyStateSource* source) {
    KeyStateSource* previous = gKeySource;
    gKeySource = source;
    return previous;
}

KeyStateSource* GetKeyStateSource() { return gKeySource; }

ButtonMask ButtonMaskFromKeys(const uint8_t* keys) {
    if (!keys) return 0;
    ButtonMask mask = 0;
    for (const ButtonBinding& b : kButtonBindings) {
        // Either device sets the bit. The kNoKey test comes first so that a missing binding is not
        // used as an index.
        if ((b.keyboard != kNoKey && keys[b.keyboard]) || (b.joystick != kNoKey && keys[b.joystick])) {
            mask |= b.bit;
        }
    }
    return mask;
}

ScriptedKeyStateSource::ScriptedKeyStateSource() {
    std::memset(keys_, 0, sizeof keys_);
    std::memset(old_, 0, sizeof old_);
}

void ScriptedKeyStateSource::BeginUpdate() { std::memcpy(old_, keys_, sizeof old_); }

void ScriptedKeyStateSource::SetKey(uint16_t code, bool held) {
    if (code < kKeyStateCount) keys_[code] = held ? 1 : 0;
}

void ScriptedKeyStateSource::ReleaseAll() { std::memset(keys_, 0, sizeof keys_); }

void ScriptedKeyStateSource::HoldOnly(std::initializer_list<uint16_t> codes) {
    ReleaseAll();
    for (uint16_t c : codes) SetKey(c, true);
}

void ScriptedKeyStateSource::HoldButtons(uint32_t mask) {
    ReleaseAll();
    for (const ButtonBinding& b : kButtonBindings) {
        if (!(mask & b.bit)) continue;
        SetKey(b.keyboard != kNoKey ? b.keyboard : b.joystick, true);
    }
}

void ScriptedKeyStateSource::SetButtonScript(std::vector<uint32_t> masks) {
    script_ = std::move(masks);
    next_ = 0;
}

bool ScriptedKeyStateSource::NextFrame() {
    BeginUpdate();
    if (next_ >= script_.size()) {
        // The last frame's keys were just saved as old, so the end of the script shows up as a
        // release.
        ReleaseAll();
        return false;
    }
    HoldButtons(script_[next_++]);
    return true;
}
