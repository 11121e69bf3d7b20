#include "executable_code.h"

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace qvd::codegen {

bool GeneratedCodeSupported()
{
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

namespace {

// The calling thread's code pages.
struct Arena {
    void* base = nullptr;
    size_t length = 0;
    size_t used = 0;  // bytes of the code the pages hold (read-execute)
    ~Arena()
    {
        if (base)
            munmap(base, length);
    }
};
thread_local Arena tArena;

} // namespace

void ForgetLoadedCode() { tArena.used = 0; }

ExecutableCode::~ExecutableCode() { Release(); }

void ExecutableCode::Release() { base_ = nullptr; }

bool ExecutableCode::Load(const uint8_t* code, size_t size)
{
    Release();
    if (!GeneratedCodeSupported() || size == 0)
        return false;
    Arena& a = tArena;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? size_t(page) : 4096;
    const size_t length = (size + pageSize - 1) / pageSize * pageSize;
    // the same code as the last job's: it is already in place and executable
    if (a.base && a.used == size && std::memcmp(a.base, code, size) == 0) {
        base_ = a.base;
        return true;
    }
    if (a.base && a.length < length) {
        munmap(a.base, a.length);
        a.base = nullptr;
    }
    a.used = 0;
    if (!a.base) {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        a.base = p;
        a.length = length;
    } else if (mprotect(a.base, a.length, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    std::memcpy(a.base, code, size);
    if (mprotect(a.base, a.length, PROT_READ | PROT_EXEC) != 0) {
        munmap(a.base, a.length);
        a.base = nullptr;
        return false;
    }
    __builtin___clear_cache(static_cast<char*>(a.base), static_cast<char*>(a.base) + size);
    a.used = size;
    base_ = a.base;
    return true;
}

void ExecutableCode::Call() const
{
    if (!base_)
        return;
    using Fn = void (*)();
    reinterpret_cast<Fn>(base_)();
}

} // namespace qvd::codegen
