// The library thread's synchronous commands.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
