// Pools of equal small blocks kept with bitmaps, and the allocator behind
// String that serves short buffers from four such pools.
//
// Not thread-safe: a pool (and the allocator's first-use set-up) must be used
// from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// One pool of up to 32 x 32 equal blocks in one contiguous storage area.
// Block g * 32 + b lies at storage + (g * 32 + b) * blockSize; bit b of
// used[g] is set while it is handed out, and bit g of freeGroupMask is set
// while group g has a free block.
class SmallBlockPool {
public:
    // Takes the storage from the general heap; marks the first groupCount
    // groups free. groupCount is 1..32 and blockSize at least 1; anything
    // else throws InternalException.
    void Init(uint16_t blockSize, uint8_t groupCount);

    // A free block of the pool; when every block is in use, a general-heap
    // block of blockSize bytes instead (OutOfMemoryException when the heap
    // refuses).
    void* Alloc();

    // Gives a block back. A block that lies outside the storage (the heap
    // fallback of Alloc) goes back to the general heap; null is ignored.
    // A block already free, or a pointer inside the storage that is not the
    // start of a block, leaves the bitmaps untouched.
    void Free(void* block);

    // Frees the storage and clears its pointer (the bitmaps are cleared too).
    void Destroy();

    // True when `p` lies inside the storage.
    bool Contains(const void* p) const;

    // Blocks currently in use (from the bitmaps; heap fallbacks not counted).
    uint32_t UsedCount() const;

    uint16_t blockSize = 0;
    uint8_t groupCount = 0;
    uint8_t* storage = nullptr;
    uint32_t freeGroupMask = 0;
    uint32_t used[32] = {};
};

// A buffer of `size` bytes: from the first of the 8-, 16-, 24- and 32-byte
// string pools that fits and has a free block, else from the general heap.
// The pools are created on the first call and live to the end of the process.
// Size 0 with every pool full prints "?" and returns null. A heap refusal
// throws OutOfMemoryException.
void* AllocMemory(size_t size);

// Gives back a buffer from AllocMemory; `capacity` is the size asked for.
// Null and the shared empty text are ignored. A pointer inside one of the
// string pools goes back to that pool whatever the capacity says; any other
// pointer with a capacity other than 0 goes to the general heap.
void FreeMemory(void* pointer, size_t capacity);

// The four process-wide string pools (8, 16, 24, 32 bytes), created on first
// use. Index 0..3. For tests and diagnostics.
SmallBlockPool& StringPool(int index);
