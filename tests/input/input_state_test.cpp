// The input state machine on the scripted source, with time given by hand:
// auto-repeat, modifiers and characters, the key arrays, the ring overflow,
// the mouse with double clicks and wheel, joysticks and the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/event_ring.h"
#include "input/input_state.h"
#include "input/scripted_input.h"
#include "vantrel_qvd.h"

namespace {

using qvd::core::EventRing;
using qvd::input::InputState;
using qvd::input::JoystickRead;
using qvd::input::ReadResult;
using qvd::input::ScriptedInput;

// Times are passed to Update in nanoseconds, so this is one millisecond.
constexpr int64_t kMs = 1000000;
// Scan codes, which are also the indices into the arrays from Keys() and OldKeys().
constexpr uint8_t kA = 30;
constexpr uint8_t kB = 48;

// Pairs an event with the clock after the update that produced it. Events from one update
// therefore share the same time.
struct Seen {
    int32_t time;
    QVD_Event event;
};

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // Runs before each test and again inside some of them, where it stands for setting a new video
    // mode. Devices are looked up here, so a test that changes which devices exist must call it
    // again before the change shows. now_ keeps running across the call.
    void Start()
    {
        state_.Setup(&source_, now_);
        ring_.ResetForVideoMode();
    }

    // One update at now + ms; the events it produced.
    std::vector<QVD_Event> Step(int64_t ms = 10)
    {
        // Time moves before the update, so a key set just before Step is seen at the new time.
        now_ += ms * kMs;
        state_.Update(now_, ring_);
        std::vector<QVD_Event> out;
        // Empties the ring after each update, which keeps tests that use Step away from its limit
        // of 64. Each event is copied before the next Pop, because Pop gives only a pointer.
        while (QVD_Event* e = ring_.Pop()) {
            out.push_back(*e);
        }
        return out;
    }

    std::vector<Seen> Run(int updates, int64_t ms = 10)
    {
        std::vector<Seen> all;
        for (int i = 0; i < updates; ++i) {
            for (const QVD_Event& e : Step(ms)) {
                all.push_back({state_.ClockMs(), e});
            }
        }
        return all;
    }

    // Starts well above zero, so a clock that reported the raw time and not the time since the
    // set-up would be noticed.
    int64_t now_ = 5000 * kMs;
    // Declared before state_, which is given a pointer to it, and so destroyed after it.
    ScriptedInput source_;
    InputState state_;
    EventRing ring_;
};

TEST_F(InputStateTest, HoldingAKeyRepeatsAfter240MsThenEvery40Ms)
{
    source_.SetKey(kA, true);
    std::vector<QVD_Event> first = Step();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, QVD_EVENT_KEYDOWN);
    EXPECT_EQ(first[0].scancode, kA);
    EXPECT_EQ(first[0].value1, 'a');
    EXPECT_EQ(first[0].value2, 0);
    EXPECT_EQ(first[0].flag, 0);
    // The repeat times below are measured from the update that reported the press.
    const int32_t down_at = state_.ClockMs();

    // The rest of one second.
    std::vector<Seen> seen = Run(99);
    std::vector<int32_t> times;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.event.type, QVD_EVENT_KEYDOWN);
        EXPECT_EQ(s.event.scancode, kA);
        EXPECT_EQ(s.event.value1, 'a');
        EXPECT_EQ(s.event.flag, 1);
        times.push_back(s.time - down_at);
    }
    // Next repeat at +200, due once 40 ms have passed beyond it.
    std::vector<int32_t> expected;
    // Gives 240, 280 and so on up to 960, which is 19 repeats. The next would come at 1000 ms,
    // after the last update.
    for (int32_t t = 240; t <= 990; t += 40) {
        expected.push_back(t);
    }
    EXPECT_EQ(times, expected);

    source_.SetKey(kA, false);
    std::vector<QVD_Event> up = Step();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, QVD_EVENT_KEYUP);
    EXPECT_EQ(up[0].value1, 0);
    EXPECT_EQ(up[0].value2, 0);
    // Half a second without an event: the release has ended the repeat for good.
    EXPECT_TRUE(Run(50).empty());
}

