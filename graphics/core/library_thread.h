// The library's own thread: it owns the window system (window, events,
// cursor, title, the on-screen present) and creates and releases the device.
// The caller's thread hands it synchronous commands: the caller is blocked
// for the whole command, and an Exception raised by the command is carried
// back and thrown on the caller's thread.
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

    void Start(ExecuteFn execute, PassFn pass);
    bool Running() const { return running_; }
    // Runs the command on the thread and returns when it is done; throws the
    // Exception the command raised. kCommandEnd also joins the thread.
    void Call(uint8_t command);
    // Wakes the thread early (a frame waits to be shown).
    void Wake();

private:
    void Run();

    std::thread thread_;
    bool running_ = false;
    ExecuteFn execute_ = nullptr;
    PassFn pass_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint8_t command_ = kCommandNone;
    bool done_ = false;
    bool wake_ = false;
    bool failed_ = false;
    Exception failure_;
};

}  // namespace qvd::core
