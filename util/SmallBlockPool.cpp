#include "SmallBlockPool.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Exception.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

void* HeapAlloc(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw OutOfMemoryException("AllocMemory(): Out of memory");
    return p;
}

}  // namespace

void SmallBlockPool::Init(uint16_t size, uint8_t groups) {
    if (size == 0 || groups == 0 || groups > 32) throw InternalException("SmallBlockPool::Init(): Bad size");
    const size_t bytes = size_t{size} * 32 * groups;
    uint8_t* area = static_cast<uint8_t*>(HeapAlloc(bytes));
    blockSize = size;
    groupCount = groups;
    storage = area;
    freeGroupMask = groups == 32 ? 0xFFFFFFFFu : ((1u << groups) - 1u);
    std::memset(used, 0, sizeof used);
    POOL_POISON(storage, bytes);
}

void* SmallBlockPool::Alloc() {
    if (freeGroupMask == 0) return HeapAlloc(blockSize);
    const unsigned g = static_cast<unsigned>(std::countr_zero(freeGroupMask));
    const unsigned b = static_cast<unsigned>(std::countr_one(used[g]));
    used[g] |= 1u << b;
    if (used[g] == 0xFFFFFFFFu) freeGroupMask &= ~(1u << g);
    uint8_t* block = storage + (size_t{g} * 32 + b) * blockSize;
    POOL_UNPOISON(block, blockSize);
    return block;
}

bool SmallBlockPool::Contains(const void* p) const {
    if (storage == nullptr || p == nullptr) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(storage);
    return a >= begin && a - begin < size_t{blockSize} * 32 * groupCount;
}

void SmallBlockPool::Free(void* block) {
    if (block == nullptr) return;
    if (!Contains(block)) {
        // The heap fallback of Alloc when the pool was full.
        std::free(block);
        return;
    }
    const size_t offset = static_cast<size_t>(static_cast<uint8_t*>(block) - storage);
    if (offset % blockSize != 0) return;  // not the start of a block: leave the bitmaps alone
    const size_t g = offset / (size_t{blockSize} * 32);
    const size_t b = (offset / blockSize) % 32;
    const uint32_t bit = 1u << b;
    if ((used[g] & bit) == 0) return;  // already free
    used[g] &= ~bit;
    freeGroupMask |= 1u << g;
    POOL_POISON(block, blockSize);
}

void SmallBlockPool::Destroy() {
    if (storage != nullptr) {
        POOL_UNPOISON(storage, size_t{blockSize} * 32 * groupCount);
        std::free(storage);
    }
    storage = nullptr;
    freeGroupMask = 0;
    std::memset(used, 0, sizeof used);
}

uint32_t SmallBlockPool::UsedCount() const {
    uint32_t n = 0;
    for (unsigned g = 0; g < groupCount && g < 32; ++g) n += static_cast<uint32_t>(std::popcount(used[g]));
    return n;
}

// ---------------------------------------------------------------------------
// The string pools: four pools of 32 groups in one contiguous area, so that
// a single range test tells whether a pointer is a pool block, and its
// offset which pool it is in. The records are constant-initialised and have
// no destructor: they outlive every static String.

extern const char kSharedEmptyText[];  // String.cpp

namespace {

constexpr uint16_t kPoolBlockSizes[4] = {8, 16, 24, 32};
constexpr size_t kPoolStart[5] = {0, 8 * 1024, 24 * 1024, 48 * 1024, 80 * 1024};

SmallBlockPool g_pools[4];
uint8_t* g_poolArea = nullptr;

void CreatePools() {
    uint8_t* area = static_cast<uint8_t*>(HeapAlloc(kPoolStart[4]));
    for (int i = 0; i < 4; ++i) {
        SmallBlockPool& pool = g_pools[i];
        pool.blockSize = kPoolBlockSizes[i];
        pool.groupCount = 32;
        pool.storage = area + kPoolStart[i];
        pool.freeGroupMask = 0xFFFFFFFFu;
        std::memset(pool.used, 0, sizeof pool.used);
    }
    POOL_POISON(area, kPoolStart[4]);
    g_poolArea = area;
}

// Gives back the block at `offset` of a pool whose block size is the
// constant `Size` (the division becomes a multiplication).
template <size_t Size>
inline void FreeAt(SmallBlockPool& pool, size_t offset) {
    if (offset % Size != 0) return;  // not the start of a block
    const size_t block = offset / Size;
    const uint32_t bit = 1u << (block & 31);
    uint32_t& word = pool.used[block >> 5];
    if ((word & bit) == 0) return;  // already free
    word &= ~bit;
    pool.freeGroupMask |= 1u << (block >> 5);
    POOL_POISON(pool.storage + offset, Size);
}

}  // namespace

SmallBlockPool& StringPool(int index) {
    if (g_poolArea == nullptr) CreatePools();
    return g_pools[index & 3];
}

void* AllocMemory(size_t size) {
    if (g_poolArea == nullptr) CreatePools();
    if (size <= 32) {
        // The first pool whose blocks are large enough; a full pool passes
        // the request on to the next larger one.
        for (size_t i = size == 0 ? 0 : (size - 1) >> 3; i < 4; ++i) {
            if (g_pools[i].freeGroupMask != 0) return g_pools[i].Alloc();
        }
        if (size == 0) {
            std::fputs("?", stdout);
            return nullptr;
        }
    }
    return HeapAlloc(size);
}

void FreeMemory(void* pointer, size_t capacity) {
    if (pointer == nullptr || pointer == static_cast<const void*>(kSharedEmptyText)) return;
    // The block is looked up by its address, so that a capacity that does
    // not match can never send a pool block to the heap.
    const size_t offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(g_poolArea));
    if (g_poolArea != nullptr && offset < kPoolStart[4]) {
        if (offset < kPoolStart[1]) {
            FreeAt<8>(g_pools[0], offset);
        } else if (offset < kPoolStart[2]) {
            FreeAt<16>(g_pools[1], offset - kPoolStart[1]);
        } else if (offset < kPoolStart[3]) {
            FreeAt<24>(g_pools[2], offset - kPoolStart[2]);
        } else {
            FreeAt<32>(g_pools[3], offset - kPoolStart[3]);
        }
        return;
    }
    if (capacity != 0) std::free(pointer);
}
