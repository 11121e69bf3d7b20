// The whole library on SDL's dummy video driver: key, mouse and wheel events
// pushed into SDL's queue and SDL's virtual joysticks, read on the library
// thread and seen through the exports.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "core/test_hooks.h"
#include "core/window_system.h"
#include "input/input_source.h"
#include "library_fixture.h"
#include "platform/sdl_input.h"
#include "platform/sdl_input_keys.h"
#include "vantrel_qvd.h"

namespace {

// Pushes events into SDL's own queue, or attaches SDL virtual joysticks, and checks what comes out
// of the exports. A pushed event is pumped on the library thread, collected by the SDL input
// source, and turned into key state and library events by QVD_UpdateInput on the test's thread.
// Update wraps that path: it waits for the library thread, moves the fake clock, updates input and
// drains the events. Tests call Open themselves, because some need a joystick attached before the
// mode is set and one feeds the source directly without a library thread.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument leaves a driver already chosen in the environment in place, so the
        // tests can be run on another one.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        qvd::core::SetWindowSystemFactory(nullptr);
        qvd::core::SetClock(&clock_);
        qvd::input::SetInputSource(nullptr);
    }

    void TearDown() override
    {
        // The library has to stop before the clock is taken away, since clock_ is destroyed with
        // the fixture. Tests that already quit by themselves pass through here a second time.
        QVD_Quit();
        qvd::core::SetClock(nullptr);
    }

    static void Open()
    {
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    }

    // Lets the library thread pump what was pushed, then updates input.
    std::vector<QVD_Event> Update(int64_t ms = 10)
    {
        qvd::core::SyncWithLibraryThread();
        qvd::core::SyncWithLibraryThread();
        // The fake clock counts in nanoseconds, so the default of 10 ms is 10,000,000.
        clock_.Advance(ms * 1000000);
        QVD_UpdateInput();
        std::vector<QVD_Event> out;
        while (QVD_Event* e = QVD_GetEvent()) {
            // Each event is copied, so the caller can still look at all of them after further
            // calls to QVD_GetEvent.
            out.push_back(*e);
        }
        return out;
    }

    static void PushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        // A failed ASSERT in a helper returns from the helper only; the test goes on and shows the
        // missing event in its own checks.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    static void PushText(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array. SDL_strlcpy cuts longer text to fit and keeps
        // the terminating zero.
        SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    static void PushButton(bool down, uint8_t button, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    testing_support::FakeClock clock_;
};

TEST_F(SdlInputTest, KeysDownAndUpWithModifiersAndCharacters)
{
    Open();
    EXPECT_NE(QVD_GetInputCapabilities() & QVD_INPUT_KEYBOARD, 0u);
    PushKey(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(true, SDL_SCANCODE_A, SDLK_a);
    PushText("A");  // the system's translation follows the key-down
    std::vector<QVD_Event> e = Update();
    // Three SDL events make two library events: the text isn't an event of its own but fills in
    // the character of the key-down before it.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, QVD_EVENT_KEYDOWN);
    EXPECT_EQ(e[0].scancode, 42);
    EXPECT_EQ(e[0].value1, 0);
    EXPECT_EQ(e[1].type, QVD_EVENT_KEYDOWN);
    EXPECT_EQ(e[1].scancode, 30);
    EXPECT_EQ(e[1].value1, 'A');
    EXPECT_EQ(e[1].value2, QVD_MOD_LSHIFT);
    EXPECT_EQ(QVD_GetKeyState()[30], 1);
    EXPECT_EQ(QVD_GetKeyState()[42], 1);
    // The old state is the one from the update before, so a key pressed in this update is still up
    // there. After the release further down the two are the other way round.
    EXPECT_EQ(QVD_GetOldKeyState()[30], 0);
    EXPECT_EQ(QVD_GetKeyModifiers(), QVD_MOD_LSHIFT);

    // SDL's own repeats are ignored: the library repeats by itself.
    SDL_Event repeat{};
    // Pushed by hand because PushKey leaves the repeat field at 0, which marks a first press.
    repeat.type = SDL_KEYDOWN;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&repeat);
    EXPECT_TRUE(Update().empty());

    PushKey(false, SDL_SCANCODE_A, SDLK_a);
    PushKey(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    PushKey(true, SDL_SCANCODE_UP, SDLK_UP);
    e = Update();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].type, QVD_EVENT_KEYUP);
    EXPECT_EQ(e[0].scancode, 30);
    EXPECT_EQ(e[1].scancode, 42);
    EXPECT_EQ(e[2].scancode, 200);
    EXPECT_EQ(e[2].value1, 0);
    EXPECT_EQ(QVD_GetKeyState()[30], 0);
    EXPECT_EQ(QVD_GetOldKeyState()[30], 1);
    EXPECT_EQ(QVD_GetKeyState()[200], 1);
    // Shift went up before the arrow went down, so no modifier is left.
    EXPECT_EQ(QVD_GetKeyModifiers(), 0u);
}