TEST_F(InputStateTest, AStallGivesAtMost11RepeatsThenTheNormalRate)
{
    source_.SetKey(kA, true);
    Step();
    // One update 2000 ms after the press. Repeats at 240, 280 and so on up to 2000 would be 45,
    // but a single update gives no more than 11.
    std::vector<QVD_Event> burst = Step(2000);
    EXPECT_EQ(burst.size(), 11u);
    // The repeats missed in the stall are dropped and the schedule starts again from the time of
    // the burst: nothing after 39 ms, one event after 40.
    EXPECT_TRUE(Step(39).empty());
    EXPECT_EQ(Step(1).size(), 1u);
    EXPECT_TRUE(Step(39).empty());
    EXPECT_EQ(Step(1).size(), 1u);
}

TEST_F(InputStateTest, ShiftGivesNoCharacterAndNoRepeatAndShiftsTheNextKey)
{
    source_.SetKey(42, true);
    std::vector<QVD_Event> e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].scancode, 42);
    EXPECT_EQ(e[0].value1, 0);
    EXPECT_EQ(e[0].value2, QVD_MOD_LSHIFT);
    // A full second with shift held, long past the 240 ms at which another key would have begun to
    // repeat.
    EXPECT_TRUE(Run(100).empty());

    source_.SetKey(kA, true);
    e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value1, 'A');
    EXPECT_EQ(e[0].value2, QVD_MOD_LSHIFT);
    EXPECT_EQ(state_.Modifiers(), QVD_MOD_LSHIFT);
    // The repeats carry the modifiers of the state just read.
    source_.SetKey(29, true);
    // The run lasts 300 ms and A stays held, so its first repeat would have fallen inside it.
    std::vector<Seen> later = Run(30);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].event.scancode, 29);  // ctrl stops A's repeat
    EXPECT_EQ(later.size(), 1u);
}

TEST_F(InputStateTest, RepeatsCarryTheCurrentModifiers)
{
    source_.SetKey(kB, true);
    Step();
    source_.SetKey(56, true);  // left alt is no modifier key: it repeats itself
    // Alt goes down 10 ms into the run and repeats from 250 ms on. B is still held but stays
    // silent, because the newest key takes over the repeat.
    std::vector<Seen> seen = Run(30);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].event.scancode, 56);
    // Alt is no modifier key: its own key-down does not add its bit; the
    // repeats carry the mask of the state just read.
    EXPECT_EQ(seen[0].event.value2, 0);
    EXPECT_EQ(seen[1].event.scancode, 56);
    EXPECT_EQ(seen[1].event.flag, 1);
    EXPECT_EQ(seen[1].event.value2, QVD_MOD_LALT);
}

TEST_F(InputStateTest, CapsLockFlipsTheToggleOnEachPress)
{
    EXPECT_FALSE(state_.CapsToggle());
    source_.SetKey(58, true);
    std::vector<QVD_Event> e = Step();
    ASSERT_EQ(e.size(), 1u);
    // Unlike alt, caps lock already has its own bit in the event of its own press.
    EXPECT_EQ(e[0].value2, QVD_MOD_CAPSLOCK);
    EXPECT_TRUE(state_.CapsToggle());
    // Releasing the key leaves the toggle alone. It is needed so that a later press is a new
    // change from up to down.
    source_.SetKey(58, false);
    Step();
    source_.SetKey(kA, true);
    e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value1, 'A');
    // A must be released first, since a key that is still held would give no new key-down. The
    // toggle is still on when shift is added.
    source_.SetKey(kA, false);
    source_.SetKey(42, true);
    Step();
    source_.SetKey(kA, true);
    e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value1, 'a');  // shift with caps gives the small letter
    // The update after this lets the state see caps lock up, without which setting it again would
    // be no new press.
    source_.ReleaseAllKeys();
    Step();
    source_.SetKey(58, true);
    Step();
    EXPECT_FALSE(state_.CapsToggle());
}

