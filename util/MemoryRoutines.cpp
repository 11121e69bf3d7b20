// Three sets of copy and fill routines:
// - plain: portable integer code (word moves through memcpy, so unaligned
//   addresses are fine), also the reference the others are tested against;
// - vector: 16-byte SSE2 registers (32-byte AVX2 where the processor has it),
//   aligned destination stores, overlapping head and tail stores instead of
//   byte loops, and the processor's fast string operations for large
//   transfers where it has them;
// - non-temporal: the vector set, with prefetching and streaming stores for
//   copies large enough that they pay off (see the thresholds below).
#include "MemoryRoutines.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define ZARN_X86 1
#else
#define ZARN_X86 0
#endif

namespace {

template <typename T>
inline void Store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

template <typename T>
inline T Load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t Replicate8(uint8_t v) { return uint32_t{v} * 0x01010101u; }
inline uint32_t Replicate16(uint16_t v) { return uint32_t{v} * 0x00010001u; }

// The 32-bit pattern seen from an address `bytes` further on.
inline uint32_t RotatePattern(uint32_t p, uintptr_t bytes) {
    const unsigned r = static_cast<unsigned>(bytes & 3) * 8;
    return r == 0 ? p : (p >> r) | (p << (32 - r));
}

// One rectangle operation when the pitches equal the row width, else one per row.
template <void (*Copy)(const void*, void*, size_t)>
void CopyRect(const void* source, void* destination, ptrdiff_t sourcePitch, ptrdiff_t destinationPitch,
              size_t rowBytes, size_t rows) {
    if (rows == 0 || rowBytes == 0) return;
    if (sourcePitch == static_cast<ptrdiff_t>(rowBytes) && destinationPitch == static_cast<ptrdiff_t>(rowBytes)) {
        Copy(source, destination, rowBytes * rows);
        return;
    }
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (size_t y = 0; y < rows; ++y) {
        Copy(s, d, rowBytes);
        s += sourcePitch;
        d += destinationPitch;
    }
}

template <typename V, void (*Fill)(void*, size_t, V)>
void FillRect(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, V value) {
    if (rows == 0 || rowBytes == 0) return;
    if (pitch == static_cast<ptrdiff_t>(rowBytes)) {
        Fill(destination, rowBytes * rows, value);
        return;
    }
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (size_t y = 0; y < rows; ++y) {
        Fill(d, rowBytes, value);
        d += pitch;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Plain set.

void PlainCopyMemory(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uintptr_t skew = reinterpret_cast<uintptr_t>(s) ^ reinterpret_cast<uintptr_t>(d);
    if ((skew & 7) == 0 && n >= 16) {
        while ((reinterpret_cast<uintptr_t>(d) & 7) != 0) {
            *d++ = *s++;
            --n;
        }
        for (; n >= 16; n -= 16, s += 16, d += 16) {
            Store(d, Load<uint64_t>(s));
            Store(d + 8, Load<uint64_t>(s + 8));
        }
    } else if ((skew & 3) == 0 && n >= 8) {
        while ((reinterpret_cast<uintptr_t>(d) & 3) != 0) {
            *d++ = *s++;
            --n;
        }
        for (; n >= 16; n -= 16, s += 16, d += 16) {
            Store(d, Load<uint32_t>(s));
            Store(d + 4, Load<uint32_t>(s + 4));
            Store(d + 8, Load<uint32_t>(s + 8));
            Store(d + 12, Load<uint32_t>(s + 12));
        }
    }
    for (; n != 0; --n) *d++ = *s++;
}

namespace {

// Stores `count` elements of `size` bytes: singly up to `align` (at most the
// count), then 64-byte blocks of 32-bit stores, then singly.
template <typename T>
void PlainFill(uint8_t* d, size_t count, T value, uint32_t pattern, uintptr_t align) {
    if (align > 1) {
        while (count != 0 && (reinterpret_cast<uintptr_t>(d) & (align - 1)) != 0) {
            Store(d, value);
            d += sizeof(T);
            --count;
        }
    }
    const uint32_t p = pattern;  // whole elements from the start: same phase
    constexpr size_t kPerBlock = 64 / sizeof(T);
    for (; count >= kPerBlock; count -= kPerBlock, d += 64) {
        for (int i = 0; i < 16; ++i) Store(d + 4 * i, p);
    }
    for (; count != 0; --count, d += sizeof(T)) Store(d, value);
}

}  // namespace

void PlainFillMemory8(void* destination, size_t n, uint8_t value) {
    PlainFill<uint8_t>(static_cast<uint8_t*>(destination), n, value, Replicate8(value), 4);
}

void PlainFillMemory16(void* destination, size_t n, uint16_t value) {
    PlainFill<uint16_t>(static_cast<uint8_t*>(destination), n / 2, value, Replicate16(value), 4);
}

void PlainFillMemory32(void* destination, size_t n, uint32_t value) {
    PlainFill<uint32_t>(static_cast<uint8_t*>(destination), n / 4, value, value, 1);
}

void PlainCopyMemoryRect(const void* s, void* d, ptrdiff_t sp, ptrdiff_t dp, size_t rowBytes, size_t rows) {
    CopyRect<PlainCopyMemory>(s, d, sp, dp, rowBytes, rows);
}
void PlainFillMemoryRect8(void* d, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint8_t v) {
    FillRect<uint8_t, PlainFillMemory8>(d, pitch, rowBytes, rows, v);
}
void PlainFillMemoryRect16(void* d, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint16_t v) {
    FillRect<uint16_t, PlainFillMemory16>(d, pitch, rowBytes, rows, v);
}
void PlainFillMemoryRect32(void* d, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint32_t v) {
    FillRect<uint32_t, PlainFillMemory32>(d, pitch, rowBytes, rows, v);
}

// ---------------------------------------------------------------------------
// Vector and non-temporal sets.

#if ZARN_X86

namespace {

// Thresholds, measured with bench/util on the development machine:
// - from 32 KiB on (source and destination no longer fit the first-level
//   cache together) the processor's fast string copy beats vector loops;
// - from 1 MiB on (beyond the second-level cache) the fast string fill beats
//   vector stores;
// - streaming stores only paid off for copies far beyond any transfer of the
//   game (16 MiB and more); for fills they never did, so the non-temporal
//   set streams copies from 16 MiB on and never streams fills.
constexpr size_t kFastStringCopyMin = size_t{32} << 10;
constexpr size_t kFastStringFillMin = size_t{1} << 20;
constexpr size_t kStreamCopyMin = size_t{16} << 20;

bool g_fastStrings = false;  // enhanced fast string operations (set at selection)

inline void RepMovsb(void* d, const void* s, size_t n) {
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

inline void RepStosq(void* d, uint64_t v, size_t count) {
    asm volatile("rep stosq" : "+D"(d), "+c"(count) : "a"(v) : "memory");
}

// Fewer than 16 bytes, with overlapping word moves.
inline void CopySmall(const uint8_t* s, uint8_t* d, size_t n) {
    if (n >= 8) {
        const uint64_t a = Load<uint64_t>(s), b = Load<uint64_t>(s + n - 8);
        Store(d, a);
        Store(d + n - 8, b);
    } else if (n >= 4) {
        const uint32_t a = Load<uint32_t>(s), b = Load<uint32_t>(s + n - 4);
        Store(d, a);
        Store(d + n - 4, b);
    } else if (n >= 2) {
        const uint16_t a = Load<uint16_t>(s), b = Load<uint16_t>(s + n - 2);
        Store(d, a);
        Store(d + n - 2, b);
    } else if (n == 1) {
        *d = *s;
    }
}

// `filled` bytes (a multiple of the element size, below 16) of a pattern
// that starts at d. Every store starts a whole number of elements from d.
inline void FillSmall(uint8_t* d, size_t filled, uint32_t p) {
    if (filled >= 8) {
        const uint64_t q = uint64_t{p} | uint64_t{p} << 32;
        Store(d, q);
        Store(d + filled - 8, q);
    } else if (filled >= 4) {
        Store(d, p);
        Store(d + filled - 4, p);
    } else if (filled >= 2) {
        Store(d, static_cast<uint16_t>(p));
        Store(d + filled - 2, static_cast<uint16_t>(p));
    } else if (filled == 1) {
        *d = static_cast<uint8_t>(p);
    }
}

// Large fills with the fast string store: 8-byte stores from the first
// 8-byte boundary; the edges are written by the caller.
inline void FillFastString(uint8_t* d, uint8_t* end, uint32_t p) {
    uint8_t* a = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + 7) & ~uintptr_t{7});
    const uint32_t q = RotatePattern(p, static_cast<uintptr_t>(a - d));
    RepStosq(a, uint64_t{q} | uint64_t{q} << 32, static_cast<size_t>(end - a) / 8);
}

// --- Register widths -------------------------------------------------------
// One struct per register width, all with the same members, so that each
// copy and fill shape below is written once for every width. The wider
// structs' members carry their instruction set; the kernels that use them
// are compiled with it and flattened (ZARN_KERNEL), so that every helper and
// member is inlined into them and no call remains. Registers are loaded and
// stored through references, never passed or returned by value, so that no
// helper compiled without the wider instruction set has a vector in its
// calling convention (clang refuses that; GCC only notes it, -Wpsabi).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

#define ZARN_KERNEL __attribute__((flatten))
#define ZARN_AVX2 __attribute__((target("avx2")))
#define ZARN_AVX512 __attribute__((target("avx512f")))

struct V128 {  // every x86-64 processor
    using Reg = __m128i;
    static constexpr size_t kBytes = 16;
    static void LoadU(Reg& r, const uint8_t* p) { r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void StoreU(uint8_t* p, const Reg& v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static void StoreA(uint8_t* p, const Reg& v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    static void Stream(uint8_t* p, const Reg& v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }
    static void Set(Reg& r, uint32_t p) { r = _mm_set1_epi32(static_cast<int>(p)); }
};

struct V256 {  // processors with AVX2
    using Reg = __m256i;
    static constexpr size_t kBytes = 32;
    ZARN_AVX2 static void LoadU(Reg& r, const uint8_t* p) { r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    ZARN_AVX2 static void StoreU(uint8_t* p, const Reg& v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    ZARN_AVX2 static void StoreA(uint8_t* p, const Reg& v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    ZARN_AVX2 static void Stream(uint8_t* p, const Reg& v) { _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v); }
    ZARN_AVX2 static void Set(Reg& r, uint32_t p) { r = _mm256_set1_epi32(static_cast<int>(p)); }
};

struct V512 {  // processors with AVX-512
    using Reg = __m512i;
    static constexpr size_t kBytes = 64;
    ZARN_AVX512 static void LoadU(Reg& r, const uint8_t* p) { r = _mm512_loadu_si512(p); }
    ZARN_AVX512 static void StoreU(uint8_t* p, const Reg& v) { _mm512_storeu_si512(p, v); }
    ZARN_AVX512 static void StoreA(uint8_t* p, const Reg& v) { _mm512_store_si512(p, v); }
    ZARN_AVX512 static void Stream(uint8_t* p, const Reg& v) { _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v); }
    ZARN_AVX512 static void Set(Reg& r, uint32_t p) { r = _mm512_set1_epi32(static_cast<int>(p)); }
};

// --- Shapes shared by all widths --------------------------------------------

// The first and the last K registers of n bytes (K to 2K registers' worth),
// all loaded before any is stored.
template <typename V, size_t... I>
inline void CopyEnds(const uint8_t* s, uint8_t* d, size_t n, std::index_sequence<I...>) {
    constexpr size_t w = V::kBytes, k = sizeof...(I);
    typename V::Reg head[k], tail[k];
    (V::LoadU(head[I], s + I * w), ...);
    (V::LoadU(tail[I], s + n - (k - I) * w), ...);
    (V::StoreU(d + I * w, head[I]), ...);
    (V::StoreU(d + n - (k - I) * w, tail[I]), ...);
}

template <typename V, size_t K>
inline void CopyEnds(const uint8_t* s, uint8_t* d, size_t n) {
    CopyEnds<V>(s, d, n, std::make_index_sequence<K>{});
}

// One block of four registers; aligned or streaming stores.
template <typename V, bool Stream>
inline void CopyBlock(const uint8_t* s, uint8_t* d) {
    constexpr size_t w = V::kBytes;
    typename V::Reg a, b, c, e;
    V::LoadU(a, s);
    V::LoadU(b, s + w);
    V::LoadU(c, s + 2 * w);
    V::LoadU(e, s + 3 * w);
    if constexpr (Stream) {
        V::Stream(d, a);
        V::Stream(d + w, b);
        V::Stream(d + 2 * w, c);
        V::Stream(d + 3 * w, e);
    } else {
        V::StoreA(d, a);
        V::StoreA(d + w, b);
        V::StoreA(d + 2 * w, c);
        V::StoreA(d + 3 * w, e);
    }
}

// More than four registers' worth: the fast string copy where it pays off;
// else the head register and the last block are loaded first and stored
// last, with unaligned stores, and between them whole blocks go to aligned
// addresses (streamed, with prefetching, for very large copies of the
// non-temporal set).
template <typename V, bool Stream>
inline void CopyBlocks(const uint8_t* s, uint8_t* d, size_t n) {
    constexpr size_t w = V::kBytes, block = 4 * w;
    const bool streaming = Stream && n >= kStreamCopyMin;
    if (!streaming && g_fastStrings && n >= kFastStringCopyMin) {
        RepMovsb(d, s, n);
        return;
    }
    typename V::Reg head, t0, t1, t2, t3;
    V::LoadU(head, s);
    V::LoadU(t0, s + n - 4 * w);
    V::LoadU(t1, s + n - 3 * w);
    V::LoadU(t2, s + n - 2 * w);
    V::LoadU(t3, s + n - w);
    const size_t skew = w - (reinterpret_cast<uintptr_t>(d) & (w - 1));
    const uint8_t* ps = s + skew;
    uint8_t* pd = d + skew;
    size_t left = n - skew;
    if (streaming) {
        for (; left > block; left -= block, ps += block, pd += block) {
            _mm_prefetch(reinterpret_cast<const char*>(ps + 512), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(ps + 1024), _MM_HINT_NTA);
            CopyBlock<V, true>(ps, pd);
        }
        _mm_sfence();
    } else {
        for (; left > block; left -= block, ps += block, pd += block) CopyBlock<V, false>(ps, pd);
    }
    V::StoreU(d + n - 4 * w, t0);
    V::StoreU(d + n - 3 * w, t1);
    V::StoreU(d + n - 2 * w, t2);
    V::StoreU(d + n - w, t3);
    V::StoreU(d, head);
}

// K registers of v from p on.
template <typename V, bool Aligned, size_t... I>
inline void StoreRun(uint8_t* p, const typename V::Reg& v, std::index_sequence<I...>) {
    if constexpr (Aligned) {
        (V::StoreA(p + I * V::kBytes, v), ...);
    } else {
        (V::StoreU(p + I * V::kBytes, v), ...);
    }
}

template <typename V, size_t K, bool Aligned = false>
inline void StoreRun(uint8_t* p, const typename V::Reg& v) {
    StoreRun<V, Aligned>(p, v, std::make_index_sequence<K>{});
}

// The first and the last K registers of [d, end) (K to 2K registers' worth)
// with the pattern p.
template <typename V, size_t K>
inline void FillEnds(uint8_t* d, uint8_t* end, uint32_t p) {
    typename V::Reg v;
    V::Set(v, p);
    StoreRun<V, K>(d, v);
    StoreRun<V, K>(end - K * V::kBytes, v);
}

// More than four registers' worth: Head registers from the start and a block
// of four from the end, unaligned; then the fast string fill where it pays
// off, else aligned blocks between them. LineTail: the last stretch before
// the end block in single aligned registers, rather than in a whole block
// that reaches into it.
template <typename V, size_t Head, bool LineTail>
inline void FillBlocks(uint8_t* d, size_t filled, uint32_t p) {
    constexpr size_t w = V::kBytes, block = 4 * w;
    uint8_t* const end = d + filled;
    typename V::Reg v;
    V::Set(v, p);
    StoreRun<V, Head>(d, v);
    StoreRun<V, 4>(end - block, v);
    if (filled <= Head * w + block) return;
    if (g_fastStrings && filled >= kFastStringFillMin) {
        FillFastString(d, end, p);
        return;
    }
    uint8_t* a = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + Head * w) & ~uintptr_t{w - 1});
    typename V::Reg va;
    V::Set(va, RotatePattern(p, static_cast<uintptr_t>(a - d)));
    uint8_t* const stop = end - block;
    if constexpr (LineTail) {
        for (; stop - a >= static_cast<ptrdiff_t>(block); a += block) StoreRun<V, 4, true>(a, va);
        for (; a < stop; a += w) V::StoreA(a, va);
    } else {
        for (; a < stop; a += block) StoreRun<V, 4, true>(a, va);
    }
}

// --- 16-byte registers ------------------------------------------------------

template <bool Stream>
ZARN_KERNEL void Sse2Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (n < 16) {
        CopySmall(s, d, n);
        return;
    }
    if (n <= 32) {
        CopyEnds<V128, 1>(s, d, n);
        return;
    }
    if (n <= 64) {
        CopyEnds<V128, 2>(s, d, n);
        return;
    }
    CopyBlocks<V128, Stream>(s, d, n);
}

// `filled` bytes of the pattern p (as seen from d).
ZARN_KERNEL void Sse2FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    if (filled < 16) {
        FillSmall(d, filled, p);
        return;
    }
    if (filled <= 32) {
        FillEnds<V128, 1>(d, d + filled, p);
        return;
    }
    if (filled <= 64) {
        FillEnds<V128, 2>(d, d + filled, p);
        return;
    }
    FillBlocks<V128, 1, false>(d, filled, p);
}

void Sse2Fill8(void* d, size_t n, uint8_t v) { Sse2FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v)); }
void Sse2Fill16(void* d, size_t n, uint16_t v) {
    Sse2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
void Sse2Fill32(void* d, size_t n, uint32_t v) { Sse2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v); }

// --- 32-byte registers ------------------------------------------------------

template <bool Stream>
ZARN_AVX2 ZARN_KERNEL void Avx2Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (n < 16) {
        CopySmall(s, d, n);
        return;
    }
    if (n <= 32) {
        CopyEnds<V128, 1>(s, d, n);
        return;
    }
    if (n <= 64) {
        CopyEnds<V256, 1>(s, d, n);
        return;
    }
    if (n <= 128) {
        CopyEnds<V256, 2>(s, d, n);
        return;
    }
    if (n <= 256) {
        CopyEnds<V256, 4>(s, d, n);
        return;
    }
    CopyBlocks<V256, Stream>(s, d, n);
}

