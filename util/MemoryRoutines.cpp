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

// --- 16-byte registers (every x86-64 processor) ----------------------------

#define LOADU(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define STOREU(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define STOREA(p, v) _mm_store_si128(reinterpret_cast<__m128i*>(p), v)
#define STREAM(p, v) _mm_stream_si128(reinterpret_cast<__m128i*>(p), v)

template <bool Stream>
void Sse2Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (n < 16) {
        CopySmall(s, d, n);
        return;
    }
    if (n <= 32) {
        const __m128i a = LOADU(s), b = LOADU(s + n - 16);
        STOREU(d, a);
        STOREU(d + n - 16, b);
        return;
    }
    if (n <= 64) {
        const __m128i a = LOADU(s), b = LOADU(s + 16), c = LOADU(s + n - 32), e = LOADU(s + n - 16);
        STOREU(d, a);
        STOREU(d + 16, b);
        STOREU(d + n - 32, c);
        STOREU(d + n - 16, e);
        return;
    }
    if (!Stream || n < kStreamCopyMin) {
        if (g_fastStrings && n >= kFastStringCopyMin) {
            RepMovsb(d, s, n);
            return;
        }
    }
    // Head and the last 64 bytes are loaded first and stored last, with
    // unaligned stores; between them whole 64-byte blocks to aligned addresses.
    const __m128i head = LOADU(s);
    const __m128i t0 = LOADU(s + n - 64), t1 = LOADU(s + n - 48), t2 = LOADU(s + n - 32), t3 = LOADU(s + n - 16);
    const size_t skew = 16 - (reinterpret_cast<uintptr_t>(d) & 15);
    const uint8_t* ps = s + skew;
    uint8_t* pd = d + skew;
    size_t left = n - skew;
    if (Stream && n >= kStreamCopyMin) {
        for (; left > 64; left -= 64, ps += 64, pd += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(ps + 512), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(ps + 1024), _MM_HINT_NTA);
            const __m128i a = LOADU(ps), b = LOADU(ps + 16), c = LOADU(ps + 32), e = LOADU(ps + 48);
            STREAM(pd, a);
            STREAM(pd + 16, b);
            STREAM(pd + 32, c);
            STREAM(pd + 48, e);
        }
        _mm_sfence();
    } else {
        for (; left > 64; left -= 64, ps += 64, pd += 64) {
            const __m128i a = LOADU(ps), b = LOADU(ps + 16), c = LOADU(ps + 32), e = LOADU(ps + 48);
            STOREA(pd, a);
            STOREA(pd + 16, b);
            STOREA(pd + 32, c);
            STOREA(pd + 48, e);
        }
    }
    STOREU(d + n - 64, t0);
    STOREU(d + n - 48, t1);
    STOREU(d + n - 32, t2);
    STOREU(d + n - 16, t3);
    STOREU(d, head);
}

// `filled` bytes of the pattern p (as seen from d).
void Sse2FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    if (filled < 16) {
        FillSmall(d, filled, p);
        return;
    }
    const __m128i v = _mm_set1_epi32(static_cast<int>(p));
    uint8_t* const end = d + filled;
    if (filled <= 32) {
        STOREU(d, v);
        STOREU(end - 16, v);
        return;
    }
    if (filled <= 64) {
        STOREU(d, v);
        STOREU(d + 16, v);
        STOREU(end - 32, v);
        STOREU(end - 16, v);
        return;
    }
    STOREU(d, v);
    STOREU(end - 64, v);
    STOREU(end - 48, v);
    STOREU(end - 32, v);
    STOREU(end - 16, v);
    if (g_fastStrings && filled >= kFastStringFillMin) {
        FillFastString(d, end, p);
        return;
    }
    uint8_t* a = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + 16) & ~uintptr_t{15});
    const __m128i va = _mm_set1_epi32(static_cast<int>(RotatePattern(p, static_cast<uintptr_t>(a - d))));
    for (; end - a > 64; a += 64) {
        STOREA(a, va);
        STOREA(a + 16, va);
        STOREA(a + 32, va);
        STOREA(a + 48, va);
    }
}

void Sse2Fill8(void* d, size_t n, uint8_t v) { Sse2FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v)); }
void Sse2Fill16(void* d, size_t n, uint16_t v) {
    Sse2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
void Sse2Fill32(void* d, size_t n, uint32_t v) { Sse2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v); }

#undef LOADU
#undef STOREU
#undef STOREA
#undef STREAM

// --- 32-byte registers (processors with AVX2) ------------------------------