TEST_F(InputStateTest, TheCapsToggleStartsFromTheSystem)
{
    source_.SetCapsLock(true);
    // The set-up reads the system's caps lock, and the one before the test ran with it off, so it
    // has to run again.
    Start();
    EXPECT_TRUE(state_.CapsToggle());
    source_.SetKey(kA, true);
    std::vector<QVD_Event> e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].value1, 'A');
}

TEST_F(InputStateTest, EachModifierKeyHasItsBit)
{
    // Each key is held alone and must give exactly its own bit. Caps lock is pressed before 69 and
    // 70 and its toggle stays on, yet these two show no 0x40, so that bit follows the held key and
    // not the toggle.
    const struct {
        uint8_t code;
        uint32_t bit;
    } cases[] = {{42, 0x1}, {54, 0x2}, {29, 0x4}, {157, 0x8}, {56, 0x10},
                 {184, 0x20}, {58, 0x40}, {69, 0x80}, {70, 0x100}};
    for (const auto& c : cases) {
        source_.ReleaseAllKeys();
        Step();
        source_.SetKey(c.code, true);
        Step();
        EXPECT_EQ(state_.Modifiers(), c.bit) << int(c.code);
    }
    source_.ReleaseAllKeys();
    Step();
    EXPECT_EQ(state_.Modifiers(), 0u);
}

TEST_F(InputStateTest, TheOldArrayHoldsThePreviousUpdate)
{
    // Each queued frame is the full set of held keys for one update: A, then B, then none.
    source_.QueueFrame({kA});
    source_.QueueFrame({kB});
    source_.QueueFrame({});
    Step();
    EXPECT_EQ(state_.Keys()[kA], 1);
    EXPECT_EQ(state_.OldKeys()[kA], 0);
    Step();
    EXPECT_EQ(state_.Keys()[kA], 0);
    EXPECT_EQ(state_.Keys()[kB], 1);
    EXPECT_EQ(state_.OldKeys()[kA], 1);
    Step();
    EXPECT_EQ(state_.Keys()[kB], 0);
    EXPECT_EQ(state_.OldKeys()[kB], 1);
    // Compares the addresses: the two states live in separate arrays, so reading one never shows
    // the other.
    EXPECT_NE(state_.Keys(), state_.OldKeys());
}

TEST_F(InputStateTest, ALostKeyboardReadsNothingHeldAndStopsTheRepeat)
{
    source_.SetKey(kA, true);
    Step();
    EXPECT_TRUE(state_.Repeating());
    // The key is still held at the source and only the read fails. The array is cleared without a
    // key-up event, so code that follows events alone does not learn of it.
    source_.FailNextKeyboardRead(ReadResult::kLost);
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(state_.Keys()[kA], 0);
    EXPECT_FALSE(state_.Repeating());
    // Read again at the next update: the held key is a new press.
    std::vector<QVD_Event> e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_KEYDOWN);
    EXPECT_EQ(state_.Keys()[kA], 1);
}

TEST_F(InputStateTest, ARecordOverflowStopsTheRepeat)
{
    source_.SetKey(kA, true);
    Step();
    // Only the event records are incomplete here. The key array is still filled from the device,
    // so A reads as held although its repeat has ended.
    source_.FailNextKeyboardRead(ReadResult::kOverflow);
    Step();
    EXPECT_FALSE(state_.Repeating());
    EXPECT_EQ(state_.Keys()[kA], 1);
}

TEST_F(InputStateTest, NoKeyboardMeansNoKeysAndNoCapabilityBit)
{
    source_.SetKeyboardPresent(false);
    // Whether there is a keyboard is decided in the set-up, so the missing device counts only from
    // here on.
    Start();
    source_.SetKey(kA, true);
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(state_.Keys()[kA], 0);
    EXPECT_EQ(state_.Capabilities(), QVD_INPUT_MOUSE);
}