ZARN_AVX2 ZARN_KERNEL inline void Avx2FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    if (filled < 16) {
        FillSmall(d, filled, p);
        return;
    }
    if (filled <= 32) {
        FillEnds<V128, 1>(d, d + filled, p);
        return;
    }
    if (filled <= 64) {
        FillEnds<V256, 1>(d, d + filled, p);
        return;
    }
    if (filled <= 128) {
        FillEnds<V256, 2>(d, d + filled, p);
        return;
    }
    FillBlocks<V256, 4, false>(d, filled, p);
}

ZARN_AVX2 ZARN_KERNEL void Avx2Fill8(void* d, size_t n, uint8_t v) {
    Avx2FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v));
}
ZARN_AVX2 ZARN_KERNEL void Avx2Fill16(void* d, size_t n, uint16_t v) {
    Avx2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
ZARN_AVX2 ZARN_KERNEL void Avx2Fill32(void* d, size_t n, uint32_t v) {
    Avx2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v);
}

// --- 64-byte registers ------------------------------------------------------
// Up to 256 bytes with overlapping head and tail moves; longer transfers go
// on to separate functions, so the short ones pay for no stack frame.

// More than 256 bytes.
template <bool Stream>
ZARN_AVX512 ZARN_KERNEL __attribute__((noinline)) void Avx512CopyLarge(const uint8_t* s, uint8_t* d, size_t n) {
    if (n <= 512) {
        CopyEnds<V512, 4>(s, d, n);
    } else {
        CopyBlocks<V512, Stream>(s, d, n);
    }
}

