// Rasterization of triangles, lines and clears for one band of rows.
//
// Positions are converted to fixed point with 8 fractional bits and covered
// by exact 64-bit edge functions; attributes are planes in fixed point
// (colour and texel coordinates with 16 fractional bits, depth with 32),
// anchored at the triangle's own bounding box, so that the value at a pixel
// never depends on the band or on the order the pixels are visited.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include <immintrin.h>

#include "raster_internal.h"

namespace qvd::raster {

namespace {

constexpr int64_t kCoordLimit = int64_t(1) << 29;  // 2^21 pixels in 24.8 fixed point
constexpr int64_t kSlopeLimit = int64_t(1) << 36;
constexpr int64_t kValueLimit = int64_t(1) << 60;
constexpr int64_t kDepthOne = int64_t(1) << 32;
constexpr double kColourScale = 65536.0;
constexpr double kTexelScale = 65536.0;
constexpr double kDepthScale = 4294967296.0;

int64_t RoundClamp(double d, int64_t limit)
{
    if (!(d == d)) {
        return 0;
    }
    if (d > static_cast<double>(limit)) {
        return limit;
    }
    if (d < -static_cast<double>(limit)) {
        return -limit;
    }
    return std::llround(d);
}

}  // namespace

namespace detail {
uint32_t QuantiseDepthFixed(int64_t zf, DepthFormat format)
{
    const uint64_t max = format == DepthFormat::D24 ? 16777215u : 65535u;
    return static_cast<uint32_t>((static_cast<uint64_t>(zf) * max + (uint64_t(1) << 31)) >> 32);
}
}  // namespace detail

uint32_t QuantiseDepth(float z, DepthFormat format)
{
    double d = z;
    if (!(d >= 0.0)) {
        d = 0.0;
    }
    if (d > 1.0) {
        d = 1.0;
    }
    return detail::QuantiseDepthFixed(std::llround(d * kDepthScale), format);
}

namespace detail {

namespace {

inline int64_t FloorDiv(int64_t a, int64_t b)  // b > 0
{
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) {
        --q;
    }
    return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b)  // b > 0
{
    return -FloorDiv(-a, b);
}

bool ToFixed(float v, int64_t* out)
{
    double d = v;
    if (!(d == d)) {
        return false;
    }
    d *= 256.0;
    if (d > static_cast<double>(kCoordLimit)) {
        d = static_cast<double>(kCoordLimit);
    }
    if (d < -static_cast<double>(kCoordLimit)) {
        d = -static_cast<double>(kCoordLimit);
    }
    *out = std::llround(d);
    return true;
}

inline int64_t Wrap(int64_t t, int size)
{
    if ((size & (size - 1)) == 0) {
        return t & (size - 1);
    }
    int64_t m = t % size;
    return m < 0 ? m + size : m;
}

inline uint32_t Channel(int64_t c)  // 16.16 fixed point to a rounded 8-bit channel
{
    int64_t v = (c + 32768) >> 16;
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint32_t Modulate(uint32_t t, uint32_t c)
{
    return (t * c + 127) / 255;
}

// Doubled modulation: t * c / 128 rounded, so that c = 0x80 is exactly the
// identity; saturates at 255.
inline uint32_t Modulate2x(uint32_t t, uint32_t c)
{
    uint32_t v = (t * c + 64) >> 7;
    return v > 255 ? 255 : v;
}

inline bool DepthPass(uint8_t func, uint32_t src, uint32_t dst)
{
    switch (func) {
    case 1: return false;
    case 2: return src < dst;
    case 3: return src == dst;
    case 4: return src <= dst;
    case 5: return src > dst;
    case 6: return src != dst;
    case 7: return src >= dst;
    default: return true;
    }
}

struct Sampler {
    const uint32_t* pixels;
    int width;
    int height;
    int pitch;

    uint32_t Fetch(int64_t x, int64_t y) const
    {
        return pixels[Wrap(y, height) * pitch + Wrap(x, width)];
    }

    // Bilinear over the wrapped 2 x 2 neighbourhood with 8-bit weights.
    uint32_t Linear(int64_t u, int64_t v) const
    {
        const int64_t us = u - 32768;
        const int64_t vs = v - 32768;
        const int64_t x0 = us >> 16;
        const int64_t y0 = vs >> 16;
        const uint32_t fx = static_cast<uint32_t>((us >> 8) & 255);
        const uint32_t fy = static_cast<uint32_t>((vs >> 8) & 255);
        const uint32_t c00 = Fetch(x0, y0), c10 = Fetch(x0 + 1, y0);
        const uint32_t c01 = Fetch(x0, y0 + 1), c11 = Fetch(x0 + 1, y0 + 1);
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t top = ((c00 >> shift) & 255) * (256 - fx) + ((c10 >> shift) & 255) * fx;
            const uint32_t bottom = ((c01 >> shift) & 255) * (256 - fx) + ((c11 >> shift) & 255) * fx;
            out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
        }
        return out;
    }
};

// Rounded division by 255 of v <= 65,280: (v + 127) / 255 exactly.
inline uint32_t Div255(uint32_t v)
{
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// The same for the two 16-bit lanes of a word (bits 0-15 and 16-31).
inline uint32_t Div255Lanes(uint32_t v)
{
    v += 0x00800080u;
    return ((v + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Texture stage 0: texel t combined with the diffuse colour, packed 0xAARRGGBB.
inline uint32_t Combine(ColourOp op, uint32_t t, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca)
{
    uint32_t r, g, b;
    if (op == ColourOp::Modulate2x) {
        r = Modulate2x((t >> 16) & 255, cr);
        g = Modulate2x((t >> 8) & 255, cg);
        b = Modulate2x(t & 255, cb);
    } else {
        r = Modulate((t >> 16) & 255, cr);
        g = Modulate((t >> 8) & 255, cg);
        b = Modulate(t & 255, cb);
    }
    const uint32_t a = Modulate(t >> 24, ca);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// True when Combine(op, t, c...) == t for every texel t.
inline bool CombineIsIdentity(ColourOp op, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t ca)
{
    const uint32_t neutral = op == ColourOp::Modulate2x ? 128 : 255;
    return cr == neutral && cg == neutral && cb == neutral && ca == 255;
}

// Source-alpha / inverse-source-alpha blend of src over d (alpha blended the
// same way; the caller forces it for the back buffer).
inline uint32_t Blend(uint32_t src, uint32_t d)
{
    const uint32_t a = src >> 24;
    const uint32_t ia = 255 - a;
    const uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia);
    const uint32_t ag = Div255Lanes(((src >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia);
    return (ag << 8) | rb;
}

// Blend (or not) and write one pixel that passed the alpha and depth tests.
inline void WriteColour(bool blend, uint32_t alpha_or, uint32_t* cp, uint32_t src)
{
    *cp = (blend ? Blend(src, *cp) : src) | alpha_or;
}

template <class DepthT>
inline void ShadeFragment(const DrawState& s, uint32_t* cp, DepthT* dp, uint32_t depth, uint32_t src)
{
    if ((src >> 24) <= s.ref) {
        return;  // alpha test: neither colour nor depth
    }
    if (!DepthPass(s.func, depth, *dp)) {
        return;
    }
    *dp = static_cast<DepthT>(depth);
    WriteColour(s.blend, s.target_alpha ? 0u : 0xFF000000u, cp, src);
}

template <int F>
inline bool DepthPassT(uint8_t func, uint32_t src, uint32_t dst)
{
    if constexpr (F == 5) {
        return src > dst;
    } else if constexpr (F == 7) {
        return src >= dst;
    } else if constexpr (F == 8) {
        return true;
    } else {
        return DepthPass(func, src, dst);
    }
}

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

// AVX2 form of the forward, unmodulated textured span over 16-bit depth:
// eight pixels at a time with exactly the scalar arithmetic (alpha test,
// depth compare F, blend with rounded division by 255). Returns the number
// of pixels done (a multiple of 8); the caller finishes the rest.
template <int F, bool kBlend>
__attribute__((target("avx2"))) int64_t IdentitySpanAvx2(const FastSpan& f, uint32_t* cp, uint16_t* dp, int64_t n,
                                                         const uint32_t* t)
{
    const __m256i ref = _mm256_set1_epi32(static_cast<int>(f.ref));
    const __m256i depth = _mm256_set1_epi32(static_cast<int>(f.depth));
    const __m256i alpha_or = _mm256_set1_epi32(static_cast<int>(f.alpha_or));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i c128 = _mm256_set1_epi16(128);
    // Replicates each pixel's alpha (word 3 of its four words) to its four words.
    const __m256i alpha_shuffle = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7,
                                                   6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + k));
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cp + k));
        const __m128i d16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp + k));
        const __m256i d32 = _mm256_cvtepu16_epi32(d16);
        __m256i mask = _mm256_cmpgt_epi32(_mm256_srli_epi32(src, 24), ref);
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
        const __m128i nd16 = _mm_packus_epi32(_mm256_castsi256_si128(nd), _mm256_extracti128_si256(nd, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + k), nd16);
        __m256i out;
        if constexpr (kBlend) {
            const __m256i s_lo = _mm256_unpacklo_epi8(src, zero), s_hi = _mm256_unpackhi_epi8(src, zero);
            const __m256i d_lo = _mm256_unpacklo_epi8(dst, zero), d_hi = _mm256_unpackhi_epi8(dst, zero);
            const __m256i a_lo = _mm256_shuffle_epi8(s_lo, alpha_shuffle);
            const __m256i a_hi = _mm256_shuffle_epi8(s_hi, alpha_shuffle);
            __m256i v_lo = _mm256_add_epi16(_mm256_mullo_epi16(s_lo, a_lo),
                                            _mm256_mullo_epi16(d_lo, _mm256_sub_epi16(c255, a_lo)));
            __m256i v_hi = _mm256_add_epi16(_mm256_mullo_epi16(s_hi, a_hi),
                                            _mm256_mullo_epi16(d_hi, _mm256_sub_epi16(c255, a_hi)));
            v_lo = _mm256_add_epi16(v_lo, c128);
            v_hi = _mm256_add_epi16(v_hi, c128);
            v_lo = _mm256_srli_epi16(_mm256_add_epi16(v_lo, _mm256_srli_epi16(v_lo, 8)), 8);
            v_hi = _mm256_srli_epi16(_mm256_add_epi16(v_hi, _mm256_srli_epi16(v_hi, 8)), 8);
            out = _mm256_packus_epi16(v_lo, v_hi);
        } else {
            out = src;
        }
        out = _mm256_or_si256(out, alpha_or);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cp + k), _mm256_blendv_epi8(dst, out, mask));
    }
    return k;
}

bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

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
            if constexpr (kIdentity && std::is_same_v<DepthT, uint16_t> && (F == 5 || F == 7 || F == 8)) {
                if (simd_) {
                    k = IdentitySpanAvx2<F, kBlend>(f, cp, dp, run, t);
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
    for (int64_t k = 0; k < n; ++k) {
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

struct Plane {
    int64_t base = 0;
    int64_t dx = 0;
    int64_t dy = 0;

    int64_t At(int64_t di, int64_t dj) const { return base + di * dx + dj * dy; }
    bool Flat() const { return dx == 0 && dy == 0; }
};

struct Geometry {
    double px[3], py[3];
    double det;
    int64_t ib, jb;  // anchor pixel of every plane
};

Plane MakePlane(const Geometry& g, double f0, double f1, double f2, double scale)
{
    Plane p;
    if (f0 == f1 && f1 == f2) {
        p.base = RoundClamp(f0 * scale, kValueLimit);
        return p;
    }
    const double e1 = f1 - f0;
    const double e2 = f2 - f0;
    const double dfdx = (e1 * (g.py[2] - g.py[0]) - e2 * (g.py[1] - g.py[0])) / g.det;
    const double dfdy = (e2 * (g.px[1] - g.px[0]) - e1 * (g.px[2] - g.px[0])) / g.det;
    const double at = f0 + dfdx * (static_cast<double>(g.ib) + 0.5 - g.px[0]) +
                      dfdy * (static_cast<double>(g.jb) + 0.5 - g.py[0]);
    p.base = RoundClamp(at * scale, kValueLimit);
    p.dx = RoundClamp(dfdx * scale, kSlopeLimit);
    p.dy = RoundClamp(dfdy * scale, kSlopeLimit);
    return p;
}

inline uint32_t Chan(uint32_t colour, int shift)
{
    return (colour >> shift) & 255;
}

struct Edge {
    int64_t a, b, c;  // inside when a * X + b * Y + c >= 0 (pixel centre in 24.8)
};

template <class DepthT>
void DrawTriangle(const DrawState& s, const Vertex* v[3], int row_lo, int row_hi, bool fast_path, bool simd_enabled)
{
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        if (!ToFixed(v[k]->x, &X[k]) || !ToFixed(v[k]->y, &Y[k])) {
            return;
        }
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) {
        return;
    }
    const Vertex* p[3] = {v[0], v[1], v[2]};
    if (area < 0) {  // both windings: make the order counter-clockwise on screen
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(p[1], p[2]);
        area = -area;
    }
    const int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
    const int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    const int64_t i_lo = CeilDiv(xmin - 128, 256), i_hi = FloorDiv(xmax - 128, 256);
    const int64_t j_lo = CeilDiv(ymin - 128, 256), j_hi = FloorDiv(ymax - 128, 256);
    const int64_t jb = std::max<int64_t>(j_lo, std::max(row_lo, s.sc_top));
    const int64_t je = std::min<int64_t>(j_hi, std::min(row_hi, s.sc_bottom) - 1);
    const int64_t ib = std::max<int64_t>(i_lo, s.sc_left);
    const int64_t ie = std::min<int64_t>(i_hi, s.sc_right - 1);
    if (jb > je || ib > ie) {
        return;
    }

    Edge edges[3];
    for (int e = 0; e < 3; ++e) {
        const int i = e, j = (e + 1) % 3;
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        const bool top_left = (dy == 0 && dx > 0) || dy < 0;
        edges[e].a = -dy;
        edges[e].b = dx;
        edges[e].c = dy * X[i] - dx * Y[i] - (top_left ? 0 : 1);
    }

    Geometry g;
    for (int k = 0; k < 3; ++k) {
        g.px[k] = static_cast<double>(X[k]) / 256.0;
        g.py[k] = static_cast<double>(Y[k]) / 256.0;
    }
    g.det = static_cast<double>(area) / 65536.0;
    g.ib = i_lo;
    g.jb = j_lo;

    const Plane pz = MakePlane(g, p[0]->z, p[1]->z, p[2]->z, kDepthScale);
    Plane pc[4];  // r, g, b, a
    for (int c = 0; c < 4; ++c) {
        const int shift = 16 - 8 * c < 0 ? 24 : 16 - 8 * c;
        pc[c] = MakePlane(g, Chan(p[0]->colour, shift), Chan(p[1]->colour, shift),
                          Chan(p[2]->colour, shift), kColourScale);
    }
    Plane pu, pv;
    if (s.textured) {
        pu = MakePlane(g, p[0]->u, p[1]->u, p[2]->u, kTexelScale);
        pv = MakePlane(g, p[0]->v, p[1]->v, p[2]->v, kTexelScale);
    }
    const Sampler sampler{s.texture.pixels, s.texture.width, s.texture.height, s.texture.pitch};

    const bool flat = pz.Flat() && pc[0].Flat() && pc[1].Flat() && pc[2].Flat() && pc[3].Flat();
    const bool unit_step = !s.textured || (s.filter == Filter::Point && pv.dx == 0 &&
                                           (pu.dx == 65536 || pu.dx == -65536));
    const bool fast = fast_path && flat && unit_step;
    // Loop invariants of the general path (they change no result).
    const bool flat_depth_ok = pz.Flat();
    const uint32_t flat_depth = flat_depth_ok && pz.base >= 0 && pz.base <= kDepthOne
                                    ? QuantiseDepthFixed(pz.base, s.depth_format) : 0;
    const bool untextured_plain = !s.textured && s.op == ColourOp::Modulate;
    // Untextured, modulated, one depth: rows go through the span functions.
    const bool gouraud_rows = fast_path && !fast && untextured_plain && flat_depth_ok;
    FastSpan row_span{};
    GouraudSpanFn gouraud_span = nullptr;
    FlatSpanFn row_flat_span = nullptr;
    const bool row_constant = pc[0].dx == 0 && pc[1].dx == 0 && pc[2].dx == 0 && pc[3].dx == 0;
    if (gouraud_rows) {
        if (pz.base < 0 || pz.base > kDepthOne) {
            return;  // no pixel lies in the depth range
        }
        row_span.func = s.func;
        row_span.ref = s.ref;
        row_span.alpha_or = s.target_alpha ? 0u : 0xFF000000u;
        row_span.depth = flat_depth;
        gouraud_span = PickGouraud<DepthT>(s.func, s.blend);
        row_flat_span = PickFlat<DepthT>(s.func, s.blend);
    }

    // Constant parts of the fast path.
    FastSpan span{};
    uint32_t flat_src = 0;
    TexturedSpanFn textured_span = nullptr;
    FlatSpanFn flat_span = nullptr;
    if (fast) {
        if (pz.base < 0 || pz.base > kDepthOne) {
            return;  // outside the depth range everywhere
        }
        span.func = s.func;
        span.ref = s.ref;
        span.alpha_or = s.target_alpha ? 0u : 0xFF000000u;
        span.depth = QuantiseDepthFixed(pz.base, s.depth_format);
        span.op = s.op;
        span.cr = Channel(pc[0].base);
        span.cg = Channel(pc[1].base);
        span.cb = Channel(pc[2].base);
        span.ca = Channel(pc[3].base);
        span.simd = simd_enabled && HaveAvx2();
        if (!s.textured) {
            flat_src = Combine(s.op, 0xFFFFFFFFu, span.cr, span.cg, span.cb, span.ca);
            if ((flat_src >> 24) <= s.ref) {
                return;  // the alpha test fails everywhere
            }
            flat_span = PickFlat<DepthT>(s.func, s.blend);
        } else {
            textured_span = PickTextured<DepthT>(s.func, s.blend,
                                                 CombineIsIdentity(s.op, span.cr, span.cg, span.cb, span.ca));
        }
    }

    // Each edge bounds the span of a row from one side; the bound is
    // floor(N(j) / D) with N stepping by S a row, kept as quotient and
    // remainder so that a row costs no division.
    struct Bound {
        int kind;  // 1: lower bound, -1: upper bound, 0: the edge only accepts or rejects rows
        int64_t q, r, dq, dr, d;
        int64_t k, dk;  // kind 0: E at any x is k, stepping by dk a row
    };
    Bound bounds[3];
    const int64_t yc0 = 256 * jb + 128;
    for (int e = 0; e < 3; ++e) {
        const Edge& ed = edges[e];
        Bound& b = bounds[e];
        const int64_t k0 = ed.a * 128 + ed.b * yc0 + ed.c;  // E(i) = 256 a i + k
        if (ed.a == 0) {
            b.kind = 0;
            b.k = k0;
            b.dk = 256 * ed.b;
            continue;
        }
        int64_t n0, step;
        if (ed.a > 0) {  // i >= ceil(-k / 256a) = floor((-k + 256a - 1) / 256a)
            b.kind = 1;
            b.d = 256 * ed.a;
            n0 = -k0 + b.d - 1;
            step = -256 * ed.b;
        } else {  // i <= floor(k / -256a)
            b.kind = -1;
            b.d = -256 * ed.a;
            n0 = k0;
            step = 256 * ed.b;
        }
        b.q = FloorDiv(n0, b.d);
        b.r = n0 - b.q * b.d;
        b.dq = FloorDiv(step, b.d);
        b.dr = step - b.dq * b.d;
    }

    for (int64_t j = jb; j <= je; ++j) {
        int64_t lo = ib, hi = ie;
        for (Bound& b : bounds) {
            if (b.kind == 1) {
                lo = std::max(lo, b.q);
            } else if (b.kind == -1) {
                hi = std::min(hi, b.q);
            } else if (b.k < 0) {
                hi = lo - 1;
            }
            if (b.kind != 0) {
                b.q += b.dq;
                b.r += b.dr;
                if (b.r >= b.d) {
                    b.r -= b.d;
                    ++b.q;
                }
            } else {
                b.k += b.dk;
            }
        }
        if (lo > hi) {
            continue;
        }
        const int64_t di = lo - i_lo, dj = j - j_lo;
        uint32_t* cp = s.colour + j * s.pitch + lo;
        DepthT* dp = static_cast<DepthT*>(s.depth) + j * s.depth_pitch + lo;
        const int64_t n = hi - lo + 1;

        if (fast) {
            if (!s.textured) {
                flat_span(span, cp, dp, n, flat_src);
            } else {
                const uint32_t* row =
                    sampler.pixels + Wrap(pv.At(di, dj) >> 16, sampler.height) * sampler.pitch;
                textured_span(span, cp, dp, n, row, Wrap(pu.At(di, dj) >> 16, sampler.width), sampler.width,
                              pu.dx > 0);
            }
            continue;
        }

        int64_t z = pz.At(di, dj);
        int64_t c[4];
        for (int q = 0; q < 4; ++q) {
            c[q] = pc[q].At(di, dj);
        }
        if (gouraud_rows) {
            if (row_constant) {
                const uint32_t src =
                    (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
                if ((src >> 24) > s.ref) {
                    row_flat_span(row_span, cp, dp, n, src);
                }
            } else {
                const int64_t dc[4] = {pc[0].dx, pc[1].dx, pc[2].dx, pc[3].dx};
                gouraud_span(row_span, cp, dp, n, c, dc);
            }
            continue;
        }
        int64_t u = s.textured ? pu.At(di, dj) : 0;
        int64_t vv = s.textured ? pv.At(di, dj) : 0;
        for (int64_t k = 0; k < n; ++k) {
            if (z >= 0 && z <= kDepthOne) {
                const uint32_t depth = flat_depth_ok ? flat_depth : QuantiseDepthFixed(z, s.depth_format);
                uint32_t src;
                if (untextured_plain) {
                    // Modulate with no texture is the diffuse colour itself.
                    src = (Channel(c[3]) << 24) | (Channel(c[0]) << 16) | (Channel(c[1]) << 8) | Channel(c[2]);
                } else {
                    uint32_t t = 0xFFFFFFFFu;
                    if (s.textured) {
                        t = s.filter == Filter::Point ? sampler.Fetch(u >> 16, vv >> 16) : sampler.Linear(u, vv);
                    }
                    src = Combine(s.op, t, Channel(c[0]), Channel(c[1]), Channel(c[2]), Channel(c[3]));
                }
                ShadeFragment(s, cp + k, dp + k, depth, src);
            }
            z += pz.dx;
            for (int q = 0; q < 4; ++q) {
                c[q] += pc[q].dx;
            }
            u += pu.dx;
            vv += pv.dx;
        }
    }
}

template <class DepthT>
void DrawLine(const DrawState& s, const Vertex& v0, const Vertex& v1, int row_lo, int row_hi)
{
    int64_t X0, Y0, X1, Y1;
    if (!ToFixed(v0.x, &X0) || !ToFixed(v0.y, &Y0) || !ToFixed(v1.x, &X1) || !ToFixed(v1.y, &Y1)) {
        return;
    }
    const int64_t dX = X1 - X0, dY = Y1 - Y0;
    if (dX == 0 && dY == 0) {
        return;
    }
    const bool x_major = (dX < 0 ? -dX : dX) >= (dY < 0 ? -dY : dY);
    const int64_t M0 = x_major ? X0 : Y0, M1 = x_major ? X1 : Y1;
    const int64_t N0 = x_major ? Y0 : X0, N1 = x_major ? Y1 : X1;
    // Pixel centres 256 k + 128 in [M0, M1) (or (M1, M0] for a reversed line).
    int64_t k_lo, k_hi;
    if (M0 < M1) {
        k_lo = CeilDiv(M0 - 128, 256);
        k_hi = CeilDiv(M1 - 128, 256) - 1;
    } else {
        k_lo = FloorDiv(M1 - 128, 256) + 1;
        k_hi = FloorDiv(M0 - 128, 256);
    }
    const int rows_lo = std::max(row_lo, s.sc_top), rows_hi = std::min(row_hi, s.sc_bottom);
    if (x_major) {
        k_lo = std::max<int64_t>(k_lo, s.sc_left);
        k_hi = std::min<int64_t>(k_hi, s.sc_right - 1);
    } else {
        k_lo = std::max<int64_t>(k_lo, rows_lo);
        k_hi = std::min<int64_t>(k_hi, rows_hi - 1);
    }
    const Sampler sampler{s.texture.pixels, s.texture.width, s.texture.height, s.texture.pitch};
    const double span = static_cast<double>(M1 - M0);
    for (int64_t k = k_lo; k <= k_hi; ++k) {
        const int64_t cm = 256 * k + 128;
        __int128 num = static_cast<__int128>(N0) * (M1 - M0) + static_cast<__int128>(cm - M0) * (N1 - N0);
        __int128 den = M1 - M0;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        den *= 256;
        __int128 n = num / den;
        if (num % den != 0 && num < 0) {
            --n;
        }
        const int64_t i = x_major ? k : static_cast<int64_t>(n);
        const int64_t j = x_major ? static_cast<int64_t>(n) : k;
        if (i < s.sc_left || i >= s.sc_right || j < rows_lo || j >= rows_hi) {
            continue;
        }
        const double t = static_cast<double>(cm - M0) / span;
        const int64_t z = RoundClamp((v0.z + (static_cast<double>(v1.z) - v0.z) * t) * kDepthScale,
                                     kValueLimit);
        if (z < 0 || z > kDepthOne) {
            continue;
        }
        uint32_t c[4];
        for (int q = 0; q < 4; ++q) {
            const int shift = q == 3 ? 24 : 16 - 8 * q;
            const double a = Chan(v0.colour, shift), b = Chan(v1.colour, shift);
            c[q] = Channel(RoundClamp((a + (b - a) * t) * kColourScale, kValueLimit));
        }
        uint32_t tex = 0xFFFFFFFFu;
        if (s.textured) {
            const int64_t u = RoundClamp((v0.u + (static_cast<double>(v1.u) - v0.u) * t) * kTexelScale, kValueLimit);
            const int64_t vv = RoundClamp((v0.v + (static_cast<double>(v1.v) - v0.v) * t) * kTexelScale, kValueLimit);
            tex = s.filter == Filter::Point ? sampler.Fetch(u >> 16, vv >> 16) : sampler.Linear(u, vv);
        }
        const uint32_t src = Combine(s.op, tex, c[0], c[1], c[2], c[3]);
        ShadeFragment(s, s.colour + j * s.pitch + i, static_cast<DepthT*>(s.depth) + j * s.depth_pitch + i,
                      QuantiseDepthFixed(z, s.depth_format), src);
    }
}

template <class DepthT>
void ExecuteDraw(const Command& cmd, int row_lo, int row_hi, bool fast_path, bool simd)
{
    const DrawState& s = cmd.state;
    const uint32_t vmin = cmd.min_vertex;
    const uint32_t vend = cmd.min_vertex + cmd.num_vertices;
    const int per = cmd.primitive == Primitive::TriangleList ? 3 : 2;
    const float y_lo = static_cast<float>(row_lo) - 1.0f;
    const float y_hi = static_cast<float>(row_hi) + 1.0f;
    for (uint32_t prim = 0; prim < cmd.count; ++prim) {
        const uint16_t* idx = cmd.indices + cmd.start_index + static_cast<size_t>(prim) * per;
        const Vertex* v[3];
        bool valid = true;
        float miny = 0, maxy = 0;
        for (int k = 0; k < per; ++k) {
            if (idx[k] < vmin || idx[k] >= vend) {
                valid = false;
                break;
            }
            v[k] = cmd.vertices + idx[k];
            if (k == 0) {
                miny = maxy = v[k]->y;
            } else {
                miny = std::min(miny, v[k]->y);
                maxy = std::max(maxy, v[k]->y);
            }
        }
        if (!valid || maxy < y_lo || miny > y_hi) {  // NaN falls through to the exact setup
            continue;
        }
        if (per == 3) {
            DrawTriangle<DepthT>(s, v, row_lo, row_hi, fast_path, simd);
        } else {
            DrawLine<DepthT>(s, *v[0], *v[1], row_lo, row_hi);
        }
    }
}

template <class DepthT>
void ExecuteClear(const Command& cmd, int row_lo, int row_hi)
{
    const DrawState& s = cmd.state;
    const uint32_t argb = s.target_alpha ? cmd.clear_argb : (cmd.clear_argb | 0xFF000000u);
    for (int j = row_lo; j < row_hi; ++j) {
        if (cmd.clear_colour) {
            std::fill_n(s.colour + static_cast<size_t>(j) * s.pitch, s.width, argb);
        }
        if (cmd.clear_depth) {
            std::fill_n(static_cast<DepthT*>(s.depth) + static_cast<size_t>(j) * s.depth_pitch, s.width,
                        static_cast<DepthT>(cmd.clear_depth_value));
        }
    }
}

}  // namespace

void ExecuteCommand(const Command& cmd, Band band, bool fast_path, bool simd)
{
    const int h = cmd.state.height;
    const int row_lo = static_cast<int>(static_cast<int64_t>(h) * band.index / band.count);
    const int row_hi = static_cast<int>(static_cast<int64_t>(h) * (band.index + 1) / band.count);
    if (row_lo >= row_hi || cmd.state.colour == nullptr) {
        return;
    }
    const bool d24 = cmd.state.depth_format == DepthFormat::D24;
    if (cmd.type == Command::kClear) {
        if (d24) {
            ExecuteClear<uint32_t>(cmd, row_lo, row_hi);
        } else {
            ExecuteClear<uint16_t>(cmd, row_lo, row_hi);
        }
        return;
    }
    if (d24) {
        ExecuteDraw<uint32_t>(cmd, row_lo, row_hi, fast_path, simd);
    } else {
        ExecuteDraw<uint16_t>(cmd, row_lo, row_hi, fast_path, simd);
    }
}

}  // namespace detail
}  // namespace qvd::raster