TEST_F(InputStateTest, The65thEventSetsTheOverflowFlagUntilTheNextSetUp)
{
    std::vector<uint8_t> many;
    // Codes 2 to 33. One read gives at most 32 records, so the key-downs and key-ups need one
    // update each and together fill the ring with exactly 64 events.
    for (uint8_t c = 2; c < 2 + 32; ++c) {
        many.push_back(c);
    }
    source_.QueueFrame(many);  // 32 key-downs
    source_.QueueFrame({});    // 32 key-ups
    // Update is called directly because Step would empty the ring after each call.
    now_ += 10 * kMs;
    state_.Update(now_, ring_);
    now_ += 10 * kMs;
    state_.Update(now_, ring_);
    EXPECT_EQ(ring_.Count(), 64);
    // A full ring is not yet an overflow. Only the mouse move below, the 65th event, sets the
    // flag.
    EXPECT_FALSE(ring_.Overflowed());
    source_.SetMouse(3, 4, 0);
    now_ += 10 * kMs;
    state_.Update(now_, ring_);
    EXPECT_TRUE(ring_.Overflowed());
    EXPECT_EQ(ring_.Count(), 64);
    // Emptying the ring does not clear the flag, so the key press that follows is not recorded
    // although there is room again.
    while (ring_.Pop() != nullptr) {
    }
    source_.SetKey(kA, true);
    EXPECT_TRUE(Step().empty());
    // A new video mode: the ring starts empty and records again.
    Start();
    EXPECT_EQ(ring_.Count(), 0);
    source_.SetKey(kB, true);
    // A is still held at the source as well, so the test asks only for a key-down first and not
    // for which key.
    std::vector<QVD_Event> e = Step();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].type, QVD_EVENT_KEYDOWN);
}

TEST_F(InputStateTest, DoubleClicksNeedLessThan225MsAndAtMost5Pixels)
{
    // The gap runs from press to press. The distance is checked for each axis alone: 5 and 5 still
    // count, though the straight distance is about 7 pixels.
    const struct {
        int64_t gap_ms;
        int32_t dx;
        int32_t dy;
        uint8_t flag;
    } cases[] = {
        {200, 0, 0, 1}, {200, 5, 5, 1}, {200, 6, 0, 0},
        {200, 0, -6, 0}, {220, 0, 0, 1}, {230, 0, 0, 0},
    };
    int32_t base_x = 100;
    for (const auto& c : cases) {
        // A new place for each case, 100 pixels on, so that a click left from the case before
        // cannot pair with this one.
        base_x += 100;
        Run(50);  // any pending click has expired
        source_.SetMouse(base_x, 50, 1);
        std::vector<QVD_Event> e = Step();
        source_.SetMouse(base_x, 50, 0);
        Step(c.gap_ms / 2);
        source_.SetMouse(base_x + c.dx, 50 + c.dy, 1);
        // The rest of the gap after the first half, so both steps add up to gap_ms exactly, odd
        // values included.
        std::vector<QVD_Event> second = Step(c.gap_ms - c.gap_ms / 2);
        // If the mouse also moved, the update holds a move event too, so the press is searched for
        // and not taken by position. The pointer stays valid because second lives until the end of
        // the round.
        const QVD_Event* down = nullptr;
        for (const QVD_Event& ev : second) {
            if (ev.type == QVD_EVENT_LBUTTONDOWN) {
                down = &ev;
            }
        }
        ASSERT_NE(down, nullptr) << c.gap_ms << " " << c.dx;
        EXPECT_EQ(down->flag, c.flag) << c.gap_ms << " " << c.dx << " " << c.dy;
        source_.SetMouse(base_x + c.dx, 50 + c.dy, 0);
        Step();
    }
}

TEST_F(InputStateTest, AThirdClickAtOnceIsSingleAgain)
{
    std::vector<uint8_t> flags;
    for (int i = 0; i < 3; ++i) {
        source_.SetMouse(10, 10, 1);
        // The second press comes 100 + 100 = 200 ms after the first and is double. The third comes
        // 10 + 100 = 110 ms after the second and is single, because a double click uses up the
        // click before it.
        for (const QVD_Event& e : Step(i == 0 ? 10 : 100)) {
            if (e.type == QVD_EVENT_LBUTTONDOWN) {
                flags.push_back(e.flag);
            }
        }
        source_.SetMouse(10, 10, 0);
        Step(i == 0 ? 100 : 10);
    }
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1, 0}));
}