// Up to 256 bytes here, laid out by taken branches, which cost more than
// the moves at these sizes. 32 to 128 bytes (two to five vertices) run
// straight through, with no taken branch: four 32-byte moves, the middle two
// clamped into the range, so that below 64 bytes they repeat the head and
// the tail. 16-31 and 129-256 bytes take one taken branch.
template <bool Stream>
ZARN_AVX512 ZARN_KERNEL void Avx512Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (__builtin_expect(n - 32 <= 96, 1)) {
        const size_t second = n < 64 ? n - 32 : 32;  // 32 bytes on, or the tail
        const size_t third = n < 64 ? 0 : n - 64;    // 64 bytes back, or the head
        __m256i a, b, c, e;
        V256::LoadU(a, s);
        V256::LoadU(b, s + second);
        V256::LoadU(c, s + third);
        V256::LoadU(e, s + n - 32);
        V256::StoreU(d, a);
        V256::StoreU(d + second, b);
        V256::StoreU(d + third, c);
        V256::StoreU(d + n - 32, e);
        return;
    }
    if (__builtin_expect(n < 32, 1)) {
        if (__builtin_expect(n >= 16, 1)) {
            CopyEnds<V128, 1>(s, d, n);
        } else {
            CopySmall(s, d, n);
        }
        return;
    }
    if (__builtin_expect(n <= 256, 1)) {
        CopyEnds<V512, 2>(s, d, n);
        return;
    }
    Avx512CopyLarge<Stream>(s, d, n);
}

