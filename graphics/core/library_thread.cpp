#include "core/library_thread.h"

#include <chrono>
#include <exception>
#include <new>

namespace qvd::core {

void LibraryThread::Start(ExecuteFn execute, PassFn pass)
{
    execute_ = execute;
    pass_ = pass;
    command_ = kCommandNone;
    done_ = false;
    wake_ = false;
    failed_ = false;
    running_ = true;
    // The default stack: the window system needs far more than a few KB.
    thread_ = std::thread([this] { Run(); });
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
        changed_.notify_all();
        changed_.wait(lock, [this] { return done_; });
        failed = failed_;
        if (failed) {
            failure = failure_;
        }
    }
    if (command == kCommandEnd) {
        thread_.join();
        running_ = false;
    }
    if (failed) {
        throw failure;
    }
}

void LibraryThread::Wake()
{
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
    changed_.notify_all();
}

void LibraryThread::Run()
{
    for (;;) {
        uint8_t command = kCommandNone;
        {
            // Stands for the 1 ms sleep of the loop; a command or a frame
            // ends the wait early.
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(1),
                              [this] { return (command_ != kCommandNone && !done_) || wake_; });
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
        if (command != kCommandNone) {
            std::lock_guard<std::mutex> lock(mutex_);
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
