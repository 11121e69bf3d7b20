// The fast path's row spans (scalar, and AVX2 where the processor has it:
// unmodulated and modulated textures and flat colours over either depth
// format, with the compares Greater, GreaterEqual and Always)
// and the general path's untextured spans, each templated on the depth
// type, the compare function and blending. Internal to raster_draw.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QVD_RASTER_X86 1
#endif

#include "raster_pixel.h"

namespace qvd::raster::detail {

// Constant inputs of a fast-path span.
struct FastSpan {
    uint8_t func;
    uint32_t ref;
    uint32_t alpha_or;
    uint32_t depth;
    ColourOp op;
    uint32_t cr, cg, cb, ca;
    bool simd;
};

#ifdef QVD_RASTER_X86
// Source texels of a vector span.
enum class SpanSource {
    kTexels,     // texels unchanged (identity texture stage)
    kConstant,   // one colour, t[0], that passed the alpha test
    kModulated,  // texels combined with the span's diffuse colour (f.op, f.cr ..)
};

// (v + 127) / 255 of 16-bit words v <= 65,280, exactly.
__attribute__((target("avx2"))) inline __m256i Div255Avx2(__m256i v)
{
    // ((v + 128) * 257) >> 16, the same as ((w + (w >> 8)) >> 8) for w = v + 128.
    return _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The texture stage of 16-bit texel words (b, g, r, a per pixel): modulated
// by the diffuse words, doubled (and saturated) where `doubled` is set.
__attribute__((target("avx2"))) inline __m256i CombineAvx2(__m256i t16, __m256i diffuse, __m256i doubled)
{
    const __m256i p = _mm256_mullo_epi16(t16, diffuse);
    const __m256i twice =
        _mm256_min_epu16(_mm256_srli_epi16(_mm256_add_epi16(p, _mm256_set1_epi16(64)), 7), _mm256_set1_epi16(255));
    return _mm256_blendv_epi8(Div255Avx2(p), twice, doubled);
}

// The constants of a vector span.
struct SpanConstantsAvx2 {
    __m256i constant, ref, depth, alpha_or, zero, all, diffuse, doubled, alpha_shuffle;
};

template <class DepthT>
__attribute__((target("avx2"), always_inline)) inline __m256i LoadDepthAvx2(const DepthT* d)
{
    if constexpr (std::is_same_v<DepthT, uint16_t>) {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
    } else {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    }
}

// Eight pixels of a vector span: texels (unless constant) and the colour
// dst and depth d32 under them, written to c and d.
template <class DepthT, int F, bool kBlend, SpanSource kSource>
__attribute__((target("avx2"), always_inline)) inline void GroupAvx2(const SpanConstantsAvx2& q,
                                                                     const uint32_t* texels, __m256i dst,
                                                                     __m256i d32, uint32_t* c, DepthT* d)
{
    constexpr bool kConstant = kSource == SpanSource::kConstant;
    __m256i src = kConstant ? q.constant : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
    if constexpr (kSource == SpanSource::kModulated) {
        src = _mm256_packus_epi16(CombineAvx2(_mm256_unpacklo_epi8(src, q.zero), q.diffuse, q.doubled),
                                  CombineAvx2(_mm256_unpackhi_epi8(src, q.zero), q.diffuse, q.doubled));
    }
    __m256i mask = kConstant ? q.all : _mm256_cmpgt_epi32(_mm256_srli_epi32(src, 24), q.ref);
    if constexpr (F == 5) {
        mask = _mm256_and_si256(mask, _mm256_cmpgt_epi32(q.depth, d32));
    } else if constexpr (F == 7) {
        mask = _mm256_andnot_si256(_mm256_cmpgt_epi32(d32, q.depth), mask);
    }
    if (_mm256_testz_si256(mask, q.all)) {
        return;
    }
    // Depth: the new value where the mask is set.
    const __m256i nd = _mm256_blendv_epi8(d32, q.depth, mask);
    if constexpr (std::is_same_v<DepthT, uint16_t>) {
        const __m128i nd16 = _mm_packus_epi32(_mm256_castsi256_si128(nd), _mm256_extracti128_si256(nd, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), nd16);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), nd);
    }
    __m256i out;
    if constexpr (kBlend) {
        // s a + d (255 - a) + 128 for each channel with one multiply-add of
        // byte pairs: the weights (a, 255 - a) unsigned, the channels offset
        // by -128 to fit signed bytes; the sum, within +-32,640, then is
        // s a + d (255 - a) + 128 - 32,768.
        const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
        const __m256i s8 = _mm256_xor_si256(src, bias), d8 = _mm256_xor_si256(dst, bias);
        const __m256i a8 = _mm256_shuffle_epi8(src, q.alpha_shuffle);
        const __m256i ia8 = _mm256_xor_si256(a8, _mm256_set1_epi8(static_cast<char>(0xFF)));
        const __m256i m_lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a8, ia8), _mm256_unpacklo_epi8(s8, d8));
        const __m256i m_hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a8, ia8), _mm256_unpackhi_epi8(s8, d8));
        const __m256i half = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
        const __m256i c257 = _mm256_set1_epi16(257);
        // (v + 127) / 255 = ((v + 128) 257) >> 16
        out = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_xor_si256(m_lo, half), c257),
                                  _mm256_mulhi_epu16(_mm256_xor_si256(m_hi, half), c257));
    } else {
        out = src;
    }
    out = _mm256_or_si256(out, q.alpha_or);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), _mm256_blendv_epi8(dst, out, mask));
}

