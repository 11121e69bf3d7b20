// The library's own thread: it owns the window system (window, events,
// cursor, title, the on-screen present) and creates and releases the device.
// The caller's thread hands it synchronous commands: the caller is blocked
// for the whole command, and an Exception raised by the command is carried
// back and thrown on the caller's thread.
//
// Between passes the thread sleeps until a command, a wake (a frame, a
// title) or the window system's events arrive: it does not poll.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Exception.h"

namespace qvd::core {

enum Command : uint8_t {
    kCommandNone = 0,
    kCommandRestoreDevice = 1,
    kCommandShutDown = 2,
    kCommandOpen = 3,  // open the window and create the device
    kCommandEnd = 4,   // end the thread
    kCommandSync = 5,  // nothing: returns after one whole pass of the loop
};

class LibraryThread {
public:
    // `execute` runs a command on the thread (under the library mutex);
    // `pass` runs once per loop (window events, presenting, cursor, title).
    using ExecuteFn = void (*)(uint8_t command);
    using PassFn = void (*)();
    // Called on the thread before it sleeps: fd is a descriptor that becomes
    // readable when window events arrive (-1: none), timeout_ms the longest
    // sleep before the next pass (-1: until woken). Returns false when
    // events already wait, so that the next pass runs at once.
    using WaitFn = bool (*)(int& fd, int& timeout_ms);

    // Without `wait`, the thread sleeps until woken.
    void Start(ExecuteFn execute, PassFn pass, WaitFn wait = nullptr);
    bool Running() const { return running_; }
    // Runs the command on the thread and returns when it is done; throws the
    // Exception the command raised. kCommandEnd also joins the thread.
    void Call(uint8_t command);
    // Wakes the thread for a pass (a frame waits to be shown, a title).
    void Wake();
    // Passes of the loop so far (for tests).
    uint64_t Passes();

private:
    void Run();
    void Signal();
    void Sleep();

    std::thread thread_;
    bool running_ = false;
    ExecuteFn execute_ = nullptr;
    PassFn pass_ = nullptr;
    WaitFn wait_ = nullptr;
    int wake_fd_ = -1;  // an event descriptor: written by Call and Wake
    uint64_t passes_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint8_t command_ = kCommandNone;
    bool done_ = false;
    bool wake_ = false;
    bool failed_ = false;
    Exception failure_;
};

}  // namespace qvd::core
