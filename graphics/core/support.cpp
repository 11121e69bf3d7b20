/*
 * Wraps the dynamic loader, a recursive mutex, the monotonic clock and the process's folders.
 * Loading depends on the folder code: a bare library name is tried under GetModulePath first, so
 * an overridden folder also changes where libraries are found. Loader and path failures throw,
 * while SetCurrentDir and Mutex::Lock report theirs by returning false.
 */
#include "core/support.h"

#include <dlfcn.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Exception.h"
#include "FileError.h"
#include "String.h"

namespace qvd {

namespace {

std::string& ModulePathOverride()
{
    static std::string folder;
    return folder;
}
// Kept apart from the string so that an empty folder can also be an override.
bool g_module_path_overridden = false;

// dlopen with the folder first, then the system search.
void* OpenLibrary(const char* file_name)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving those of libraries loaded afterwards.
    const int mode = RTLD_NOW | RTLD_LOCAL;
    for (const char* p = file_name; *p != '\0'; ++p) {
        if (*p == '/') {
            return dlopen(file_name, mode);
        }
    }
    String folder;
    GetModulePath(folder);
    std::string path(folder.Text());
    path += '/';
    path += file_name;
    if (void* handle = dlopen(path.c_str(), mode)) {
        return handle;
    }
    return dlopen(file_name, mode);
}

}  // namespace

bool LoadLibraryFunctions(DynamicLibrary& library, const char* file_name,
                          const char* const* names)
{
    if (library.IsLoaded()) {
        return false;
    }
    void* handle = OpenLibrary(file_name);
    if (handle == nullptr) {
        throw LibraryLoadException("Could not load library");
    }
    std::vector<void*> functions;
    // A null table resolves nothing, and the library still counts as loaded.
    for (const char* const* name = names; name != nullptr && *name != nullptr; ++name) {
        dlerror();
        void* address = dlsym(handle, *name);
        if (address == nullptr) {
            // A half-resolved library would later be called through a null
            // address: unload it, so that the next attempt fails again.
            dlclose(handle);
            throw LibraryLoadException("Could not load function");
        }
        functions.push_back(address);
    }
    // Stored only once every name is resolved, so a throw above leaves the caller's record
    // unchanged.
    library.handle = handle;
    library.functions = std::move(functions);
    return true;
}

// Addresses taken from Function earlier must not be called after this.
void FreeLoadedLibrary(DynamicLibrary& library)
{
    if (library.handle != nullptr) {
        dlclose(library.handle);
    }
    library.handle = nullptr;
    library.functions.clear();
}

Mutex::Mutex() = default;
Mutex::~Mutex() = default;

// Repeated calls keep the existing mutex, so a thread holding it is not disturbed.
bool Mutex::Create()
{
    if (mutex_ == nullptr) {
        mutex_ = std::make_unique<std::recursive_mutex>();
    }
    return true;
}

// Returns false before Create or after Close. The owning thread may lock again, but each
// successful Lock needs its own Unlock.
bool Mutex::Lock()
{
    if (mutex_ == nullptr) {
        return false;
    }
    mutex_->lock();
    return true;
}

void Mutex::Unlock()
{
    if (mutex_ != nullptr) {
        mutex_->unlock();
    }
}

// No thread may hold the mutex here, since destroying a locked one is undefined.
void Mutex::Close() { mutex_.reset(); }

void SleepMilliseconds(unsigned milliseconds)
{
    // Splits the time to keep the nanoseconds below one second: 1500 ms becomes 1 s and 500000000
    // ns.
    timespec request{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    // A signal can end the sleep early; continuing with the remainder avoids starting the full
    // wait again.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

long double GetSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long double>(now.tv_sec) +
           static_cast<long double>(now.tv_nsec) / 1000000000.0L;
}

void Timer::Start() { last = static_cast<double>(GetSeconds()); }

// Without a prior Start, last is 0.0 and the first result is the whole clock reading.
double Timer::ElapsedSeconds()
{
    const double now = static_cast<double>(GetSeconds());
    const double elapsed = now - last;
    last = now;
    return elapsed;
}

void SetModulePathForTesting(const char* folder)
{
    g_module_path_overridden = folder != nullptr;
    ModulePathOverride() = folder != nullptr ? folder : "";
}

void GetModulePath(String& out)
{
    if (g_module_path_overridden) {
        out.Assign(ModulePathOverride().c_str());
        return;
    }
    // The link's target may be of any length: grow the buffer until it fits.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            throw Exception("QVD: GetModulePath");
        }
        // readlink cuts silently and adds no terminator, so a full buffer may hold a partial path:
        // 256 bytes read into 256 means another try with 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    String path(buffer.c_str());
    out.AssignDirectory(path);
}

void GetCurrentDir(String& out)
{
    std::string buffer(256, '\0');
    // ERANGE means only that the buffer is too small; other errors would not go away with a larger
    // one.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            throw Exception("QVD: GetCurrentDir");
        }
        buffer.resize(buffer.size() * 2);
    }
    out.Assign(buffer.c_str());
}

bool SetCurrentDir(const char* folder)
{
    if (folder == nullptr || chdir(folder) != 0) {
        if (folder == nullptr) {
            // chdir is skipped for null and so sets no errno; ENOENT is stored before the failure
            // is recorded.
            errno = ENOENT;
        }
        SetFileErrorFromLastError();
        return false;
    }
    SetFileError(0);
    return true;
}

bool SetCurrentDir(const String& folder) { return SetCurrentDir(folder.Text()); }

}  // namespace qvd