// AVX2 form of the forward textured span and of the flat span over 16- or
// 24-bit depth: eight pixels at a time with exactly the scalar arithmetic
// (texture stage, alpha test, depth compare F, blend with rounded division
// by 255). Returns the number of pixels done: all of them when n >= 8 (the
// last, partial group is done as the eight pixels ending at n, worked out
// from the colour and depth they had before the span so that the pixels it
// shares with the group before it get the same values again), else 0; the
// caller does the rest.
template <class DepthT, int F, bool kBlend, SpanSource kSource>
__attribute__((target("avx2"), always_inline)) inline SpanConstantsAvx2 MakeSpanConstantsAvx2(const FastSpan& f,
                                                                                              uint32_t constant)
{
    SpanConstantsAvx2 q;
    q.constant = _mm256_set1_epi32(static_cast<int>(constant));
    q.ref = _mm256_set1_epi32(static_cast<int>(f.ref));
    q.depth = _mm256_set1_epi32(static_cast<int>(f.depth));
    q.alpha_or = _mm256_set1_epi32(static_cast<int>(f.alpha_or));
    q.zero = _mm256_setzero_si256();
    q.all = _mm256_set1_epi32(-1);
    // Words b, g, r, a of a pixel: the diffuse channels, and which words take
    // the doubled modulation (rgb of Modulate2x; alpha always modulates).
    const int16_t cb = static_cast<int16_t>(f.cb), cg = static_cast<int16_t>(f.cg);
    const int16_t cr = static_cast<int16_t>(f.cr), ca = static_cast<int16_t>(f.ca);
    q.diffuse = _mm256_setr_epi16(cb, cg, cr, ca, cb, cg, cr, ca, cb, cg, cr, ca, cb, cg, cr, ca);
    const int16_t dbl = f.op == ColourOp::Modulate2x ? int16_t(-1) : int16_t(0);
    q.doubled = _mm256_setr_epi16(dbl, dbl, dbl, 0, dbl, dbl, dbl, 0, dbl, dbl, dbl, 0, dbl, dbl, dbl, 0);
    // Replicates each pixel's alpha (byte 3 of its four bytes) to its four bytes.
    q.alpha_shuffle = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7, 7,
                                       11, 11, 11, 11, 15, 15, 15, 15);
    return q;
}

