// Small services of the library: loading a decoding library and its
// functions by name, the library mutex, sleeping, a seconds timer, and the
// program's folder and the current directory.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class String;

namespace qvd {

// A library loaded by name, with one function address per name of its name
// table, in table order. Either every function is resolved or the library
// is not loaded at all.
struct DynamicLibrary {
    void* handle = nullptr;
    std::vector<void*> functions;

    bool IsLoaded() const { return handle != nullptr; }
    void* Function(std::size_t index) const
    {
        return index < functions.size() ? functions[index] : nullptr;
    }
};

// Loads `file_name` and resolves every name of `names` (a null entry ends
// the table). Returns false, doing nothing, when `library` is already loaded.
// The copy in the program's folder is tried first, then the system's search
// (a name with a '/' is loaded as given). The current directory is never
// changed. Throws LibraryLoadException "Could not load library" when the
// file cannot be loaded, and "Could not load function" when a name is
// missing; in both cases the library is left not loaded.
bool LoadLibraryFunctions(DynamicLibrary& library, const char* file_name,
                          const char* const* names);

// Unloads the library when it is loaded and clears it.
void FreeLoadedLibrary(DynamicLibrary& library);

// A recursive mutex, locked without time-out (the library mutex).
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool Create();
    bool IsCreated() const { return mutex_ != nullptr; }
    bool Lock();
    void Unlock();
    void Close();

private:
    std::unique_ptr<std::recursive_mutex> mutex_;
};

// Holds a Mutex for a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

void SleepMilliseconds(unsigned milliseconds);

// Seconds of the monotonic clock.
long double GetSeconds();

class Timer {
public:
    void Start();
    // Seconds since the last reading; the reading becomes now.
    double ElapsedSeconds();

    double last = 0.0;
};

// The folder of the program's executable file (not of this library), with
// no trailing separator. Throws Exception "QVD: GetModulePath" when the
// system cannot tell.
void GetModulePath(String& out);
// Replaces the folder GetModulePath reports (null restores the real one):
// lets tests run a program folder of their own.
void SetModulePathForTesting(const char* folder);

// The current directory. Throws Exception "QVD: GetCurrentDir" when the
// system cannot tell.
void GetCurrentDir(String& out);
// Changes the current directory and records the outcome in LastFileError.
bool SetCurrentDir(const String& folder);
bool SetCurrentDir(const char* folder);

}  // namespace qvd
