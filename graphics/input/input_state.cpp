/*
 * Turns device readings into key arrays, mouse and joystick state and queued events. Setup binds a
 * source and takes the starting values. Update then advances the clock, makes a copy of the
 * current keys the new current array, and reads keyboard, joysticks and mouse in that order. The
 * order matters: mouse events carry the modifiers of the keys just read, and key repeat and double
 * clicks are timed by the clock just advanced. Release drops the source, after which updates read
 * no device until the next Setup.
 */
#include "input/input_state.h"

#include <cstdlib>
#include <cstring>

namespace qvd::input {

void InputState::Setup(InputSource* source, int64_t now_ns)
{
    source_ = source;
    clock_ms_ = 0;
    clock_rest_ns_ = 0;
    clock_last_ns_ = now_ns;
    std::memset(keys_, 0, sizeof(keys_));
    current_ = keys_[0];

    bool caps = false;
    keyboard_ = source_ != nullptr && source_->CreateKeyboard(caps);
    caps_ = caps ? 1 : 0;
    keyboard_enabled_ = keyboard_;
    keyboard_acquired_ = false;
    repeat_on_ = false;

    mouse_x_ = mouse_y_ = wheel_ = 0;
    buttons_ = 0;
    old_mouse_x_ = old_mouse_y_ = old_wheel_ = 0;
    old_buttons_ = 0;
    click_time_ = click_x_ = click_y_ = 0;
    click_pending_ = false;
    if (source_ != nullptr) {
        // The wheel is counted from where the source stands now.
        MouseRead m;
        // Only the wheel is taken over. Position and buttons stay 0, so the first update reports a
        // move if the pointer is not at 0,0, and a press for a button already held.
        source_->ReadMouse(m);
        wheel_ = old_wheel_ = m.wheel;
    }

    for (int j = 0; j < kJoystickSlots; ++j) {
        Slot& s = joysticks_[j];
        s = Slot{};
        s.enabled = true;
        JoystickRead r;
        // Only the status counts here, the reading is dropped. A device that is lost at this
        // moment still claims its slot and can be read later.
        s.present = source_ != nullptr && source_->ReadJoystick(j, r) != JoystickStatus::kAbsent;
    }
}

void InputState::Release()
{
    if (source_ != nullptr) {
        source_->Release();
    }
    source_ = nullptr;
    keyboard_ = false;
    keyboard_enabled_ = false;
    keyboard_acquired_ = false;
    repeat_on_ = false;
    for (Slot& s : joysticks_) {
        s.present = false;
    }
}

void InputState::Update(int64_t now_ns, core::EventRing& ring)
{
    AdvanceClock(now_ns);
    uint8_t* other = current_ == keys_[0] ? keys_[1] : keys_[0];
    // The copy carries the last keys forward: UpdateKeyboard takes the earlier modifiers from it
    // before writing the new states over it.
    std::memcpy(other, current_, kKeyCodes);
    current_ = other;
    UpdateKeyboard(ring);
    for (int j = 0; j < kJoystickSlots; ++j) {
        UpdateJoystick(j);
    }
    UpdateMouse(ring);
}

// Whole milliseconds pass into the clock; the fraction is carried.
void InputState::AdvanceClock(int64_t now_ns)
{
    int64_t elapsed = now_ns - clock_last_ns_;
    clock_last_ns_ = now_ns;
    // A clock that steps back counts as no time passed; the next update measures from the new
    // reading.
    if (elapsed < 0) {
        elapsed = 0;
    }
    clock_rest_ns_ += elapsed;
    // Two updates 1,600,000 ns apart give 1 ms with 600,000 ns left, then 2 ms with 200,000 ns
    // left: 3 ms in all, where dropping the fractions would give 2.
    clock_ms_ += static_cast<int32_t>(clock_rest_ns_ / 1000000);
    clock_rest_ns_ %= 1000000;
}

void InputState::ClearKeyboardKeys()
{
    // Clears the first 256 entries only; the joystick keys above them belong to UpdateJoystick.
    std::memset(current_, 0, kKeyboardKeys);
    repeat_on_ = false;
}

void InputState::UpdateKeyboard(core::EventRing& ring)
{
    if (!keyboard_ || !keyboard_enabled_ || source_ == nullptr) {
        ClearKeyboardKeys();
        return;
    }
    keyboard_acquired_ = true;
    // Must be taken before the read results are stored: these are the modifiers as the last update
    // left them, the starting point for replaying the records.
    const uint32_t m0 = ModifierMask(current_);

    read_.count = 0;
    const ReadResult result = source_->ReadKeyboard(read_);
    if (result == ReadResult::kLost || result == ReadResult::kFailed) {
        if (result == ReadResult::kLost) {
            keyboard_acquired_ = false;
        }
        ClearKeyboardKeys();
        return;
    }
    for (int i = 0; i < kKeyboardKeys; ++i) {
        current_[i] = read_.keys[i] != 0 ? 1 : 0;
    }
    const uint32_t m1 = ModifierMask(current_);
    // The release of the repeating key may be among the lost records, and the key would then
    // repeat without end. A key-down record that was read can start the repeat again below.
    if (result == ReadResult::kOverflow) {
        repeat_on_ = false;
    }

    // Follows the modifiers record by record, so each press carries those held at its own moment.
    // With left shift down, A down and left shift up in one read, A still gets the shift bit
    // although the final array has none.
    uint32_t running = m0;
    // Keeps the loop inside the record array whatever count the source reports.
    const int count = read_.count < kKeyRecordCapacity ? read_.count : kKeyRecordCapacity;
    for (int i = 0; i < count; ++i) {
        const KeyRecord& r = read_.records[i];
        const uint32_t bit = ModifierKeyBit(r.code);
        if (r.down != 0) {
            repeat_on_ = false;
            uint16_t character = 0;
            if (bit != 0) {
                running |= bit;
            } else {
                character = source_->Character(r, current_, caps_ != 0);
            }
            QVD_Event* e = ring.Push(QVD_EVENT_KEYDOWN);
            if (e != nullptr) {
                e->scancode = r.code;
                e->value1 = character;
                e->value2 = static_cast<uint16_t>(running);
                e->flag = 0;
                if (r.code == kKeyCapsLock) {
                    caps_ ^= 1;
                }
                // The latest ordinary key takes over the repeat. A modifier press has already
                // stopped it above and starts none.
                if (bit == 0) {
                    repeat_on_ = true;
                    repeat_key_ = r.code;
                    repeat_character_ = character;
                    // The loop below waits one interval beyond this time: a key pressed at 1000 ms
                    // sets 1200 and repeats first at 1240.
                    repeat_next_ = clock_ms_ + kFirstRepeatDelayMs;
                }
            }
        } else {
            // Letting go of any other key leaves the repeat running.
            if (repeat_on_ && repeat_key_ == r.code) {
                repeat_on_ = false;
            }
            running &= ~bit;
            QVD_Event* e = ring.Push(QVD_EVENT_KEYUP);
            if (e != nullptr) {
                e->scancode = r.code;
                e->value1 = 0;
                e->value2 = 0;
                e->flag = 0;
            }
        }
    }

    int repeats = 0;
    // Catches up on the intervals passed since the last update. With repeat_next_ at 1200 and the
    // clock at 1330, three repeats are pushed and repeat_next_ ends at 1320; the 10 ms left count
    // towards the next one.
    while (repeat_on_ && clock_ms_ - repeat_next_ >= kRepeatIntervalMs &&
           repeats < kMaxRepeatsPerUpdate) {
        QVD_Event* e = ring.Push(QVD_EVENT_KEYDOWN);
        if (e != nullptr) {
            e->scancode = repeat_key_;
            e->value1 = repeat_character_;
            e->value2 = static_cast<uint16_t>(m1);
            e->flag = 1;
        }
        repeat_next_ += kRepeatIntervalMs;
        ++repeats;
    }
    // At the limit the remaining backlog is dropped, so a long pause between updates does not
    // flood the ring in the updates that follow.
    if (repeats == kMaxRepeatsPerUpdate) {
        repeat_next_ = clock_ms_;
    }
}

void InputState::ClearJoystickKeys(int slot)
{
    std::memset(current_ + JoystickKey(slot, 0), 0, 32);
}

void InputState::UpdateJoystick(int slot)
{
    Slot& s = joysticks_[slot];
    s.old_x = s.x;
    s.old_y = s.y;
    s.old_buttons = s.buttons;
    // The devices are the ones found at the set-up: a slot empty then stays
    // empty, and a device that goes away keeps its slot, read as lost.
    if (!s.present || !s.enabled || source_ == nullptr) {
        return;
    }
    JoystickRead r;
    const JoystickStatus status = source_->ReadJoystick(slot, r);
    if (status != JoystickStatus::kOk) {
        // Lost or unplugged: nothing held.
        s.x = s.y = 0;
        s.buttons = 0;
        ClearJoystickKeys(slot);
        return;
    }
    // The clamp also keeps the values within the 16-bit fields that Joystick() fills.
    s.x = r.x < -1000 ? -1000 : (r.x > 1000 ? 1000 : r.x);
    s.y = r.y < -1000 ? -1000 : (r.y > 1000 ? 1000 : r.y);
    s.buttons = r.buttons & 0xFFFF;
    uint8_t* k = current_ + JoystickKey(slot, 0);
    // The comparison is strict: 800 leaves the key up, 801 sets it. The entries follow the
    // joystick key order left, right, up, down.
    k[0] = s.x < -kStickThreshold ? 1 : 0;
    k[1] = s.x > kStickThreshold ? 1 : 0;
    k[2] = s.y < -kStickThreshold ? 1 : 0;
    k[3] = s.y > kStickThreshold ? 1 : 0;
    for (int b = 0; b < kJoystickButtons; ++b) {
        k[4 + b] = (s.buttons >> b) & 1;
    }
}

void InputState::UpdateMouse(core::EventRing& ring)
{
    old_mouse_x_ = mouse_x_;
    old_mouse_y_ = mouse_y_;
    old_wheel_ = wheel_;
    old_buttons_ = buttons_;
    // Without a source the values stay equal to the old ones just saved, so no mouse event
    // follows.
    if (source_ != nullptr) {
        MouseRead m;
        source_->ReadMouse(m);
        mouse_x_ = m.x;
        mouse_y_ = m.y;
        wheel_ = m.wheel;
        buttons_ = m.buttons & 7;
    }

    if (mouse_x_ != old_mouse_x_ || mouse_y_ != old_mouse_y_) {
        QVD_Event* e = ring.Push(QVD_EVENT_MOUSEMOVE);
        if (e != nullptr) {
            // Coordinates are stored as their low 16 bits: -1 becomes 65535, so a reader has to
            // take them as signed to get it back.
            e->value1 = static_cast<uint16_t>(mouse_x_);
            e->value2 = static_cast<uint16_t>(mouse_y_);
        }
    }

    const uint16_t mods = static_cast<uint16_t>(ModifierMask(current_));
    // Tested at every update, not just at a press, so a pointer that strays and comes back has
    // lost its first click. A second press 224 ms later and 5 pixels away still counts; 225 ms or
    // 6 pixels does not.
    if (clock_ms_ - click_time_ >= kDoubleClickMs ||
        std::abs(mouse_x_ - click_x_) > kDoubleClickDistance ||
        std::abs(mouse_y_ - click_y_) > kDoubleClickDistance) {
        click_pending_ = false;
    }
    const uint32_t changed = buttons_ ^ old_buttons_;
    if ((changed & 1) != 0) {
        if ((buttons_ & 1) != 0) {
            QVD_Event* e = ring.Push(QVD_EVENT_LBUTTONDOWN);
            uint8_t flag = 0;
            if (click_pending_) {
                flag = 1;
                // The pair is used up, so three quick presses give flags 0, 1, 0 and not two
                // double clicks.
                click_pending_ = false;
            } else {
                click_time_ = clock_ms_;
                click_x_ = mouse_x_;
                click_y_ = mouse_y_;
                click_pending_ = true;
            }
            if (e != nullptr) {
                e->value2 = mods;
                e->flag = flag;
            }
        } else {
            ring.Push(QVD_EVENT_LBUTTONUP);
        }
    }
    if ((changed & 2) != 0) {
        QVD_Event* e =
            ring.Push((buttons_ & 2) != 0 ? QVD_EVENT_MBUTTONDOWN : QVD_EVENT_MBUTTONUP);
        if (e != nullptr) {
            e->value2 = mods;
        }
    }
    if ((changed & 4) != 0) {
        QVD_Event* e =
            ring.Push((buttons_ & 4) != 0 ? QVD_EVENT_RBUTTONDOWN : QVD_EVENT_RBUTTONUP);
        if (e != nullptr) {
            e->value2 = mods;
        }
    }
    if (wheel_ != old_wheel_) {
        QVD_Event* e = ring.Push(wheel_ > old_wheel_ ? QVD_EVENT_WHEELUP : QVD_EVENT_WHEELDOWN);
        if (e != nullptr) {
            // One event carries the whole turn since the last update: from 360 to 120 gives a
            // wheel-down event with -240.
            e->value3 = static_cast<int16_t>(wheel_ - old_wheel_);
        }
    }
}

uint32_t InputState::Mouse(int32_t* x, int32_t* y) const
{
    if (x != nullptr) {
        *x = mouse_x_;
    }
    if (y != nullptr) {
        *y = mouse_y_;
    }
    return buttons_;
}

QVD_JoystickState* InputState::Joystick(uint32_t index, QVD_JoystickState* out) const
{
    if (out == nullptr) {
        return nullptr;
    }
    *out = QVD_JoystickState{};
    // The index is tested first, so that a bad one never reaches the array.
    if (index >= static_cast<uint32_t>(kJoystickSlots) || !joysticks_[index].present) {
        return out;
    }
    const Slot& s = joysticks_[index];
    out->x = static_cast<int16_t>(s.x);
    out->y = static_cast<int16_t>(s.y);
    out->oldX = static_cast<int16_t>(s.old_x);
    out->oldY = static_cast<int16_t>(s.old_y);
    out->buttons = s.buttons;
    out->oldButtons = s.old_buttons;
    return out;
}

uint32_t InputState::Capabilities() const
{
    uint32_t caps = QVD_INPUT_MOUSE;
    if (keyboard_) {
        caps |= QVD_INPUT_KEYBOARD;
    }
    for (int j = 0; j < kJoystickSlots; ++j) {
        if (joysticks_[j].present) {
            // Slot j sets the bit j places above the first joystick's, so the joystick flags have
            // to be consecutive bits.
            caps |= QVD_INPUT_JOYSTICK1 << j;
        }
    }
    return caps;
}

}  // namespace qvd::input
