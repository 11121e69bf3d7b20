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
    v = _mm256_add_epi16(v, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_srli_epi16(v, 8)), 8);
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

// AVX2 form of the forward textured span and of the flat span over 16- or
// 24-bit depth: eight pixels at a time with exactly the scalar arithmetic
// (texture stage, alpha test, depth compare F, blend with rounded division
// by 255). Returns the number of pixels done (a multiple of 8); the caller
// finishes the rest.
template <class DepthT, int F, bool kBlend, SpanSource kSource>
__attribute__((target("avx2"))) int64_t SpanAvx2(const FastSpan& f, uint32_t* cp, DepthT* dp, int64_t n,
                                                 const uint32_t* t)
{
    constexpr bool kConstant = kSource == SpanSource::kConstant;
    const __m256i constant = _mm256_set1_epi32(static_cast<int>(t[0]));
    const __m256i ref = _mm256_set1_epi32(static_cast<int>(f.ref));
    const __m256i depth = _mm256_set1_epi32(static_cast<int>(f.depth));
    const __m256i alpha_or = _mm256_set1_epi32(static_cast<int>(f.alpha_or));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i c255 = _mm256_set1_epi16(255);
    // Words b, g, r, a of a pixel: the diffuse channels, and which words take
    // the doubled modulation (rgb of Modulate2x; alpha always modulates).
    const __m256i diffuse = _mm256_setr_epi16(
        static_cast<int16_t>(f.cb), static_cast<int16_t>(f.cg), static_cast<int16_t>(f.cr),
        static_cast<int16_t>(f.ca), static_cast<int16_t>(f.cb), static_cast<int16_t>(f.cg),
        static_cast<int16_t>(f.cr), static_cast<int16_t>(f.ca), static_cast<int16_t>(f.cb),
        static_cast<int16_t>(f.cg), static_cast<int16_t>(f.cr), static_cast<int16_t>(f.ca),
        static_cast<int16_t>(f.cb), static_cast<int16_t>(f.cg), static_cast<int16_t>(f.cr),
        static_cast<int16_t>(f.ca));
    const int16_t dbl = f.op == ColourOp::Modulate2x ? int16_t(-1) : int16_t(0);
    const __m256i doubled = _mm256_setr_epi16(dbl, dbl, dbl, 0, dbl, dbl, dbl, 0, dbl, dbl, dbl, 0, dbl, dbl, dbl, 0);
    // Replicates each pixel's alpha (word 3 of its four words) to its four words.
    const __m256i alpha_shuffle = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                                   6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i src = kConstant ? constant : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
        if constexpr (kSource == SpanSource::kModulated) {
            src = _mm256_packus_epi16(CombineAvx2(_mm256_unpacklo_epi8(src, zero), diffuse, doubled),
                                      CombineAvx2(_mm256_unpackhi_epi8(src, zero), diffuse, doubled));
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp + k));
        __m256i d32;
        if constexpr (std::is_same_v<DepthT, uint16_t>) {
            d32 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dp + k)));
        } else {
            d32 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp + k));
        }
        __m256i mask = kConstant ? all : _mm256_cmpgt_epi32(_mm256_srli_epi32(src, 24), ref);
        if constexpr (F == 5) {
            mask = _mm256_and_si256(mask, _mm256_cmpgt_epi32(depth, d32));
        } else if constexpr (F == 7) {
            mask = _mm256_andnot_si256(_mm256_cmpgt_epi32(d32, depth), mask);
        }
        if (_mm256_testz_si256(mask, all)) {
            continue;
        }
        // Depth: the new value where the mask is set.
        const __m256i nd = _mm256_blendv_epi8(d32, depth, mask);
        if constexpr (std::is_same_v<DepthT, uint16_t>) {
            const __m128i nd16 = _mm_packus_epi32(_mm256_castsi256_si128(nd), _mm256_extracti128_si256(nd, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + k), nd16);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp + k), nd);
        }
        __m256i out;
        if constexpr (kBlend) {
            const __m256i s_lo = _mm256_unpacklo_epi8(src, zero), s_hi = _mm256_unpackhi_epi8(src, zero);
            const __m256i d_lo = _mm256_unpacklo_epi8(dst, zero), d_hi = _mm256_unpackhi_epi8(dst, zero);
            const __m256i a_lo = _mm256_shuffle_epi8(s_lo, alpha_shuffle);
            const __m256i a_hi = _mm256_shuffle_epi8(s_hi, alpha_shuffle);
            const __m256i v_lo = _mm256_add_epi16(_mm256_mullo_epi16(s_lo, a_lo),
                                                  _mm256_mullo_epi16(d_lo, _mm256_sub_epi16(c255, a_lo)));
            const __m256i v_hi = _mm256_add_epi16(_mm256_mullo_epi16(s_hi, a_hi),
                                                  _mm256_mullo_epi16(d_hi, _mm256_sub_epi16(c255, a_hi)));
            out = _mm256_packus_epi16(Div255Avx2(v_lo), Div255Avx2(v_hi));
        } else {
            out = src;
        }
        out = _mm256_or_si256(out, alpha_or);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp + k), _mm256_blendv_epi8(dst, out, mask));
    }
    return k;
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
