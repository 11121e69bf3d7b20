// The hooks by which the library's parts take part in the lifecycle.
#include <string>
#include <thread>
#include <vector>

#include "core/library.h"
#include "core/subsystems.h"
#include "core/support.h"
#include "frame_fixture.h"

namespace {

std::vector<std::string> g_calls;
std::thread::id g_window_thread;
bool g_recording = false;

void Note(const char* what)
{
    if (g_recording) {
        g_calls.push_back(what);
    }
}

const qvd::core::SubsystemHooks kHooks = {
    "test",
    [] { Note("init"); },
    [] { Note("quit"); },
    [] { Note("input_setup"); },
    [] {
        Note("input_update");
        // What an input part does: it reads the pointer the window reported.
        const qvd::core::WindowMouse& m = qvd::core::WindowMouseState();
        qvd::core::SetInputMousePosition(m.x, m.y);
    },
    [] { Note("input_release"); },
    [] {
        g_window_thread = std::this_thread::get_id();
        Note("window_opened");
    },
    [] {},
    [] { Note("window_closing"); },
};
const bool kRegistered = qvd::core::RegisterSubsystem(&kHooks);

class SubsystemsTest : public frame_test::LibraryTest {};

TEST_F(SubsystemsTest, HooksRunAtTheirPointsOfTheLifecycle)
{
    ASSERT_TRUE(kRegistered);
    EXPECT_TRUE(qvd::core::RegisterSubsystem(&kHooks));  // a second time is kept once
    g_calls.clear();
    g_recording = true;
    QVD_Init();
    OpenWindowed();
    QVD_UpdateInput();
    QVD_Quit();
    g_recording = false;
    const std::vector<std::string> expected = {"init",         "window_opened", "input_setup",
                                               "input_update", "input_release", "window_closing",
                                               "quit"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_NE(g_window_thread, std::this_thread::get_id());  // on the library thread
}

}  // namespace