TEST_F(SdlInputTest, CharactersComeFromTheActiveLayout)
{
    // Presses as systems with other layouts report them: the key's position,
    // the layout's unshifted key, and the text the layout gives.
    const struct {
        const char* name;
        SDL_Scancode modifier;  // held during the press (UNKNOWN: none)
        SDL_Keycode modifier_sym;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        const char* text;  // null: the system sends no text
        // Expected in value1, with a second character in the high byte: the dead key's "^ " is
        // 0x5E | (0x20 << 8), or 0x205E.
        uint16_t character;
    } cases[] = {
        {"German shift 7", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, SDL_SCANCODE_7, SDLK_7, "/", '/'},
        {"German third level q", SDL_SCANCODE_RALT, SDLK_RALT, SDL_SCANCODE_Q, SDLK_q, "@", '@'},
        {"German a umlaut", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_APOSTROPHE, 0xE4, "\xC3\xA4", 0xE4},
        {"German shift a umlaut", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, SDL_SCANCODE_APOSTROPHE, 0xE4, "\xC3\x84",
         0xC4},
        {"euro sign", SDL_SCANCODE_RALT, SDLK_RALT, SDL_SCANCODE_E, SDLK_e, "\xE2\x82\xAC", 0x80},
        {"French a on the q key", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_Q, SDLK_a, "a", 'a'},
        {"dead key and a space", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_GRAVE, SDLK_CARET, "^ ", '^' | (' ' << 8)},
        {"ctrl with the layout's c", SDL_SCANCODE_LCTRL, SDLK_LCTRL, SDL_SCANCODE_J, SDLK_c, nullptr, 3},
        {"return", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr, 13},
        {"no text, plain key", SDL_SCANCODE_UNKNOWN, 0, SDL_SCANCODE_Y, SDLK_z, nullptr, 'z'},
        {"no text, shifted key", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, SDL_SCANCODE_Y, SDLK_z, nullptr, 0},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.modifier != SDL_SCANCODE_UNKNOWN) {
            PushKey(true, c.modifier, c.modifier_sym);
        }
        PushKey(true, c.scancode, c.sym);
        if (c.text != nullptr) {
            PushText(c.text);
        }
        std::vector<QVD_Event> e = Update();
        const QVD_Event* press = nullptr;
        for (const QVD_Event& event : e) {
            if (event.type == QVD_EVENT_KEYDOWN) {
                // A held modifier sends its own key-down first, so the last one found is the key
                // under test.
                press = &event;
            }
        }
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->scancode, qvd::platform::KeyCodeOfSdlScancode(c.scancode));
        EXPECT_EQ(press->value1, c.character);
        // Key and modifier are let go and the releases drained before the next row. A shift left
        // down would change the character expected there.
        PushKey(false, c.scancode, c.sym);
        if (c.modifier != SDL_SCANCODE_UNKNOWN) {
            PushKey(false, c.modifier, c.modifier_sym);
        }
        Update();
    }
}

TEST_F(SdlInputTest, AKeyDownWaitsForItsTextWhenReadInTheMiddleOfAPass)
{
    // The backend alone, fed as the pump feeds it (no library thread runs).
    qvd::input::InputSource& backend = qvd::input::SdlInputSource();
    qvd::input::KeyboardRead read{};
    // The source is shared by the whole process, so records from earlier tests are drained first;
    // otherwise the counts below would include them.
    backend.ReadKeyboard(read);  // whatever earlier tests left
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_K;
    down.key.keysym.sym = SDLK_k;
    qvd::platform::SdlInputHandleEvent(down);
    ASSERT_EQ(backend.ReadKeyboard(read), qvd::input::ReadResult::kOk);
    // The key already counts as held, but its record is kept back because the text may still be on
    // its way. Handing it out now would lose the character.
    EXPECT_EQ(read.count, 0);
    EXPECT_EQ(read.keys[37], 1);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "\xC3\xB1", sizeof(text.text.text));
    qvd::platform::SdlInputHandleEvent(text);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    qvd::platform::SdlInputHandleEvent(up);
    qvd::platform::SdlInputHandleEvent(text);  // after the key-up: belongs to nothing
    ASSERT_EQ(backend.ReadKeyboard(read), qvd::input::ReadResult::kOk);
    // The press, completed by its text, and the release. The second text event adds no record and
    // must not attach itself to the key-up.
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(read.records[0].code, 37);
    EXPECT_EQ(read.records[0].down, 1);
    EXPECT_EQ(read.records[0].has_text, 1);
    EXPECT_EQ(read.records[0].text, 0xF1);
    EXPECT_EQ(read.records[1].down, 0);
    EXPECT_EQ(read.records[1].has_text, 0);
    EXPECT_EQ(read.records[1].text, 0);
    const uint8_t none[512] = {};
    // The record's own text decides the character, so it comes out right with no modifier passed
    // in.
    EXPECT_EQ(backend.Character(read.records[0], none, false), 0xF1);
}

