// The scripted source under the exports, on the headless window system, as
// an engine test would play given keys per frame.
#include <gtest/gtest.h>

#include "input/scripted_input.h"
#include "library_fixture.h"
#include "vantrel_qvd.h"

namespace {

// Drives the exported input functions from a script instead of real devices. The fixture installs
// the headless library and the scripted source before QVD_Init and sets a video mode; each test
// then changes the script, calls QVD_UpdateInput to have it read, and looks at the result through
// key state, events and capabilities. What the script holds becomes visible only at the next
// update, and a joystick added after the mode was set only after the next mode change. The clock
// and the script are members, so TearDown quits the library before they are destroyed.
class ScriptedExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::input::SetInputSource(&script_);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    }

    void TearDown() override
    {
        testing_support::QuitHeadlessLibrary();
        qvd::input::SetInputSource(nullptr);
    }

    testing_support::FakeClock clock_;
    qvd::input::ScriptedInput script_;
};

TEST_F(ScriptedExportsTest, FramesPlayInOrderThroughTheFrameLoop)
{
    // A frame lists all keys held in it, not changes. Key 203 stays down from the first frame to
    // the second and so makes one key-down; with key 57 that gives the two counted below.
    script_.QueueFrame({203});
    script_.QueueFrame({203, 57});
    script_.QueueFrame({});
    int downs = 0;
    const uint8_t expected_left[3] = {1, 1, 0};
    const uint8_t expected_space[3] = {0, 1, 0};
    for (int frame = 0; frame < 3; ++frame) {
        QVD_UpdateInput();
        while (QVD_Event* e = QVD_GetEvent()) {
            downs += e->type == QVD_EVENT_KEYDOWN ? 1 : 0;
        }
        EXPECT_EQ(QVD_GetKeyState()[203], expected_left[frame]) << frame;
        EXPECT_EQ(QVD_GetKeyState()[57], expected_space[frame]) << frame;
        QVD_NextFrame();
    }
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(script_.QueuedFrames(), 0);
    EXPECT_EQ(QVD_GetInputCapabilities(), QVD_INPUT_KEYBOARD | QVD_INPUT_MOUSE);
}

TEST_F(ScriptedExportsTest, MouseAndJoystickThroughTheExports)
{
    script_.SetMouse(700, -3, 4);
    qvd::input::JoystickRead r;
    r.y = 999;
    // Bit 15 is button 16. Joystick index 2 starts at 256 + 2 * 32, its down direction is 3
    // further on and its buttons begin at 4, so this button is key 256 + 64 + 19.
    r.buttons = 1u << 15;
    script_.SetJoystick(2, r);
    QVD_UpdateInput();
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x10u, 0u);  // plugged in after the mode was set
    EXPECT_EQ(QVD_GetKeyState()[256 + 64 + 3], 0);
    ASSERT_NE(QVD_ChangeVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    QVD_UpdateInput();
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_EQ(QVD_GetMouseState(&x, &y), 4u);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(QVD_GetMouseState(nullptr, nullptr), 4u);
    EXPECT_EQ(QVD_GetKeyState()[256 + 64 + 3], 1);
    EXPECT_EQ(QVD_GetKeyState()[256 + 64 + 19], 1);
    QVD_JoystickState s{};
    QVD_GetJoystickState(2, &s);
    EXPECT_EQ(s.y, 999);
    // Index 8 is past the last of the eight joysticks and must read as centred, not repeat the 999
    // fetched just before.
    EXPECT_EQ(QVD_GetJoystickState(8, &s)->y, 0);
    EXPECT_EQ(QVD_GetInputCapabilities() & 0x10u, 0x10u);
}

TEST_F(ScriptedExportsTest, CommandTwoReleasesTheSource)
{
    script_.SetKey(30, true);
    QVD_UpdateInput();
    EXPECT_EQ(QVD_GetKeyState()[30], 1);
    ASSERT_NE(QVD_ChangeVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
    EXPECT_EQ(script_.ReleaseCount(), 1);
    // The mode change clears the key state although the script still holds key 30. The next update
    // therefore sees it as pressed again.
    EXPECT_EQ(QVD_GetKeyState()[30], 0);
    QVD_UpdateInput();
    EXPECT_EQ(QVD_GetKeyState()[30], 1);
    QVD_Event* e = QVD_GetEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, QVD_EVENT_KEYDOWN);
    EXPECT_EQ(e->scancode, 30);
}

}  // namespace