// The n >= 8 pixels of a vector span. The last, partial group is done as
// the eight pixels ending at n, worked out from the colour and depth they
// had before the span, so that the pixels it shares with the group before
// it get the same values again.
template <class DepthT, int F, bool kBlend, SpanSource kSource>
__attribute__((target("avx2"), always_inline)) inline void SpanBodyAvx2(const SpanConstantsAvx2& q, uint32_t* cp,
                                                                        DepthT* dp, int64_t n, const uint32_t* t)
{
    const int64_t last = n - 8;
    const bool partial = (n & 7) != 0;
    __m256i last_dst = q.zero, last_d32 = q.zero;
    alignas(32) uint32_t last_texels[8];
    if (partial) {  // before the groups below change them (texels too, should they be the target's)
        last_dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp + last));
        last_d32 = LoadDepthAvx2(dp + last);
        if constexpr (kSource != SpanSource::kConstant) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(last_texels),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + last)));
        }
    }
#pragma GCC unroll 2
    for (int64_t k = 0; k + 8 <= n; k += 8) {
        const uint32_t* texels = kSource == SpanSource::kConstant ? t : t + k;  // t: null when constant
        GroupAvx2<DepthT, F, kBlend, kSource>(q, texels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp + k)),
                                              LoadDepthAvx2(dp + k), cp + k, dp + k);
    }
    if (partial) {
        GroupAvx2<DepthT, F, kBlend, kSource>(q, last_texels, last_dst, last_d32, cp + last, dp + last);
    }
}

// AVX2 form of the forward textured span and of the flat span over 16- or
// 24-bit depth: eight pixels at a time with exactly the scalar arithmetic
// (texture stage, alpha test, depth compare F, blend with rounded division
// by 255). Returns the number of pixels done: n when n >= 8, else 0 (the
// caller does those).
template <class DepthT, int F, bool kBlend, SpanSource kSource>
__attribute__((target("avx2"))) int64_t SpanAvx2(const FastSpan& f, uint32_t* cp, DepthT* dp, int64_t n,
                                                 const uint32_t* t)
{
    if (n < 8) {
        return 0;
    }
    const SpanConstantsAvx2 q = MakeSpanConstantsAvx2<DepthT, F, kBlend, kSource>(f, t[0]);
    SpanBodyAvx2<DepthT, F, kBlend, kSource>(q, cp, dp, n, t);
    return n;
}

inline bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#else
enum class SpanSource { kTexels, kConstant, kModulated };

template <class DepthT, int F, bool kBlend, SpanSource kSource>
int64_t SpanAvx2(const FastSpan&, uint32_t*, DepthT*, int64_t, const uint32_t*)
{
    return 0;  // no vector form: the scalar loop does every pixel
}

inline bool HaveAvx2()
{
    return false;
}
#endif

template <class DepthT, int F, bool kBlend, bool kIdentity>
void FastTexturedSpan(const FastSpan& f, uint32_t* cp, DepthT* dp, int64_t n, const uint32_t* row, int64_t tx,
                      int width, bool forward)
{
    const DepthT depth = static_cast<DepthT>(f.depth);
    const bool simd_ = f.simd;
    auto pixel = [&](uint32_t* c, DepthT* d, uint32_t t) {
        const uint32_t src = kIdentity ? t : Combine(f.op, t, f.cr, f.cg, f.cb, f.ca);
        if ((src >> 24) > f.ref && DepthPassT<F>(f.func, depth, *d)) {
            *d = depth;
            *c = (kBlend ? Blend(src, *c) : src) | f.alpha_or;
        }
    };
    if (forward) {
        while (n > 0) {
            const int64_t run = std::min<int64_t>(n, width - tx);
            const uint32_t* t = row + tx;
            int64_t k = 0;
            if constexpr (F == 5 || F == 7 || F == 8) {
                if (simd_) {
                    k = SpanAvx2<DepthT, F, kBlend, kIdentity ? SpanSource::kTexels : SpanSource::kModulated>(
                        f, cp, dp, run, t);
                }
            }
            for (; k < run; ++k) {
                pixel(cp + k, dp + k, t[k]);
            }
            cp += run;
            dp += run;
            n -= run;
            tx = 0;
        }
    } else {
        for (int64_t k = 0; k < n; ++k) {
            pixel(cp + k, dp + k, row[tx]);
            tx = tx == 0 ? width - 1 : tx - 1;
        }
    }
}

