/*
 * Turns finished bytes of machine code into callable pages by two routes, both with state per
 * thread. CacheCode gives a piece its own mapping, which FindCachedCode returns by key until
 * eviction, ForgetLoadedCode or thread exit unmaps it. ExecutableCode::Load rewrites one arena
 * shared by the thread's objects, so an object holds only a borrowed pointer. Both routes write
 * the bytes first, change protection second and publish the pointer last, so a failed step leaves
 * nothing callable.
 */
#include "executable_code.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    // Zero means that the contents may not be reused, even while base is still mapped.
    size_t used = 0;  // bytes of the code the pages hold (read-execute)
    ~Arena()
    {
        if (base)
            munmap(base, length);
    }
};
thread_local Arena tArena;
thread_local uint64_t tProtections = 0;

int Protect(void* base, size_t length, int prot)
{
    ++tProtections;
    return mprotect(base, length, prot);
}

size_t PageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? size_t(page) : 4096;
}

// The calling thread's finished pieces of code.
struct Cache {
    struct Piece {
        CodeKey key;
        void* base = nullptr;
        size_t length = 0;
        uint64_t lastUse = 0;
    };
    std::vector<Piece> pieces;
    uint64_t clock = 0;
    void Clear()
    {
        for (const Piece& p : pieces)
            munmap(p.base, p.length);
        pieces.clear();
    }
    ~Cache() { Clear(); }
};
thread_local Cache tCache;

} // namespace

CachedFunction FindCachedCode(const CodeKey& key)
{
    for (auto& p : tCache.pieces)
        if (p.key == key) {
            // A hit takes a new clock value, which moves the piece to the back of the eviction
            // order.
            p.lastUse = ++tCache.clock;
            return reinterpret_cast<CachedFunction>(p.base);
        }
    return nullptr;
}

// Adds a piece without looking for the key, so FindCachedCode has to come first; otherwise two
// pieces share a key and the older one is found.
CachedFunction CacheCode(const CodeKey& key, const uint8_t* code, size_t size)
{
    if (!GeneratedCodeSupported() || size == 0)
        return nullptr;
    const size_t pageSize = PageSize();
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages give (5000 + 4095) / 4096 = 2
    // pages, 8192 bytes.
    const size_t length = (size + pageSize - 1) / pageSize * pageSize;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    std::memcpy(p, code, size);
    if (Protect(p, length, PROT_READ | PROT_EXEC) != 0) {
        munmap(p, length);
        return nullptr;
    }
    __builtin___clear_cache(static_cast<char*>(p), static_cast<char*>(p) + size);
    Cache& c = tCache;
    // Making room before adding keeps the count within the limit. A pointer handed out earlier for
    // the evicted piece must not be called after this.
    if (c.pieces.size() >= kCachedCodeLimit) {
        auto oldest = std::min_element(c.pieces.begin(), c.pieces.end(),
                                       [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        munmap(oldest->base, oldest->length);
        c.pieces.erase(oldest);
    }
    c.pieces.push_back({key, p, length, ++c.clock});
    return reinterpret_cast<CachedFunction>(p);
}

size_t CachedCodeCount() { return tCache.pieces.size(); }
uint64_t ProtectionChanges() { return tProtections; }

void ForgetLoadedCode()
{
    tArena.used = 0;
    tCache.Clear();
}

ExecutableCode::~ExecutableCode() { Release(); }

void ExecutableCode::Release() { base_ = nullptr; }

bool ExecutableCode::Load(const uint8_t* code, size_t size)
{
    Release();
    if (!GeneratedCodeSupported() || size == 0)
        return false;
    Arena& a = tArena;
    const size_t pageSize = PageSize();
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
    // Cleared before the pages are touched, so that a failure below cannot leave a size that
    // matches half-replaced contents.
    a.used = 0;
    if (!a.base) {
        void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        a.base = p;
        a.length = length;
    } else if (Protect(a.base, a.length, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    std::memcpy(a.base, code, size);
    if (Protect(a.base, a.length, PROT_READ | PROT_EXEC) != 0) {
        // The pages are still writable here, so they are dropped and the next Load maps new ones.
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
