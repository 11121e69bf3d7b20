#include "core/library_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <new>

namespace qvd::core {

void LibraryThread::Start(ExecuteFn execute, PassFn pass, WaitFn wait)
{
    execute_ = execute;
    pass_ = pass;
    wait_ = wait;
    command_ = kCommandNone;
    done_ = false;
    wake_ = false;
    failed_ = false;
    passes_ = 0;
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) {
        throw Exception("QVD: Couldn't create the library thread's event");
    }
    running_ = true;
    // The default stack: the window system needs far more than a few KB.
    thread_ = std::thread([this] { Run(); });
}

void LibraryThread::Signal()
{
    const uint64_t one = 1;
    // The counter only grows; a full counter (never reached) still wakes.
    [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof(one));
}

void LibraryThread::Call(uint8_t command)
{
    if (!running_) {
        return;
    }
    bool failed = false;
    Exception failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        command_ = command;
        done_ = false;
        failed_ = false;
        Signal();
        changed_.wait(lock, [this] { return done_; });
        failed = failed_;
        if (failed) {
            failure = failure_;
        }
    }
    if (command == kCommandEnd) {
        thread_.join();
        running_ = false;
        close(wake_fd_);
        wake_fd_ = -1;
    }
    if (failed) {
        throw failure;
    }
}

void LibraryThread::Wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        return;
    }
    wake_ = true;
    Signal();
}

uint64_t LibraryThread::Passes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return passes_;
}

// Sleeps until the event descriptor or the window's descriptor is readable
// or the window system's time limit has passed.
void LibraryThread::Sleep()
{
    int fd = -1;
    int timeout_ms = -1;
    if (wait_ == nullptr || wait_(fd, timeout_ms)) {
        pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {fd, POLLIN, 0}};
        while (poll(fds, fd >= 0 ? 2 : 1, timeout_ms) < 0 && errno == EINTR) {
        }
    }
}

void LibraryThread::Run()
{
    for (;;) {
        uint8_t command = kCommandNone;
        bool pending = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending = (command_ != kCommandNone && !done_) || wake_;
        }
        if (!pending) {
            // A command or wake that comes after the check has written the
            // event, so the sleep ends at once.
            Sleep();
        }
        // Empty the event before the state is read: a signal after this
        // read is for a state not seen yet, and leaves the event set.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof(count));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wake_ = false;
            if (!done_) {
                command = command_;
            }
        }
        if (command == kCommandEnd) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
            return;
        }
        bool failed = false;
        Exception failure;
        if (command != kCommandNone && command != kCommandSync) {
            try {
                execute_(command);
            } catch (const Exception& e) {
                failed = true;
                failure = e;
            } catch (const std::bad_alloc&) {
                failed = true;
                failure = OutOfMemoryException("QVD: out of memory");
            } catch (const std::exception& e) {
                failed = true;
                failure = Exception(e.what());
            } catch (...) {
                failed = true;
                failure = Exception("QVD: unknown failure on the library thread");
            }
        }
        try {
            pass_();
        } catch (...) {
            // A failing window pass must not end the thread; the next pass retries.
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++passes_;
        if (command != kCommandNone) {
            failed_ = failed;
            if (failed) {
                failure_ = failure;
            }
            done_ = true;
            changed_.notify_all();
        }
    }
}

}  // namespace qvd::core