TEST_F(InputStateTest, MouseMovesButtonsAndWheel)
{
    // Held for the whole test to show which mouse events carry the modifiers.
    source_.SetKey(29, true);
    Step();
    source_.SetMouse(320, 200, 0);
    std::vector<QVD_Event> e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_MOUSEMOVE);
    EXPECT_EQ(e[0].value1, 320);
    // A move puts the position in value1 and value2, so the held ctrl does not appear in it. A
    // button event puts the modifiers in value2, as checked below.
    EXPECT_EQ(e[0].value2, 200);

    // Two buttons change in one update and the pointer stays, so there is one event for each
    // button and no move. The middle button is reported before the right one, on release too.
    source_.SetMouse(320, 200, 2 | 4);
    e = Step();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, QVD_EVENT_MBUTTONDOWN);
    EXPECT_EQ(e[0].value2, QVD_MOD_LCTRL);
    EXPECT_EQ(e[1].type, QVD_EVENT_RBUTTONDOWN);
    EXPECT_EQ(e[1].value2, QVD_MOD_LCTRL);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_EQ(state_.Mouse(&x, &y), 6u);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);

    source_.SetMouse(320, 200, 0);
    e = Step();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, QVD_EVENT_MBUTTONUP);
    EXPECT_EQ(e[1].type, QVD_EVENT_RBUTTONUP);

    // The whole amount comes as one event, not as one event per 120.
    source_.AddWheel(240);
    e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_WHEELUP);
    EXPECT_EQ(e[0].value3, 240);
    source_.AddWheel(-120);
    e = Step();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_WHEELDOWN);
    EXPECT_EQ(e[0].value3, -120);
    // The wheel amount is used up by the update that reports it, so nothing is repeated.
    EXPECT_TRUE(Step().empty());
}

TEST_F(InputStateTest, JoystickStickThresholdsAndButtons)
{
    // A direction counts only beyond 800: exactly 800 or -800 is still centred, while -801 is
    // left. The axes are judged apart, so the last row gives right and up together.
    const struct {
        int32_t x;
        int32_t y;
        uint8_t left, right, up, down;
    } cases[] = {
        {900, 0, 0, 1, 0, 0},   {800, 0, 0, 0, 0, 0},     {-801, 0, 1, 0, 0, 0},
        {-800, 0, 0, 0, 0, 0},  {0, -900, 0, 0, 1, 0},    {0, 1000, 0, 0, 0, 1},
        {5000, -5000, 0, 1, 1, 0},
    };
    const int j = 1;
    // Each joystick has 32 places behind the 256 keys: 256 + 32 * 1 = 288 here. The first four are
    // left, right, up and down, and the 16 buttons follow.
    const int base = 256 + 32 * j;
    source_.SetJoystick(j, JoystickRead{});
    Start();  // the joystick is there when the mode is set
    for (const auto& c : cases) {
        JoystickRead r;
        r.x = c.x;
        r.y = c.y;
        source_.SetJoystick(j, r);
        Step();
        const uint8_t* k = state_.Keys();
        EXPECT_EQ(k[base + 0], c.left) << c.x << "," << c.y;
        EXPECT_EQ(k[base + 1], c.right) << c.x << "," << c.y;
        EXPECT_EQ(k[base + 2], c.up) << c.x << "," << c.y;
        EXPECT_EQ(k[base + 3], c.down) << c.x << "," << c.y;
    }
    QVD_JoystickState js;
    state_.Joystick(j, &js);
    // The last row sent 5000 and -5000, which are limited to 1000 either way. The old values are
    // those of the row before it, 0 and 1000.
    EXPECT_EQ(js.x, 1000);  // clamped
    EXPECT_EQ(js.y, -1000);
    EXPECT_EQ(js.oldX, 0);
    EXPECT_EQ(js.oldY, 1000);

    JoystickRead r;
    r.buttons = 0x1 | 0x8 | 0x8000 | 0x10000;  // bits past 16 are not buttons
    source_.SetJoystick(j, r);
    Step();
    const uint8_t* k = state_.Keys();
    EXPECT_EQ(k[base + 4], 1);   // button 1
    EXPECT_EQ(k[base + 5], 0);
    EXPECT_EQ(k[base + 7], 1);   // button 4
    // Button n lies at base + 3 + n, so button 16 is at base + 19, and base + 20 belongs to no
    // button.
    EXPECT_EQ(k[base + 19], 1);  // button 16
    EXPECT_EQ(k[base + 20], 0);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(k[base + n], 0) << n;  // the stick is centred
    }
    state_.Joystick(j, &js);
    // 0x1 | 0x8 | 0x8000 = 0x8009. The bit 0x10000 is dropped here as well as from the key array.
    EXPECT_EQ(js.buttons, 0x8009u);
    EXPECT_EQ(js.x, 0);
}