// More than 256 bytes.
ZARN_AVX512 ZARN_KERNEL __attribute__((noinline)) void Avx512FillLarge(uint8_t* d, size_t filled, uint32_t p) {
    FillBlocks<V512, 4, true>(d, filled, p);
}

ZARN_AVX512 ZARN_KERNEL inline void Avx512FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    uint8_t* const end = d + filled;
    // 32-64 bytes (rows of 8 to 16 pixels) with two 32-byte stores: as many
    // store operations as the processor splits one 64-byte store into, so
    // 64 bytes cost no more than one register's worth.
    if (__builtin_expect(filled - 32 <= 32, 1)) {
        // In ymm16, which the upper-state clearing at the return does not
        // cover, so the short fill pays for none.
        asm volatile("vpbroadcastd %k[p], %%ymm16\n\t"
                     "vmovdqu32 %%ymm16, (%[d])\n\t"
                     "vmovdqu32 %%ymm16, -32(%[e])"
                     :
                     : [p] "r"(p), [d] "r"(d), [e] "r"(end)
                     : "xmm16", "memory");
        return;
    }
    // 65-128 bytes (rows of 17 to 32 pixels) run straight through.
    if (__builtin_expect(filled - 65 <= 63, 1)) {
        FillEnds<V512, 1>(d, end, p);
        return;
    }
    if (__builtin_expect(filled < 32, 1)) {
        if (filled >= 16) {
            FillEnds<V128, 1>(d, end, p);
        } else {
            FillSmall(d, filled, p);
        }
        return;
    }
    if (__builtin_expect(filled > 256, 0)) {
        Avx512FillLarge(d, filled, p);
        return;
    }
    // 129-256 bytes.
    FillEnds<V512, 2>(d, end, p);
}

