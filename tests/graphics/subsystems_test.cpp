// The hooks by which the library's parts take part in the lifecycle.
#include <string>
#include <thread>
#include <vector>

#include "core/library.h"
#include "core/subsystems.h"
#include "core/support.h"
#include "frame_fixture.h"

namespace {

// Registers records of hooks with the library and checks when they run, in which order and on
// which thread. The hooks write their names to g_calls while g_recording is set, so the lifecycle
// calls made by other tests leave no trace. The fixture adds kHooks for each test and takes out
// both records afterwards.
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

// Another record; it only counts its init calls.
int g_other_inits = 0;
// The members left out get their default values, so this record also shows that a part need not
// supply every hook.
const qvd::core::SubsystemHooks kOtherHooks = {"other", [] { ++g_other_inits; }};

class SubsystemsTest : public frame_test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        qvd::core::AddSubsystem(&kHooks);
    }

    void TearDown() override
    {
        // The base TearDown comes first, so the hooks are still registered while it runs. Removing
        // kOtherHooks is also done in tests that did not add it.
        LibraryTest::TearDown();
        qvd::core::RemoveSubsystem(&kHooks);
        qvd::core::RemoveSubsystem(&kOtherHooks);
    }
};

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const char* n : qvd::core::RegisteredSubsystemNames()) {
        names.emplace_back(n);
    }
    return names;
}

TEST_F(SubsystemsTest, HooksRunAtTheirPointsOfTheLifecycle)
{
    qvd::core::AddSubsystem(&kHooks);  // a second time is kept once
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
    // Read after QVD_Quit, when the library thread that wrote it has ended.
    EXPECT_NE(g_window_thread, std::this_thread::get_id());  // on the library thread
}

TEST_F(SubsystemsTest, TheLibrarysPartsRunInAFixedOrderBeforeAddedRecords)
{
    qvd::core::AddSubsystem(&kOtherHooks);
    QVD_Init();
    const std::vector<std::string> expected = {"surfaces", "fonts", "input", "sdl input", "test", "other"};
    EXPECT_EQ(Names(), expected);
    // The same order on every initialisation.
    QVD_Quit();
    QVD_Init();
    EXPECT_EQ(Names(), expected);
}

TEST_F(SubsystemsTest, ARemovedRecordStopsRunningAtOnce)
{
    qvd::core::AddSubsystem(&kOtherHooks);
    g_other_inits = 0;
    QVD_Init();
    EXPECT_EQ(g_other_inits, 1);
    QVD_Quit();
    qvd::core::RemoveSubsystem(&kOtherHooks);
    // The removal takes effect without a new QVD_Init, and the remaining records keep their order.
    const std::vector<std::string> expected = {"surfaces", "fonts", "input", "sdl input", "test"};
    EXPECT_EQ(Names(), expected);
    QVD_Init();
    EXPECT_EQ(g_other_inits, 1);
}

TEST_F(SubsystemsTest, ARegistrationThatDoesNotFitIsRefusedLoudly)
{
    EXPECT_THROW(qvd::core::AddSubsystem(nullptr), InternalException);
    // The library's four parts and the fixture's record are in; fill the rest.
    std::vector<qvd::core::SubsystemHooks> extra(qvd::core::kMaxSubsystems - 5);
    // The loop goes by reference because the registry knows a record by its address. Records that
    // share the name "extra" are therefore separate entries, and a loop over copies would register
    // the address of a temporary copy.
    for (qvd::core::SubsystemHooks& h : extra) {
        h.name = "extra";
        qvd::core::AddSubsystem(&h);
    }
    qvd::core::SubsystemHooks one_more;
    EXPECT_THROW(qvd::core::AddSubsystem(&one_more), InternalException);
    QVD_Init();
    // The refused record has left the full registry as it was.
    EXPECT_EQ(Names().size(), static_cast<size_t>(qvd::core::kMaxSubsystems));
    QVD_Quit();
    // The records live in a local vector, so they must be taken out before it is destroyed.
    for (qvd::core::SubsystemHooks& h : extra) {
        qvd::core::RemoveSubsystem(&h);
    }
}

}  // namespace