#define ZARN_AVX2 __attribute__((target("avx2")))
#define LOADU(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define STOREU(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define STOREA(p, v) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v)
#define STREAM(p, v) _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v)

template <bool Stream>
ZARN_AVX2 void Avx2Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (n < 16) {
        CopySmall(s, d, n);
        return;
    }
    if (n <= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
        return;
    }
    if (n <= 64) {
        const __m256i a = LOADU(s), b = LOADU(s + n - 32);
        STOREU(d, a);
        STOREU(d + n - 32, b);
        return;
    }
    if (n <= 128) {
        const __m256i a = LOADU(s), b = LOADU(s + 32), c = LOADU(s + n - 64), e = LOADU(s + n - 32);
        STOREU(d, a);
        STOREU(d + 32, b);
        STOREU(d + n - 64, c);
        STOREU(d + n - 32, e);
        return;
    }
    if (n <= 256) {
        const __m256i a = LOADU(s), b = LOADU(s + 32), c = LOADU(s + 64), e = LOADU(s + 96);
        const __m256i f = LOADU(s + n - 128), g = LOADU(s + n - 96), h = LOADU(s + n - 64), i = LOADU(s + n - 32);
        STOREU(d, a);
        STOREU(d + 32, b);
        STOREU(d + 64, c);
        STOREU(d + 96, e);
        STOREU(d + n - 128, f);
        STOREU(d + n - 96, g);
        STOREU(d + n - 64, h);
        STOREU(d + n - 32, i);
        return;
    }
    if (!Stream || n < kStreamCopyMin) {
        if (g_fastStrings && n >= kFastStringCopyMin) {
            RepMovsb(d, s, n);
            return;
        }
    }
    const __m256i head = LOADU(s);
    const __m256i t0 = LOADU(s + n - 128), t1 = LOADU(s + n - 96), t2 = LOADU(s + n - 64), t3 = LOADU(s + n - 32);
    const size_t skew = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
    const uint8_t* ps = s + skew;
    uint8_t* pd = d + skew;
    size_t left = n - skew;
    if (Stream && n >= kStreamCopyMin) {
        for (; left > 128; left -= 128, ps += 128, pd += 128) {
            _mm_prefetch(reinterpret_cast<const char*>(ps + 512), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(ps + 1024), _MM_HINT_NTA);
            const __m256i a = LOADU(ps), b = LOADU(ps + 32), c = LOADU(ps + 64), e = LOADU(ps + 96);
            STREAM(pd, a);
            STREAM(pd + 32, b);
            STREAM(pd + 64, c);
            STREAM(pd + 96, e);
        }
        _mm_sfence();
    } else {
        for (; left > 128; left -= 128, ps += 128, pd += 128) {
            const __m256i a = LOADU(ps), b = LOADU(ps + 32), c = LOADU(ps + 64), e = LOADU(ps + 96);
            STOREA(pd, a);
            STOREA(pd + 32, b);
            STOREA(pd + 64, c);
            STOREA(pd + 96, e);
        }
    }
    STOREU(d + n - 128, t0);
    STOREU(d + n - 96, t1);
    STOREU(d + n - 64, t2);
    STOREU(d + n - 32, t3);
    STOREU(d, head);
}

ZARN_AVX2 inline void Avx2FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    if (filled < 16) {
        FillSmall(d, filled, p);
        return;
    }
    uint8_t* const end = d + filled;
    if (filled <= 32) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
        return;
    }
    const __m256i v = _mm256_set1_epi32(static_cast<int>(p));
    if (filled <= 64) {
        STOREU(d, v);
        STOREU(end - 32, v);
        return;
    }
    if (filled <= 128) {
        STOREU(d, v);
        STOREU(d + 32, v);
        STOREU(end - 64, v);
        STOREU(end - 32, v);
        return;
    }
    // Four stores at each end; aligned 128-byte blocks between them.
    STOREU(d, v);
    STOREU(d + 32, v);
    STOREU(d + 64, v);
    STOREU(d + 96, v);
    STOREU(end - 128, v);
    STOREU(end - 96, v);
    STOREU(end - 64, v);
    STOREU(end - 32, v);
    if (filled <= 256) return;
    if (g_fastStrings && filled >= kFastStringFillMin) {
        FillFastString(d, end, p);
        return;
    }
    uint8_t* a = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + 128) & ~uintptr_t{31});
    const __m256i va = _mm256_set1_epi32(static_cast<int>(RotatePattern(p, static_cast<uintptr_t>(a - d))));
    for (uint8_t* const stop = end - 128; a < stop; a += 128) {
        STOREA(a, va);
        STOREA(a + 32, va);
        STOREA(a + 64, va);
        STOREA(a + 96, va);
    }
}