ZARN_AVX512 ZARN_KERNEL void Avx512Fill8(void* d, size_t n, uint8_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v));
}
ZARN_AVX512 ZARN_KERNEL void Avx512Fill16(void* d, size_t n, uint16_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
ZARN_AVX512 ZARN_KERNEL void Avx512Fill32(void* d, size_t n, uint32_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v);
}

template <CopyMemoryFn Copy, FillMemory8Fn Fill8, FillMemory16Fn Fill16, FillMemory32Fn Fill32>
void Install(MemoryRoutines& t) {
    t.CopyMemory = Copy;
    t.CopyMemoryRect = CopyRect<Copy>;
    t.FillMemory8 = Fill8;
    t.FillMemoryRect8 = FillRect<uint8_t, Fill8>;
    t.FillMemory16 = Fill16;
    t.FillMemoryRect16 = FillRect<uint16_t, Fill16>;
    t.FillMemory32 = Fill32;
    t.FillMemoryRect32 = FillRect<uint32_t, Fill32>;
}

// The vector set of the widest registers allowed; Stream: the non-temporal one.
template <bool Stream>
void InstallVector(MemoryRoutines& t, bool wide, bool widest) {
    if (widest) {
        Install<Avx512Copy<Stream>, Avx512Fill8, Avx512Fill16, Avx512Fill32>(t);
    } else if (wide) {
        Install<Avx2Copy<Stream>, Avx2Fill8, Avx2Fill16, Avx2Fill32>(t);
    } else {
        Install<Sse2Copy<Stream>, Sse2Fill8, Sse2Fill16, Sse2Fill32>(t);
    }
}

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

