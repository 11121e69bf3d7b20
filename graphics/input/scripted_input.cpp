/*
 * Keeps a pretend keyboard, mouse and set of joysticks in plain members, which the setters change
 * under the library mutex and the InputSource overrides read. The overrides take no lock
 * themselves, so their caller must hold that mutex if setters may run on another thread. For the
 * keyboard, held_ is the current state and reported_ is what earlier records have told the reader;
 * ReadKeyboard emits the difference and brings reported_ up to date.
 */
#include "input/scripted_input.h"

#include <cstring>

#include "core/library.h"
#include "core/support.h"
#include "input/keys.h"

namespace qvd::input {

namespace {

// Takes the library mutex when it exists (the source may be used before
// QVD_Init, or by a test of the input state alone).
class OptionalLibraryLock {
public:
    OptionalLibraryLock() : mutex_(core::LibraryMutex())
    {
        // Lock is not tried on a mutex that was never created, and locked_ keeps the destructor
        // from releasing what was not taken.
        locked_ = mutex_.IsCreated() && mutex_.Lock();
    }
    ~OptionalLibraryLock()
    {
        if (locked_) {
            mutex_.Unlock();
        }
    }
    OptionalLibraryLock(const OptionalLibraryLock&) = delete;
    OptionalLibraryLock& operator=(const OptionalLibraryLock&) = delete;

private:
    Mutex& mutex_;
    bool locked_ = false;
};

}  // namespace

ScriptedInput::ScriptedInput() = default;

void ScriptedInput::SetKey(uint8_t code, bool down)
{
    OptionalLibraryLock lock;
    held_[code] = down ? 1 : 0;
}

void ScriptedInput::ReleaseAllKeys()
{
    OptionalLibraryLock lock;
    std::memset(held_, 0, sizeof(held_));
    // Frames still queued would press keys again at the next read. reported_ is left alone so that
    // the releases still produce key-up records.
    frames_.clear();
}

void ScriptedInput::QueueFrame(const std::vector<uint8_t>& held_codes)
{
    OptionalLibraryLock lock;
    frames_.push_back(held_codes);
}

int ScriptedInput::QueuedFrames() const
{
    OptionalLibraryLock lock;
    return static_cast<int>(frames_.size());
}

void ScriptedInput::SetKeyboardPresent(bool present)
{
    OptionalLibraryLock lock;
    keyboard_present_ = present;
}

void ScriptedInput::SetCapsLock(bool on)
{
    OptionalLibraryLock lock;
    caps_ = on;
}

void ScriptedInput::FailNextKeyboardRead(ReadResult result)
{
    OptionalLibraryLock lock;
    // Holds one result only: a second call before the read replaces the first.
    next_result_ = result;
}

void ScriptedInput::SetJoystick(int slot, const JoystickRead& state)
{
    OptionalLibraryLock lock;
    if (slot >= 0 && slot < kJoystickSlots) {
        // Giving a state also plugs the stick in and ends an earlier loss.
        sticks_[slot].status = JoystickStatus::kOk;
        sticks_[slot].state = state;
    }
}

void ScriptedInput::UnplugJoystick(int slot)
{
    OptionalLibraryLock lock;
    if (slot >= 0 && slot < kJoystickSlots) {
        sticks_[slot] = Stick{};
    }
}

void ScriptedInput::LoseJoystick(int slot, bool lost)
{
    OptionalLibraryLock lock;
    // An absent stick is skipped, since lost == false would otherwise make it appear as connected.
    if (slot >= 0 && slot < kJoystickSlots && sticks_[slot].status != JoystickStatus::kAbsent) {
        sticks_[slot].status = lost ? JoystickStatus::kLost : JoystickStatus::kOk;
    }
}

void ScriptedInput::SetMouse(int32_t x, int32_t y, uint32_t buttons)
{
    OptionalLibraryLock lock;
    mouse_.x = x;
    mouse_.y = y;
    mouse_.buttons = buttons;
}

void ScriptedInput::AddWheel(int32_t delta)
{
    OptionalLibraryLock lock;
    mouse_.wheel += delta;
}

bool ScriptedInput::CreateKeyboard(bool& caps_on)
{
    caps_on = caps_;
    // A new keyboard reports what is held now as new presses.
    std::memset(reported_, 0, sizeof(reported_));
    return keyboard_present_;
}

ReadResult ScriptedInput::ReadKeyboard(KeyboardRead& out)
{
    out.count = 0;
    // A frame replaces the whole held state, including keys set by SetKey, and an empty frame
    // releases everything. It is used up even when the read then reports a forced failure.
    if (!frames_.empty()) {
        std::memset(held_, 0, sizeof(held_));
        for (uint8_t code : frames_.front()) {
            held_[code] = 1;
        }
        frames_.pop_front();
    }
    const ReadResult forced = next_result_;
    next_result_ = ReadResult::kOk;
    if (forced == ReadResult::kLost || forced == ReadResult::kFailed) {
        // The device forgets its state; keys held afterwards are new presses.
        std::memset(reported_, 0, sizeof(reported_));
        return forced;
    }
    bool overflow = forced == ReadResult::kOverflow;
    // Pass 0 emits ups and pass 1 downs: with code 30 reported and only 31 held, the records are
    // 30 up, then 31 down.
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t wanted = pass == 0 ? 0 : 1;
        for (int code = 0; code < kKeyboardKeys; ++code) {
            if (held_[code] != wanted || reported_[code] == wanted) {
                continue;
            }
            if (out.count == kKeyRecordCapacity) {
                // reported_ stays unchanged for a key that found no room, so a later read picks it
                // up. With 40 new presses, the first read gives 32 records and kOverflow, and the
                // next gives the other 8 if they are still held.
                overflow = true;
                continue;
            }
            KeyRecord& r = out.records[out.count++];
            r.code = static_cast<uint8_t>(code);
            r.down = wanted;
            r.has_text = 0;
            r.base_character = UsLayoutCharacter(static_cast<uint8_t>(code));
            r.text = 0;
            reported_[code] = wanted;
        }
    }
    std::memcpy(out.keys, held_, sizeof(held_));
    return overflow ? ReadResult::kOverflow : ReadResult::kOk;
}

uint16_t ScriptedInput::Character(const KeyRecord& record, const uint8_t* keys, bool caps)
{
    return TranslateCharacter(record.base_character, keys, caps);
}

JoystickStatus ScriptedInput::ReadJoystick(int slot, JoystickRead& out)
{
    if (slot < 0 || slot >= kJoystickSlots) {
        return JoystickStatus::kAbsent;
    }
    // The stored state is copied out for a lost or absent stick too; only a slot out of range
    // leaves out untouched.
    out = sticks_[slot].state;
    return sticks_[slot].status;
}

// Reading does not clear the wheel, so it stays a running total of the AddWheel calls.
void ScriptedInput::ReadMouse(MouseRead& out) { out = mouse_; }

void ScriptedInput::Release() { ++releases_; }

}  // namespace qvd::input