TEST_F(SdlInputTest, MouseButtonsWheelAndPosition)
{
    Open();
    PushButton(true, SDL_BUTTON_LEFT, 100, 120);
    std::vector<QVD_Event> e = Update();
    // The press carries a position the library hasn't seen yet, so a move comes before the button
    // event. The next two button events are at the same point and bring no move.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, QVD_EVENT_MOUSEMOVE);
    EXPECT_EQ(e[0].value1, 100);
    EXPECT_EQ(e[0].value2, 120);
    EXPECT_EQ(e[1].type, QVD_EVENT_LBUTTONDOWN);
    EXPECT_EQ(e[1].flag, 0);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_EQ(QVD_GetMouseState(&x, &y), 1u);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);

    PushButton(false, SDL_BUTTON_LEFT, 100, 120);
    PushButton(true, SDL_BUTTON_RIGHT, 100, 120);
    e = Update();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, QVD_EVENT_LBUTTONUP);
    EXPECT_EQ(e[1].type, QVD_EVENT_RBUTTONDOWN);

    // A double click: the second press within 225 ms.
    PushButton(true, SDL_BUTTON_LEFT, 102, 121);
    // At most 110 ms pass on the fake clock since the first left press, 10 from the update before
    // and 100 from this one. The right press in between doesn't break the double click.
    e = Update(100);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].type, QVD_EVENT_LBUTTONDOWN);
    EXPECT_EQ(e[1].flag, 1);

    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -2;
    w.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&w), 1);
    e = Update();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_WHEELDOWN);
    // One wheel step counts 120, so -2 steps give -240.
    EXPECT_EQ(e[0].value3, -240);
    w.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so 1 is turned into -1 and again gives a
    // wheel-down, with -120.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&w), 1);
    e = Update();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, QVD_EVENT_WHEELDOWN);
    EXPECT_EQ(e[0].value3, -120);
}