template <class DepthT, int F, bool kBlend>
void FastFlatSpan(const FastSpan& f, uint32_t* cp, DepthT* dp, int64_t n, uint32_t src)
{
    const DepthT depth = static_cast<DepthT>(f.depth);
    int64_t k = 0;
    if constexpr (F == 5 || F == 7 || F == 8) {
        if (f.simd) {
            k = SpanAvx2<DepthT, F, kBlend, SpanSource::kConstant>(f, cp, dp, n, &src);
        }
    }
    for (; k < n; ++k) {
        if (DepthPassT<F>(f.func, depth, dp[k])) {
            dp[k] = depth;
            cp[k] = (kBlend ? Blend(src, cp[k]) : src) | f.alpha_or;
        }
    }
}

// Untextured, modulated span with interpolated colour and one depth: the
// general path's arithmetic for that case, with the invariants hoisted.
template <class DepthT, int F, bool kBlend>
void GouraudSpan(const FastSpan& f, uint32_t* cp, DepthT* dp, int64_t n, const int64_t* c0, const int64_t* dc)
{
    const DepthT depth = static_cast<DepthT>(f.depth);
    int64_t r = c0[0], g = c0[1], b = c0[2], a = c0[3];
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t src = (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
        if ((src >> 24) > f.ref && DepthPassT<F>(f.func, depth, dp[k])) {
            dp[k] = depth;
            cp[k] = (kBlend ? Blend(src, cp[k]) : src) | f.alpha_or;
        }
        r += dc[0];
        g += dc[1];
        b += dc[2];
        a += dc[3];
    }
}

using GouraudSpanFn = void (*)(const FastSpan&, uint32_t*, void*, int64_t, const int64_t*, const int64_t*);

template <class DepthT, int F, bool kBlend>
void GouraudSpanThunk(const FastSpan& f, uint32_t* cp, void* dp, int64_t n, const int64_t* c0, const int64_t* dc)
{
    GouraudSpan<DepthT, F, kBlend>(f, cp, static_cast<DepthT*>(dp), n, c0, dc);
}

template <class DepthT>
GouraudSpanFn PickGouraud(uint8_t func, bool blend)
{
    switch (func) {
    case 5: return blend ? GouraudSpanThunk<DepthT, 5, true> : GouraudSpanThunk<DepthT, 5, false>;
    case 7: return blend ? GouraudSpanThunk<DepthT, 7, true> : GouraudSpanThunk<DepthT, 7, false>;
    case 8: return blend ? GouraudSpanThunk<DepthT, 8, true> : GouraudSpanThunk<DepthT, 8, false>;
    default: return blend ? GouraudSpanThunk<DepthT, 0, true> : GouraudSpanThunk<DepthT, 0, false>;
    }
}

using TexturedSpanFn = void (*)(const FastSpan&, uint32_t*, void*, int64_t, const uint32_t*, int64_t, int, bool);
using FlatSpanFn = void (*)(const FastSpan&, uint32_t*, void*, int64_t, uint32_t);

template <class DepthT, int F, bool kBlend, bool kIdentity>
void TexturedSpanThunk(const FastSpan& f, uint32_t* cp, void* dp, int64_t n, const uint32_t* row, int64_t tx,
                       int width, bool forward)
{
    FastTexturedSpan<DepthT, F, kBlend, kIdentity>(f, cp, static_cast<DepthT*>(dp), n, row, tx, width, forward);
}

template <class DepthT, int F, bool kBlend>
void FlatSpanThunk(const FastSpan& f, uint32_t* cp, void* dp, int64_t n, uint32_t src)
{
    FastFlatSpan<DepthT, F, kBlend>(f, cp, static_cast<DepthT*>(dp), n, src);
}

template <class DepthT, int F>
TexturedSpanFn PickTextured(bool blend, bool identity)
{
    if (blend) {
        return identity ? TexturedSpanThunk<DepthT, F, true, true> : TexturedSpanThunk<DepthT, F, true, false>;
    }
    return identity ? TexturedSpanThunk<DepthT, F, false, true> : TexturedSpanThunk<DepthT, F, false, false>;
}