TEST_F(InputStateTest, JoysticksLostUnpluggedAndOutOfRange)
{
    EXPECT_EQ(state_.Capabilities(), QVD_INPUT_KEYBOARD | QVD_INPUT_MOUSE);
    JoystickRead r;
    r.x = 950;
    r.buttons = 0x3;
    source_.SetJoystick(0, r);
    source_.SetJoystick(7, r);
    Start();
    Step();
    // Joystick n has the bit 0x4 << n: 0x4 for joystick 0 and 0x4 << 7 = 0x200 for joystick 7.
    EXPECT_EQ(state_.Capabilities(), QVD_INPUT_KEYBOARD | QVD_INPUT_MOUSE | 0x4u | 0x200u);
    EXPECT_EQ(state_.Keys()[257], 1);
    // Button 2 of joystick 7: 256 + 224 + 5 = 485. The mask 0x3 holds buttons 1 and 2.
    EXPECT_EQ(state_.Keys()[256 + 7 * 32 + 5], 1);

    source_.LoseJoystick(0, true);
    Step();
    EXPECT_EQ(state_.Keys()[257], 0);
    EXPECT_EQ(state_.Keys()[260], 0);
    QVD_JoystickState js;
    state_.Joystick(0, &js);
    EXPECT_EQ(js.x, 0);
    EXPECT_EQ(js.buttons, 0u);
    // The last good reading moves to the old values even when the new read fails, so a caller can
    // still see the change.
    EXPECT_EQ(js.oldX, 950);
    EXPECT_NE(state_.Capabilities() & 0x4u, 0u);  // still there, only lost
    source_.LoseJoystick(0, false);
    Step();
    EXPECT_EQ(state_.Keys()[257], 1);

    // Unplugged: the slot keeps its device and its bit, and reads as lost.
    source_.UnplugJoystick(7);
    Step();
    EXPECT_EQ(state_.Capabilities() & 0x200u, 0x200u);
    EXPECT_EQ(state_.Keys()[256 + 7 * 32 + 5], 0);
    state_.Joystick(7, &js);
    EXPECT_EQ(js.x, 0);
    EXPECT_EQ(js.buttons, 0u);
    EXPECT_EQ(js.oldX, 950);
    EXPECT_EQ(js.oldButtons, 3u);
    // A second update moves the zeros on into the old values, so the last good reading shows for
    // one update only.
    Step();
    state_.Joystick(7, &js);
    EXPECT_EQ(js.oldX, 0);
    EXPECT_EQ(js.oldButtons, 0u);
    // Only the next set-up finds the devices anew.
    Start();
    // 0x204 covers both joysticks. Only joystick 0 is found again, so only 0x4 remains.
    EXPECT_EQ(state_.Capabilities() & 0x204u, 0x4u);

    // Filled with a wrong value first, so that the clearing can be seen. An index past 7 gives a
    // zeroed record and the caller's own pointer back.
    js.x = 123;
    EXPECT_EQ(state_.Joystick(8, &js), &js);
    EXPECT_EQ(js.x, 0);
    EXPECT_EQ(js.buttons, 0u);
    js.y = 5;
    state_.Joystick(0xFFFFFFFFu, &js);
    EXPECT_EQ(js.y, 0);
}