bool HasFastStrings() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9)) != 0;
}

}  // namespace

#pragma GCC diagnostic pop

#endif  // ZARN_X86

// ---------------------------------------------------------------------------
// Detection and selection.

CpuFeatures DetectCpuFeatures() {
    CpuFeatures f;
#if ZARN_X86
    // __get_cpuid checks that the identification instruction exists (the ID
    // flag test on 32-bit processors; always there on x86-64).
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        f.hasCpuid = true;
        f.mmx = (d & (1u << 23)) != 0;
        f.sse = (d & (1u << 25)) != 0;
        unsigned ea = 0, eb = 0, ec = 0, ed = 0;
        if (__get_cpuid(0x80000001u, &ea, &eb, &ec, &ed)) f.mmxExtensions = (ed & (1u << 22)) != 0;
    }
#endif
    return f;
}

uint32_t CpuFeatureWord(const CpuFeatures& f) {
    if (!f.hasCpuid) return 0;
    uint32_t word = 0;
    if (f.mmx) word |= kCpuMmx;
    if (f.mmxExtensions) word |= kCpuMmxExtensions;
    if (f.sse) word |= kCpuSse;
    return word;
}

MemoryVariant ChooseMemoryVariant(const CpuFeatures& f) {
    if (!f.hasCpuid) return MemoryVariant::Plain;
    if (f.sse || f.mmxExtensions) return MemoryVariant::NonTemporal;
    if (f.mmx) return MemoryVariant::Vector;
    return MemoryVariant::Plain;
}