ZARN_AVX2 void Avx2Fill8(void* d, size_t n, uint8_t v) { Avx2FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v)); }
ZARN_AVX2 void Avx2Fill16(void* d, size_t n, uint16_t v) {
    Avx2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
ZARN_AVX2 void Avx2Fill32(void* d, size_t n, uint32_t v) {
    Avx2FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v);
}

#undef LOADU
#undef STOREU
#undef STOREA
#undef STREAM

// --- 64-byte registers (processors with AVX-512) ---------------------------
// Up to 256 bytes with overlapping head and tail moves; longer transfers go
// on to separate functions, so the short ones pay for no stack frame.

#define ZARN_AVX512 __attribute__((target("avx512f")))
#define LOADU(p) _mm512_loadu_si512(p)
#define STOREU(p, v) _mm512_storeu_si512(p, v)
#define STOREA(p, v) _mm512_store_si512(p, v)
#define STREAM(p, v) _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v)

// More than 256 bytes.
template <bool Stream>
ZARN_AVX512 __attribute__((noinline)) void Avx512CopyLarge(const uint8_t* s, uint8_t* d, size_t n) {
    if (n <= 512) {
        const __m512i a = LOADU(s), b = LOADU(s + 64), c = LOADU(s + 128), e = LOADU(s + 192);
        const __m512i f = LOADU(s + n - 256), g = LOADU(s + n - 192), h = LOADU(s + n - 128), i = LOADU(s + n - 64);
        STOREU(d, a);
        STOREU(d + 64, b);
        STOREU(d + 128, c);
        STOREU(d + 192, e);
        STOREU(d + n - 256, f);
        STOREU(d + n - 192, g);
        STOREU(d + n - 128, h);
        STOREU(d + n - 64, i);
        return;
    }
    if (!Stream || n < kStreamCopyMin) {
        if (g_fastStrings && n >= kFastStringCopyMin) {
            RepMovsb(d, s, n);
            return;
        }
    }
    const __m512i head = LOADU(s);
    const __m512i t0 = LOADU(s + n - 256), t1 = LOADU(s + n - 192), t2 = LOADU(s + n - 128), t3 = LOADU(s + n - 64);
    const size_t skew = 64 - (reinterpret_cast<uintptr_t>(d) & 63);
    const uint8_t* ps = s + skew;
    uint8_t* pd = d + skew;
    size_t left = n - skew;
    if (Stream && n >= kStreamCopyMin) {
        for (; left > 256; left -= 256, ps += 256, pd += 256) {
            _mm_prefetch(reinterpret_cast<const char*>(ps + 512), _MM_HINT_NTA);
            _mm_prefetch(reinterpret_cast<const char*>(ps + 1024), _MM_HINT_NTA);
            const __m512i a = LOADU(ps), b = LOADU(ps + 64), c = LOADU(ps + 128), e = LOADU(ps + 192);
            STREAM(pd, a);
            STREAM(pd + 64, b);
            STREAM(pd + 128, c);
            STREAM(pd + 192, e);
        }
        _mm_sfence();
    } else {
        for (; left > 256; left -= 256, ps += 256, pd += 256) {
            const __m512i a = LOADU(ps), b = LOADU(ps + 64), c = LOADU(ps + 128), e = LOADU(ps + 192);
            STOREA(pd, a);
            STOREA(pd + 64, b);
            STOREA(pd + 128, c);
            STOREA(pd + 192, e);
        }
    }
    STOREU(d + n - 256, t0);
    STOREU(d + n - 192, t1);
    STOREU(d + n - 128, t2);
    STOREU(d + n - 64, t3);
    STOREU(d, head);
}