template <class DepthT>
TexturedSpanFn PickTextured(uint8_t func, bool blend, bool identity)
{
    switch (func) {
    case 5: return PickTextured<DepthT, 5>(blend, identity);
    case 7: return PickTextured<DepthT, 7>(blend, identity);
    case 8: return PickTextured<DepthT, 8>(blend, identity);
    default: return PickTextured<DepthT, 0>(blend, identity);
    }
}

template <class DepthT>
FlatSpanFn PickFlat(uint8_t func, bool blend)
{
    switch (func) {
    case 5: return blend ? FlatSpanThunk<DepthT, 5, true> : FlatSpanThunk<DepthT, 5, false>;
    case 7: return blend ? FlatSpanThunk<DepthT, 7, true> : FlatSpanThunk<DepthT, 7, false>;
    case 8: return blend ? FlatSpanThunk<DepthT, 8, true> : FlatSpanThunk<DepthT, 8, false>;
    default: return blend ? FlatSpanThunk<DepthT, 0, true> : FlatSpanThunk<DepthT, 0, false>;
    }
}

// A block of rows of one fast-path rectangle: the same columns in every
// row, texel coordinates stepping by (du, dv) from row to row (16.16; the
// step along a row is +-1 texel). The vector form keeps the span constants
// in registers across the rows.
template <class DepthT, int F, bool kBlend, bool kIdentity>
inline void TexturedRows(const FastSpan& f0, uint32_t* cp, int pitch, DepthT* dp, int depth_pitch, int64_t rows,
                         int64_t n, const Sampler& sampler, int64_t u, int64_t du, int64_t v, int64_t dv,
                         bool forward)
{
    const FastSpan f = f0;  // a local copy: the pixel stores cannot alias it
    for (int64_t r = 0; r < rows; ++r) {
        const uint32_t* row = sampler.pixels + Wrap(v >> 16, sampler.height) * sampler.pitch;
        FastTexturedSpan<DepthT, F, kBlend, kIdentity>(f, cp, dp, n, row, Wrap(u >> 16, sampler.width),
                                                       sampler.width, forward);
        cp += pitch;
        dp += depth_pitch;
        u += du;
        v += dv;
    }
}

template <class DepthT, int F, bool kBlend>
inline void FlatRows(const FastSpan& f0, uint32_t* cp, int pitch, DepthT* dp, int depth_pitch, int64_t rows,
                     int64_t n, uint32_t src)
{
    const FastSpan f = f0;
    for (int64_t r = 0; r < rows; ++r) {
        FastFlatSpan<DepthT, F, kBlend>(f, cp, dp, n, src);
        cp += pitch;
        dp += depth_pitch;
    }
}

using TexturedRowsFn = void (*)(const FastSpan&, uint32_t*, int, void*, int, int64_t, int64_t, const Sampler&,
                                int64_t, int64_t, int64_t, int64_t, bool);
using FlatRowsFn = void (*)(const FastSpan&, uint32_t*, int, void*, int, int64_t, int64_t, uint32_t);

template <class DepthT, int F, bool kBlend, bool kIdentity>
void TexturedRowsScalar(const FastSpan& f, uint32_t* cp, int pitch, void* dp, int depth_pitch, int64_t rows,
                        int64_t n, const Sampler& sampler, int64_t u, int64_t du, int64_t v, int64_t dv, bool forward)
{
    FastSpan scalar = f;
    scalar.simd = false;
    TexturedRows<DepthT, F, kBlend, kIdentity>(scalar, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n,
                                               sampler, u, du, v, dv, forward);
}

template <class DepthT, int F, bool kBlend>
void FlatRowsScalar(const FastSpan& f, uint32_t* cp, int pitch, void* dp, int depth_pitch, int64_t rows, int64_t n,
                    uint32_t src)
{
    FastSpan scalar = f;
    scalar.simd = false;
    FlatRows<DepthT, F, kBlend>(scalar, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n, src);
}