unsigned MaxVectorBytes() {
#if ZARN_X86
    return HasAvx512() ? 64 : HasAvx2() ? 32 : 16;
#else
    return 0;
#endif
}

void SetMemoryVariant(MemoryRoutines& t, MemoryVariant variant, unsigned maxVectorBytes) {
    t.variant = variant;
#if ZARN_X86
    const bool wide = maxVectorBytes >= 32 && HasAvx2();
    const bool widest = maxVectorBytes >= 64 && HasAvx512();
    g_fastStrings = HasFastStrings();
    switch (variant) {
    case MemoryVariant::Vector:
        InstallVector<false>(t, wide, widest);
        return;
    case MemoryVariant::NonTemporal:
        InstallVector<true>(t, wide, widest);
        return;
    case MemoryVariant::Plain:
        break;
    }
#else
    (void)maxVectorBytes;
#endif
    t.CopyMemory = PlainCopyMemory;
    t.CopyMemoryRect = PlainCopyMemoryRect;
    t.FillMemory8 = PlainFillMemory8;
    t.FillMemoryRect8 = PlainFillMemoryRect8;
    t.FillMemory16 = PlainFillMemory16;
    t.FillMemoryRect16 = PlainFillMemoryRect16;
    t.FillMemory32 = PlainFillMemory32;
    t.FillMemoryRect32 = PlainFillMemoryRect32;
}

void InitMemoryRoutinesFor(MemoryRoutines& t, const CpuFeatures& f) {
    t.features = CpuFeatureWord(f);
    SetMemoryVariant(t, ChooseMemoryVariant(f));
}

void InitMemoryRoutines(MemoryRoutines& t) { InitMemoryRoutinesFor(t, DetectCpuFeatures()); }