// Up to 256 bytes here, laid out by taken branches, which cost more than
// the moves at these sizes. 32 to 128 bytes (two to five vertices) run
// straight through, with no taken branch: four 32-byte moves, the middle two
// clamped into the range, so that below 64 bytes they repeat the head and
// the tail. 16-31 and 129-256 bytes take one taken branch.
template <bool Stream>
ZARN_AVX512 void Avx512Copy(const void* source, void* destination, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* d = static_cast<uint8_t*>(destination);
    if (__builtin_expect(n - 32 <= 96, 1)) {
        const size_t second = n < 64 ? n - 32 : 32;  // 32 bytes on, or the tail
        const size_t third = n < 64 ? 0 : n - 64;    // 64 bytes back, or the head
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + second));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + third));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + second), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + third), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32), e);
        return;
    }
    if (__builtin_expect(n < 32, 1)) {
        if (__builtin_expect(n >= 16, 1)) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
        } else {
            CopySmall(s, d, n);
        }
        return;
    }
    if (__builtin_expect(n <= 256, 1)) {
        const __m512i a = LOADU(s), b = LOADU(s + 64), c = LOADU(s + n - 128), e = LOADU(s + n - 64);
        STOREU(d, a);
        STOREU(d + 64, b);
        STOREU(d + n - 128, c);
        STOREU(d + n - 64, e);
        return;
    }
    Avx512CopyLarge<Stream>(s, d, n);
}

// More than 256 bytes.
ZARN_AVX512 __attribute__((noinline)) void Avx512FillLarge(uint8_t* d, size_t filled, uint32_t p) {
    uint8_t* const end = d + filled;
    const __m512i v = _mm512_set1_epi32(static_cast<int>(p));
    // Four stores at each end; aligned cache lines between them.
    STOREU(d, v);
    STOREU(d + 64, v);
    STOREU(d + 128, v);
    STOREU(d + 192, v);
    STOREU(end - 256, v);
    STOREU(end - 192, v);
    STOREU(end - 128, v);
    STOREU(end - 64, v);
    if (filled <= 512) return;
    if (g_fastStrings && filled >= kFastStringFillMin) {
        FillFastString(d, end, p);
        return;
    }
    uint8_t* a = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + 256) & ~uintptr_t{63});
    const __m512i va = _mm512_set1_epi32(static_cast<int>(RotatePattern(p, static_cast<uintptr_t>(a - d))));
    uint8_t* const stop = end - 256;
    for (; stop - a >= 256; a += 256) {
        STOREA(a, va);
        STOREA(a + 64, va);
        STOREA(a + 128, va);
        STOREA(a + 192, va);
    }
    for (; a < stop; a += 64) STOREA(a, va);
}

ZARN_AVX512 inline void Avx512FillPattern(uint8_t* d, size_t filled, uint32_t p) {
    uint8_t* const end = d + filled;
    // 64-128 bytes (rows of 16 to 32 pixels) run straight through.
    if (__builtin_expect(filled - 64 <= 64, 1)) {
        const __m512i v = _mm512_set1_epi32(static_cast<int>(p));
        STOREU(d, v);
        STOREU(end - 64, v);
        return;
    }
    if (__builtin_expect(filled < 64, 1)) {
        if (filled >= 32) {
            const __m256i v = _mm256_set1_epi32(static_cast<int>(p));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
        } else if (filled >= 16) {
            const __m128i v = _mm_set1_epi32(static_cast<int>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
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
    const __m512i v = _mm512_set1_epi32(static_cast<int>(p));
    STOREU(d, v);
    STOREU(d + 64, v);
    STOREU(end - 128, v);
    STOREU(end - 64, v);
}

ZARN_AVX512 void Avx512Fill8(void* d, size_t n, uint8_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n, Replicate8(v));
}
ZARN_AVX512 void Avx512Fill16(void* d, size_t n, uint16_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n & ~size_t{1}, Replicate16(v));
}
ZARN_AVX512 void Avx512Fill32(void* d, size_t n, uint32_t v) {
    Avx512FillPattern(static_cast<uint8_t*>(d), n & ~size_t{3}, v);
}

#undef LOADU
#undef STOREU
#undef STOREA
#undef STREAM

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

bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

bool HasFastStrings() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9)) != 0;
}

}  // namespace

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
        if (widest) {
            Install<Avx512Copy<false>, Avx512Fill8, Avx512Fill16, Avx512Fill32>(t);
        } else if (wide) {
            Install<Avx2Copy<false>, Avx2Fill8, Avx2Fill16, Avx2Fill32>(t);
        } else {
            Install<Sse2Copy<false>, Sse2Fill8, Sse2Fill16, Sse2Fill32>(t);
        }
        return;
    case MemoryVariant::NonTemporal:
        if (widest) {
            Install<Avx512Copy<true>, Avx512Fill8, Avx512Fill16, Avx512Fill32>(t);
        } else if (wide) {
            Install<Avx2Copy<true>, Avx2Fill8, Avx2Fill16, Avx2Fill32>(t);
        } else {
            Install<Sse2Copy<true>, Sse2Fill8, Sse2Fill16, Sse2Fill32>(t);
        }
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
