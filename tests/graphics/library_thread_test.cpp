// The library thread's synchronous commands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Exception.h"
#include "core/library_thread.h"

namespace {

using qvd::core::LibraryThread;

std::atomic<int> g_executed{0};
std::atomic<int> g_passes{0};
std::thread::id g_command_thread;
uint8_t g_last_command = 0;
bool g_command_finished = false;

void Execute(uint8_t command)
{
    g_command_thread = std::this_thread::get_id();
    g_last_command = command;
    ++g_executed;
    if (command == 1) {
        throw ParseException("bad thing");
    }
    if (command == 2) {
        throw Exception("with values", 7, 8, 9);
    }
    if (command == 6) {
        throw 42;  // not of the family
    }
    // A long command: the caller must still be waiting when it ends.
    for (int i = 0; i < 2000; ++i) {
        std::this_thread::yield();
    }
    g_command_finished = true;
}

void Pass() { ++g_passes; }

class LibraryThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_executed = 0;
        g_passes = 0;
        g_command_finished = false;
        thread_.Start(Execute, Pass);
    }
    void TearDown() override
    {
        if (thread_.Running()) {
            thread_.Call(qvd::core::kCommandEnd);
        }
    }
    LibraryThread thread_;
};

TEST_F(LibraryThreadTest, CommandRunsOnTheLibraryThreadWhileTheCallerWaits)
{
    thread_.Call(3);
    EXPECT_TRUE(g_command_finished);  // the call returned only after the work
    EXPECT_EQ(g_last_command, 3);
    EXPECT_NE(g_command_thread, std::this_thread::get_id());
    EXPECT_EQ(g_executed, 1);
    // The loop's pass ran after the command, before the call returned.
    EXPECT_GE(g_passes, 1);
}

TEST_F(LibraryThreadTest, ExceptionOfACommandIsThrownOnTheCallersThread)
{
    try {
        thread_.Call(1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, kExceptionParse);  // the kind survives the copy
        EXPECT_STREQ(e.message, "bad thing");
    }
    try {
        thread_.Call(2);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, kExceptionGeneral);
        EXPECT_EQ(e.value1, 7u);
        EXPECT_EQ(e.value2, 8u);
        EXPECT_EQ(e.value3, 9u);
    }
    // A foreign exception arrives as an Exception too, and the thread lives on.
    EXPECT_THROW(thread_.Call(6), Exception);
    EXPECT_NO_THROW(thread_.Call(3));
    EXPECT_EQ(g_executed, 4);
}

TEST_F(LibraryThreadTest, SyncRunsAPassWithoutACommand)
{
    const int before = g_passes.load();
    thread_.Call(qvd::core::kCommandSync);
    EXPECT_EQ(g_executed, 0);
    EXPECT_GT(g_passes.load(), before);
}

TEST_F(LibraryThreadTest, EndJoinsTheThreadAndItCanStartAgain)
{
    thread_.Call(qvd::core::kCommandEnd);
    EXPECT_FALSE(thread_.Running());
    EXPECT_EQ(g_executed, 0);  // ending runs no command work
    thread_.Call(3);           // no thread: nothing happens, no hang
    EXPECT_EQ(g_executed, 0);
    thread_.Start(Execute, Pass);
    thread_.Call(3);
    EXPECT_EQ(g_executed, 1);
}

// A window system's wait: a pipe stands for its event connection.
int g_event_pipe[2] = {-1, -1};
std::atomic<int> g_waits{0};
std::atomic<bool> g_events_waiting{false};

bool WaitOnPipe(int& fd, int& timeout_ms)
{
    ++g_waits;
    fd = g_event_pipe[0];
    timeout_ms = -1;
    return !g_events_waiting.load();
}

void PassDrainingThePipe()
{
    char c;
    while (read(g_event_pipe[0], &c, 1) == 1) {
    }
    ++g_passes;
}

// Yields until the thread has made `passes` passes; false after a few seconds.
bool WaitForPasses(int passes)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_passes.load() < passes) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class LibraryThreadWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe2(g_event_pipe, O_NONBLOCK), 0);
        g_passes = 0;
        g_waits = 0;
        g_events_waiting = false;
        thread_.Start(Execute, PassDrainingThePipe, WaitOnPipe);
    }
    void TearDown() override
    {
        if (thread_.Running()) {
            thread_.Call(qvd::core::kCommandEnd);
        }
        close(g_event_pipe[0]);
        close(g_event_pipe[1]);
    }
    LibraryThread thread_;
};

TEST_F(LibraryThreadWaitTest, ThePassesComeWithCommandsWakesAndEventsOnly)
{
    thread_.Call(qvd::core::kCommandSync);
    const int after_sync = g_passes.load();
    EXPECT_EQ(after_sync, 1);  // asleep until the command: no pass before it
    // Each sync is one pass: nothing else wakes the thread in between.
    thread_.Call(qvd::core::kCommandSync);
    thread_.Call(qvd::core::kCommandSync);
    EXPECT_EQ(g_passes.load(), after_sync + 2);
    thread_.Wake();
    ASSERT_TRUE(WaitForPasses(after_sync + 3));
    // An event on the window's descriptor wakes it without a command.
    ASSERT_EQ(write(g_event_pipe[1], "e", 1), 1);
    ASSERT_TRUE(WaitForPasses(after_sync + 4));
    thread_.Call(qvd::core::kCommandSync);
    EXPECT_EQ(g_passes.load(), after_sync + 5);
    EXPECT_EQ(thread_.Passes(), static_cast<uint64_t>(after_sync + 5));
}

TEST_F(LibraryThreadWaitTest, EventsAlreadyWaitingRunAPassAtOnce)
{
    thread_.Call(qvd::core::kCommandSync);
    const int waits = g_waits.load();
    g_events_waiting = true;  // from now on every wait finds events queued
    thread_.Wake();
    // The thread does not sleep while events wait: passes follow each other.
    ASSERT_TRUE(WaitForPasses(g_passes.load() + 5));
    EXPECT_GT(g_waits.load(), waits + 4);
    g_events_waiting = false;
}

}  // namespace