#ifdef QVD_RASTER_X86
template <class DepthT, int F, bool kBlend, bool kIdentity>
__attribute__((target("avx2"), flatten)) void TexturedRowsAvx2(const FastSpan& f, uint32_t* cp, int pitch, void* dp,
                                                                int depth_pitch, int64_t rows, int64_t n,
                                                                const Sampler& sampler, int64_t u, int64_t du,
                                                                int64_t v, int64_t dv, bool forward)
{
    const int64_t tx = Wrap(u >> 16, sampler.width);
    if (forward && du == 0 && n >= 8 && tx + n <= sampler.width) {
        // Every row reads the same columns of the texture without wrapping
        // (sprites): one vector span a row, the constants set up once.
        constexpr SpanSource kSource = kIdentity ? SpanSource::kTexels : SpanSource::kModulated;
        const SpanConstantsAvx2 q = MakeSpanConstantsAvx2<DepthT, F, kBlend, kSource>(f, 0);
        const uint32_t* texels = sampler.pixels + tx;
        const int height = sampler.height, tpitch = sampler.pitch;
        DepthT* d = static_cast<DepthT*>(dp);
        for (int64_t r = 0; r < rows; ++r) {
            SpanBodyAvx2<DepthT, F, kBlend, kSource>(q, cp, d, n, texels + Wrap(v >> 16, height) * tpitch);
            cp += pitch;
            d += depth_pitch;
            v += dv;
        }
        return;
    }
    TexturedRows<DepthT, F, kBlend, kIdentity>(f, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n, sampler,
                                               u, du, v, dv, forward);
}

template <class DepthT, int F, bool kBlend>
__attribute__((target("avx2"), flatten)) void FlatRowsAvx2(const FastSpan& f, uint32_t* cp, int pitch, void* dp,
                                                            int depth_pitch, int64_t rows, int64_t n, uint32_t src)
{
    FlatRows<DepthT, F, kBlend>(f, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n, src);
}
#endif

// The rows of an untextured, modulated rectangle whose colour changes only
// from row to row (vertical gradients): colour planes c (16.16) at the first
// row, stepping by dc a row, one depth. The general path's arithmetic, with
// the span set up once.
template <class DepthT, int F, bool kBlend>
inline void GradientRows(const FastSpan& f0, uint32_t* cp, int pitch, DepthT* dp, int depth_pitch, int64_t rows,
                         int64_t n, const int64_t* c0, const int64_t* dc)
{
    const FastSpan f = f0;
    int64_t c[4] = {c0[0], c0[1], c0[2], c0[3]};
    for (int64_t r = 0; r < rows; ++r) {
        const uint32_t src = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
        if ((src >> 24) > f.ref) {
            FastFlatSpan<DepthT, F, kBlend>(f, cp, dp, n, src);
        }
        cp += pitch;
        dp += depth_pitch;
        for (int q = 0; q < 4; ++q) {
            c[q] += dc[q];
        }
    }
}

using GradientRowsFn = void (*)(const FastSpan&, uint32_t*, int, void*, int, int64_t, int64_t, const int64_t*,
                                const int64_t*);

template <class DepthT, int F, bool kBlend>
void GradientRowsScalar(const FastSpan& f, uint32_t* cp, int pitch, void* dp, int depth_pitch, int64_t rows,
                        int64_t n, const int64_t* c0, const int64_t* dc)
{
    FastSpan scalar = f;
    scalar.simd = false;
    GradientRows<DepthT, F, kBlend>(scalar, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n, c0, dc);
}

#ifdef QVD_RASTER_X86
template <class DepthT, int F, bool kBlend>
__attribute__((target("avx2"), flatten)) void GradientRowsAvx2(const FastSpan& f, uint32_t* cp, int pitch, void* dp,
                                                                int depth_pitch, int64_t rows, int64_t n,
                                                                const int64_t* c0, const int64_t* dc)
{
    if (n < 8) {
        GradientRows<DepthT, F, kBlend>(f, cp, pitch, static_cast<DepthT*>(dp), depth_pitch, rows, n, c0, dc);
        return;
    }
    SpanConstantsAvx2 q = MakeSpanConstantsAvx2<DepthT, F, kBlend, SpanSource::kConstant>(f, 0);
    DepthT* d = static_cast<DepthT*>(dp);
    int64_t c[4] = {c0[0], c0[1], c0[2], c0[3]};
    for (int64_t r = 0; r < rows; ++r) {
        const uint32_t src = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
        if ((src >> 24) > f.ref) {
            q.constant = _mm256_set1_epi32(static_cast<int>(src));
            SpanBodyAvx2<DepthT, F, kBlend, SpanSource::kConstant>(q, cp, d, n, nullptr);
        }
        cp += pitch;
        d += depth_pitch;
        for (int k = 0; k < 4; ++k) {
            c[k] += dc[k];
        }
    }
}
#endif