TEST_F(SdlInputTest, AGamepadPluggedInWhileRunningWaitsForTheNextMode)
{
    Open();
    // The mask 0x3FC covers the eight capability bits of the joysticks, from the first at 0x4 to
    // the eighth at 0x200.
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, 0u);
    // The test's own hold on the joysticks keeps the virtual device over the mode change.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Two axes, sixteen buttons and one hat.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* js = SDL_JoystickOpen(index);
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualButton(js, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(js, 0, 32767);
    // Several updates show that the device stays out however often input is read, not only in the
    // first frame.
    for (int i = 0; i < 3; ++i) {
        Update();
        EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, 0u);
        EXPECT_EQ(QVD_GetKeyState()[256 + 4], 0);
        EXPECT_EQ(QVD_GetKeyState()[257], 0);
    }
    ASSERT_NE(QVD_ChangeVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    Update();
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, QVD_INPUT_JOYSTICK1);
    // Buttons start four codes after the joystick's first key, so button 1 is 256 + 4. The axis at
    // 32767 reads as 1000, which holds right, key 257.
    EXPECT_EQ(QVD_GetKeyState()[256 + 4], 1);
    EXPECT_EQ(QVD_GetKeyState()[257], 1);
    SDL_JoystickClose(js);
    // The library quits before the device is detached, and the test gives up its own hold on the
    // subsystem last, since detaching needs it to be running.
    QVD_Quit();
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(SdlInputTest, AVirtualGamepadsStickButtonsAndNoHat)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The device is attached before the mode is set, so here it gets its slot at once.
    Open();
    Update();
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, QVD_INPUT_JOYSTICK1);

    SDL_Joystick* js = SDL_JoystickOpen(index);
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualAxis(js, 0, 29491);  // x = 900
    SDL_JoystickSetVirtualAxis(js, 1, 0);
    SDL_JoystickSetVirtualButton(js, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(js, 15, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_UP | SDL_HAT_LEFT);
    Update();
    const uint8_t* k = QVD_GetKeyState();
    EXPECT_EQ(k[256], 0);  // the hat is not a direction
    EXPECT_EQ(k[257], 1);
    EXPECT_EQ(k[258], 0);
    EXPECT_EQ(k[259], 0);
    EXPECT_EQ(k[263], 1);  // button 4
    EXPECT_EQ(k[275], 1);  // button 16
    QVD_JoystickState state;
    ASSERT_EQ(QVD_GetJoystickState(0, &state), &state);
    EXPECT_EQ(state.x, 900);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.buttons, (1u << 3) | (1u << 15));

    // 26214 scales to exactly 800 and doesn't count as a direction, while 900 above did: the value
    // has to go past 800.
    SDL_JoystickSetVirtualAxis(js, 0, 26214);  // x = 800: not yet right
    SDL_JoystickSetVirtualAxis(js, 1, -32768);
    SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_CENTERED);
    Update();
    EXPECT_EQ(QVD_GetKeyState()[257], 0);
    EXPECT_EQ(QVD_GetKeyState()[258], 1);  // y = -1000
    QVD_GetJoystickState(0, &state);
    EXPECT_EQ(state.x, 800);
    // The value from the update before, kept so that callers can see movement.
    EXPECT_EQ(state.oldX, 900);
    EXPECT_EQ(state.y, -1000);

    // Unplugged: the slot stays, read as lost, with nothing held.
    SDL_JoystickClose(js);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    Update();
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, QVD_INPUT_JOYSTICK1);
    EXPECT_EQ(QVD_GetKeyState()[258], 0);
    EXPECT_EQ(QVD_GetKeyState()[263], 0);
    QVD_GetJoystickState(0, &state);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.buttons, 0u);

    // Plugged in again, the same kind of device takes its slot back.
    const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 1);
    ASSERT_GE(again, 0) << SDL_GetError();
    // The library gets to see the new device before a button is pressed. No mode change is needed
    // here, unlike for a device that never had a slot.
    Update();
    js = SDL_JoystickOpen(again);
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualButton(js, 1, SDL_PRESSED);
    Update();
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, QVD_INPUT_JOYSTICK1);
    // Button index 1 is button 2, at 256 + 4 + 1.
    EXPECT_EQ(QVD_GetKeyState()[256 + 5], 1);
    SDL_JoystickClose(js);
    QVD_Quit();
    SDL_JoystickDetachVirtual(again);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(SdlInputTest, GamepadsTakeTheFirstSlotsAndDevicesWithoutAxesNone)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // The stick is attached before the gamepad on purpose: if slots went by order of attachment,
    // it would become joystick 1.
    const int stick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 4, 0);
    const int no_axes = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 0, 4, 0);
    const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_GE(stick, 0);
    ASSERT_GE(no_axes, 0);
    ASSERT_GE(pad, 0);
    Open();
    Update();
    // Three devices but two bits, as the one without axes takes no slot.
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x3FCu, QVD_INPUT_JOYSTICK1 | (QVD_INPUT_JOYSTICK1 << 1));

    SDL_Joystick* p = SDL_JoystickOpen(pad);
    ASSERT_NE(p, nullptr);
    SDL_JoystickSetVirtualButton(p, 0, SDL_PRESSED);
    Update();
    EXPECT_EQ(QVD_GetKeyState()[256 + 4], 1);       // the gamepad is joystick 1
    EXPECT_EQ(QVD_GetKeyState()[256 + 32 + 4], 0);  // the stick joystick 2
    SDL_JoystickClose(p);

    QVD_Quit();
    // Detached from the last to the first, because SDL's device indices move down when an earlier
    // device goes away, and the saved numbers would then name the wrong one.
    SDL_JoystickDetachVirtual(pad);
    SDL_JoystickDetachVirtual(no_axes);
    SDL_JoystickDetachVirtual(stick);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(SdlInputTest, AModeChangeStartsWithAnEmptyRingAndNoKeys)
{
    Open();
    PushKey(true, SDL_SCANCODE_B, SDLK_b);
    // Done by hand instead of through Update, which would drain the event this test needs left in
    // the ring.
    qvd::core::SyncWithLibraryThread();
    qvd::core::SyncWithLibraryThread();
    QVD_UpdateInput();  // one event waits, not drained
    ASSERT_EQ(QVD_GetKeyState()[48], 1);
    ASSERT_NE(QVD_ChangeVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    EXPECT_EQ(QVD_GetEvent(), nullptr);
    // B was never released in SDL's queue, yet it must not stay held across the mode change.
    EXPECT_EQ(QVD_GetKeyState()[48], 0);
    EXPECT_NE(QVD_GetInputCapabilities() & QVD_INPUT_KEYBOARD, 0u);
}

}  // namespace