TEST_F(InputStateTest, AJoystickPluggedInAfterTheSetUpIsNotRead)
{
    JoystickRead r;
    r.x = -1000;
    r.y = 1000;
    r.buttons = 0x1;
    // The set-up has already run without this device, so the reading must not reach the state.
    source_.SetJoystick(3, r);
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(state_.Capabilities(), QVD_INPUT_KEYBOARD | QVD_INPUT_MOUSE);
        for (int n = 0; n < 32; ++n) {
            EXPECT_EQ(state_.Keys()[256 + 3 * 32 + n], 0) << n;
        }
        QVD_JoystickState js;
        state_.Joystick(3, &js);
        EXPECT_EQ(js.x, 0);
        EXPECT_EQ(js.buttons, 0u);
    }
    Start();
    Step();
    EXPECT_EQ(state_.Capabilities(), QVD_INPUT_KEYBOARD | QVD_INPUT_MOUSE | (QVD_INPUT_JOYSTICK1 << 3));
    // Left, down and button 1, at places 0, 3 and 4 of joystick 3, from x = -1000, y = 1000 and
    // the lowest button bit.
    EXPECT_EQ(state_.Keys()[256 + 3 * 32 + 0], 1);
    EXPECT_EQ(state_.Keys()[256 + 3 * 32 + 3], 1);
    EXPECT_EQ(state_.Keys()[256 + 3 * 32 + 4], 1);
}

TEST_F(InputStateTest, TheClockCountsWholeMillisecondsAndCarriesTheRest)
{
    // Each step is shorter than a millisecond. Cutting off the fraction at each update would leave
    // the clock at 0. Carried over, 7 * 0.3 = 2.1 gives 2, and the remaining 0.1 with the next 0.9
    // makes the third.
    for (int i = 0; i < 7; ++i) {
        now_ += 300000;  // 0.3 ms
        state_.Update(now_, ring_);
    }
    EXPECT_EQ(state_.ClockMs(), 2);  // 2.1 ms
    now_ += 900000;
    state_.Update(now_, ring_);
    EXPECT_EQ(state_.ClockMs(), 3);  // 3.0 ms
    now_ += 2 * 1000 * kMs;
    state_.Update(now_, ring_);
    EXPECT_EQ(state_.ClockMs(), 2003);
}

TEST_F(InputStateTest, MoreThan32RecordsInOneReadAreKeptForTheNext)
{
    std::vector<uint8_t> many;
    // Codes 2 to 41, which is 40 key-downs: 32 in the first read and 8 in the second.
    for (int c = 2; c < 2 + 40; ++c) {
        many.push_back(static_cast<uint8_t>(c));
    }
    source_.QueueFrame(many);
    EXPECT_EQ(Step().size(), 32u);
    for (uint8_t c : many) {
        // The key array already shows all 40 keys, so it runs ahead of the events, which are still
        // 8 behind.
        EXPECT_EQ(state_.Keys()[c], 1) << int(c);
    }
    std::vector<QVD_Event> rest = Step();
    // No key-ups are among them, so the source goes on holding the last queued frame when no
    // further one follows.
    ASSERT_EQ(rest.size(), 8u);
    // The held-back records keep their order, going on with code 34 right after the first 32 and
    // ending with 41.
    EXPECT_EQ(rest[0].scancode, 2 + 32);
    EXPECT_EQ(rest[7].scancode, 2 + 39);
}

TEST_F(InputStateTest, ReleaseLetsTheKeysReadZero)
{
    source_.SetKey(kA, true);
    Step();
    state_.Release();
    EXPECT_EQ(source_.ReleaseCount(), 1);
    // A is still held at the source, but after the release the keyboard is no longer read. Its
    // capability bit goes too, while the mouse keeps its own.
    Step();
    EXPECT_EQ(state_.Keys()[kA], 0);
    EXPECT_EQ(state_.Capabilities(), QVD_INPUT_MOUSE);
}

}  // namespace