template <class DepthT, int F, bool kBlend>
GradientRowsFn PickGradientRows(bool vector)
{
#ifdef QVD_RASTER_X86
    if (vector && (F == 5 || F == 7 || F == 8)) {
        return GradientRowsAvx2<DepthT, F, kBlend>;
    }
#endif
    (void)vector;
    return GradientRowsScalar<DepthT, F, kBlend>;
}

template <class DepthT>
GradientRowsFn PickGradientRows(uint8_t func, bool blend, bool vector)
{
    switch (func) {
    case 5: return blend ? PickGradientRows<DepthT, 5, true>(vector) : PickGradientRows<DepthT, 5, false>(vector);
    case 7: return blend ? PickGradientRows<DepthT, 7, true>(vector) : PickGradientRows<DepthT, 7, false>(vector);
    case 8: return blend ? PickGradientRows<DepthT, 8, true>(vector) : PickGradientRows<DepthT, 8, false>(vector);
    default: return blend ? PickGradientRows<DepthT, 0, true>(vector) : PickGradientRows<DepthT, 0, false>(vector);
    }
}

// The row functions for a rectangle; vector: f.simd (the processor has AVX2).
template <class DepthT, int F, bool kBlend, bool kIdentity>
TexturedRowsFn PickTexturedRows(bool vector)
{
#ifdef QVD_RASTER_X86
    if (vector && (F == 5 || F == 7 || F == 8)) {
        return TexturedRowsAvx2<DepthT, F, kBlend, kIdentity>;
    }
#endif
    (void)vector;
    return TexturedRowsScalar<DepthT, F, kBlend, kIdentity>;
}

template <class DepthT, int F>
TexturedRowsFn PickTexturedRows(bool blend, bool identity, bool vector)
{
    if (blend) {
        return identity ? PickTexturedRows<DepthT, F, true, true>(vector)
                        : PickTexturedRows<DepthT, F, true, false>(vector);
    }
    return identity ? PickTexturedRows<DepthT, F, false, true>(vector) : PickTexturedRows<DepthT, F, false, false>(vector);
}

template <class DepthT>
TexturedRowsFn PickTexturedRows(uint8_t func, bool blend, bool identity, bool vector)
{
    switch (func) {
    case 5: return PickTexturedRows<DepthT, 5>(blend, identity, vector);
    case 7: return PickTexturedRows<DepthT, 7>(blend, identity, vector);
    case 8: return PickTexturedRows<DepthT, 8>(blend, identity, vector);
    default: return PickTexturedRows<DepthT, 0>(blend, identity, vector);
    }
}

template <class DepthT, int F, bool kBlend>
FlatRowsFn PickFlatRows(bool vector)
{
#ifdef QVD_RASTER_X86
    if (vector && (F == 5 || F == 7 || F == 8)) {
        return FlatRowsAvx2<DepthT, F, kBlend>;
    }
#endif
    (void)vector;
    return FlatRowsScalar<DepthT, F, kBlend>;
}

template <class DepthT>
FlatRowsFn PickFlatRows(uint8_t func, bool blend, bool vector)
{
    switch (func) {
    case 5: return blend ? PickFlatRows<DepthT, 5, true>(vector) : PickFlatRows<DepthT, 5, false>(vector);
    case 7: return blend ? PickFlatRows<DepthT, 7, true>(vector) : PickFlatRows<DepthT, 7, false>(vector);
    case 8: return blend ? PickFlatRows<DepthT, 8, true>(vector) : PickFlatRows<DepthT, 8, false>(vector);
    default: return blend ? PickFlatRows<DepthT, 0, true>(vector) : PickFlatRows<DepthT, 0, false>(vector);
    }
}

}  // namespace qvd::raster::detail
