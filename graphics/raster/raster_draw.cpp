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
#include "raster_pixel.h"
#include "raster_spans.h"

namespace qvd::raster {

namespace {

constexpr int64_t kCoordLimit = int64_t(1) << 29;  // 2^21 pixels in 24.8 fixed point
constexpr int64_t kSlopeLimit = int64_t(1) << 36;
constexpr int64_t kValueLimit = int64_t(1) << 60;
constexpr int64_t kDepthOne = int64_t(1) << 32;
constexpr double kColourScale = 65536.0;
constexpr double kTexelScale = 65536.0;
constexpr double kDepthScale = 4294967296.0;

// std::llround (halves away from zero) for |d| < 2^62, without the call.
inline int64_t RoundHalfAway(double d)
{
    const int64_t t = static_cast<int64_t>(d);  // toward zero
    const double frac = d - static_cast<double>(t);  // exact
    return t + static_cast<int64_t>(frac >= 0.5) - static_cast<int64_t>(frac <= -0.5);
}

int64_t RoundClamp(double d, int64_t limit)
{
    if (std::fabs(d) <= static_cast<double>(limit)) [[likely]] {
        return RoundHalfAway(d);
    }
    if (!(d == d)) {
        return 0;
    }
    if (d > static_cast<double>(limit)) {
        return limit;
    }
    if (d < -static_cast<double>(limit)) {
        return -limit;
    }
    return RoundHalfAway(d);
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
    *out = RoundHalfAway(d);
    return true;
}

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

// Winding, bounding box and attribute planes of a triangle from its
// positions in fixed point (fx, fy); false when it covers nothing.
// texels_only: the depth and colour planes are left out.
bool SetupTriangleFixed(const DrawState& s, const Vertex* const v[3], const int64_t fx[3], const int64_t fy[3],
                        TriSetup* t, bool texels_only)
{
    int64_t* X = t->X;
    int64_t* Y = t->Y;
    for (int k = 0; k < 3; ++k) {
        X[k] = fx[k];
        Y[k] = fy[k];
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) {
        return false;
    }
    const Vertex* p[3] = {v[0], v[1], v[2]};
    if (area < 0) {  // both windings: make the order counter-clockwise on screen
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(p[1], p[2]);
        area = -area;
    }
    t->area = area;
    const int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
    const int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    t->i_lo = CeilDiv(xmin - 128, 256);
    t->i_hi = FloorDiv(xmax - 128, 256);
    t->j_lo = CeilDiv(ymin - 128, 256);
    t->j_hi = FloorDiv(ymax - 128, 256);

    Geometry g;
    for (int k = 0; k < 3; ++k) {
        g.px[k] = static_cast<double>(X[k]) / 256.0;
        g.py[k] = static_cast<double>(Y[k]) / 256.0;
    }
    g.det = static_cast<double>(area) / 65536.0;
    g.ib = t->i_lo;
    g.jb = t->j_lo;
    if (!texels_only) {
        t->pz = MakePlane(g, p[0]->z, p[1]->z, p[2]->z, kDepthScale);
        for (int c = 0; c < 4; ++c) {
            const int shift = c == 3 ? 24 : 16 - 8 * c;
            t->pc[c] = MakePlane(g, Chan(p[0]->colour, shift), Chan(p[1]->colour, shift),
                                 Chan(p[2]->colour, shift), kColourScale);
        }
    }
    t->pu = Plane{};
    t->pv = Plane{};
    if (s.textured) {
        t->pu = MakePlane(g, p[0]->u, p[1]->u, p[2]->u, kTexelScale);
        t->pv = MakePlane(g, p[0]->v, p[1]->v, p[2]->v, kTexelScale);
    }
    return true;
}

// Fixed-point positions, winding, bounding box and attribute planes of a
// triangle; false when it covers nothing (degenerate or not finite).
bool SetupTriangle(const DrawState& s, const Vertex* const v[3], TriSetup* t)
{
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        if (!ToFixed(v[k]->x, &X[k]) || !ToFixed(v[k]->y, &Y[k])) {
            return false;
        }
    }
    return SetupTriangleFixed(s, v, X, Y, t, false);
}

inline bool SamePlane(const Plane& a, const Plane& b)
{
    return a.base == b.base && a.dx == b.dx && a.dy == b.dy;
}

template <class DepthT>
void DrawTriangle(const DrawState& s, const TriSetup& t, int row_lo, int row_hi, bool fast_path, bool simd_enabled,
                  const PixelRect* rect = nullptr)
{
    const int64_t* X = t.X;
    const int64_t* Y = t.Y;
    const int64_t i_lo = t.i_lo, j_lo = t.j_lo;
    const int64_t span_i0 = rect ? rect->i0 : t.i_lo, span_i1 = rect ? rect->i1 : t.i_hi;
    const int64_t span_j0 = rect ? rect->j0 : t.j_lo, span_j1 = rect ? rect->j1 : t.j_hi;
    const int64_t jb = std::max<int64_t>(span_j0, std::max(row_lo, s.sc_top));
    const int64_t je = std::min<int64_t>(span_j1, std::min(row_hi, s.sc_bottom) - 1);
    const int64_t ib = std::max<int64_t>(span_i0, s.sc_left);
    const int64_t ie = std::min<int64_t>(span_i1, s.sc_right - 1);
    if (jb > je || ib > ie) {
        return;
    }

    Edge edges[3] = {};  // a rectangle: it alone bounds the rows
    for (int e = 0; e < 3 && rect == nullptr; ++e) {
        const int i = e, j = (e + 1) % 3;
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        const bool top_left = (dy == 0 && dx > 0) || dy < 0;
        edges[e].a = -dy;
        edges[e].b = dx;
        edges[e].c = dy * X[i] - dx * Y[i] - (top_left ? 0 : 1);
    }
    const Plane& pz = t.pz;
    const Plane* pc = t.pc;
    const Plane& pu = t.pu;
    const Plane& pv = t.pv;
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
        row_span.simd = simd_enabled && HaveAvx2();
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

    // A rectangle on the fast path: every row has the same columns, so the
    // rows go to one call that keeps the span set-up for all of them.
    if (fast && rect != nullptr) {
        const int64_t di = ib - i_lo, dj = jb - j_lo;
        uint32_t* cp = s.colour + jb * s.pitch + ib;
        DepthT* dp = static_cast<DepthT*>(s.depth) + jb * s.depth_pitch + ib;
        const int64_t rows = je - jb + 1, n = ie - ib + 1;
        if (!s.textured) {
            PickFlatRows<DepthT>(s.func, s.blend, span.simd)(span, cp, s.pitch, dp, s.depth_pitch, rows, n, flat_src);
        } else {
            PickTexturedRows<DepthT>(s.func, s.blend, CombineIsIdentity(s.op, span.cr, span.cg, span.cb, span.ca),
                                     span.simd)(span, cp, s.pitch, dp, s.depth_pitch, rows, n, sampler,
                                                pu.At(di, dj), pu.dy, pv.At(di, dj), pv.dy, pu.dx > 0);
        }
        return;
    }

    // A rectangle of rows of one colour each (vertical gradients): the rows
    // go to one call as well.
    if (gouraud_rows && row_constant && rect != nullptr) {
        const int64_t di = ib - i_lo, dj = jb - j_lo;
        const int64_t c0[4] = {pc[0].At(di, dj), pc[1].At(di, dj), pc[2].At(di, dj), pc[3].At(di, dj)};
        const int64_t dc[4] = {pc[0].dy, pc[1].dy, pc[2].dy, pc[3].dy};
        PickGradientRows<DepthT>(s.func, s.blend, row_span.simd)(
            row_span, s.colour + jb * s.pitch + ib, s.pitch, static_cast<DepthT*>(s.depth) + jb * s.depth_pitch + ib,
            s.depth_pitch, je - jb + 1, ie - ib + 1, c0, dc);
        return;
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

// Two triangles (a, b, c), (b, c, d) of an axis-aligned quad with the same
// planes: the first triangle's set-up and the rectangle of both. Textured
// quads take the fast path's unit texel step and one colour and depth;
// untextured ones may carry gradients, as long as both triangles have the
// same planes.
bool TryQuadRect(const Command& cmd, const uint16_t* idx, TriSetup* t1_out, PixelRect* rect_out)
{
    const uint16_t* n = idx + 3;
    if (n[0] != idx[1] || n[1] != idx[2]) {
        return false;
    }
    const uint32_t vmin = cmd.min_vertex, vend = cmd.min_vertex + cmd.num_vertices;
    if (n[2] < vmin || n[2] >= vend) {
        return false;
    }
    const Vertex& a = cmd.vertices[idx[0]];
    const Vertex& b = cmd.vertices[idx[1]];
    const Vertex& c = cmd.vertices[idx[2]];
    const Vertex& d = cmd.vertices[n[2]];
    if (!(a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x && a.x != b.x && a.y != c.y)) {
        return false;
    }
    const DrawState& s = cmd.state;
    // One colour and one depth at all four corners (flat planes, equal in
    // both triangles by construction).
    const bool flat = a.colour == b.colour && a.colour == c.colour && a.colour == d.colour && a.z == b.z &&
                      a.z == c.z && a.z == d.z;
    if (!flat && s.textured) {
        return false;
    }
    // The corners in fixed point: a and c share x, b and d; a and b share y,
    // c and d.
    int64_t X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    if (!ToFixed(a.x, &X0) || !ToFixed(b.x, &X1) || !ToFixed(a.y, &Y0) || !ToFixed(c.y, &Y1)) {
        return false;
    }
    const Vertex* t1v[3] = {&a, &b, &c};
    const int64_t t1x[3] = {X0, X1, X0}, t1y[3] = {Y0, Y0, Y1};
    const int64_t t2x[3] = {X1, X0, X1}, t2y[3] = {Y0, Y1, Y1};
    TriSetup& t1 = *t1_out;
    if (!SetupTriangleFixed(s, t1v, t1x, t1y, &t1, false)) {
        return false;
    }
    if (s.textured) {
        // Texel planes: a step of +-1 texel per pixel, the same in both triangles.
        if (s.filter != Filter::Point || t1.pv.dx != 0 || (t1.pu.dx != 65536 && t1.pu.dx != -65536)) {
            return false;
        }
        const Vertex* t2v[3] = {&b, &c, &d};
        TriSetup t2;
        if (!SetupTriangleFixed(s, t2v, t2x, t2y, &t2, true) || !SamePlane(t1.pu, t2.pu) || !SamePlane(t1.pv, t2.pv) ||
            t1.i_lo != t2.i_lo || t1.j_lo != t2.j_lo) {
            return false;
        }
    } else if (!flat) {
        // Gradients: every pixel of the rectangle gets the value its own
        // triangle would give it only when both triangles share the planes.
        const Vertex* t2v[3] = {&b, &c, &d};
        TriSetup t2;
        if (!SetupTriangleFixed(s, t2v, t2x, t2y, &t2, false) || !SamePlane(t1.pz, t2.pz) || t1.i_lo != t2.i_lo ||
            t1.j_lo != t2.j_lo) {
            return false;
        }
        for (int q = 0; q < 4; ++q) {
            if (!SamePlane(t1.pc[q], t2.pc[q])) {
                return false;
            }
        }
    }
    // Centres in [min x, max x) x [min y, max y): the union of both triangles
    // under the top-left rule.
    if (X0 > X1) std::swap(X0, X1);
    if (Y0 > Y1) std::swap(Y0, Y1);
    *rect_out = PixelRect{CeilDiv(X0 - 128, 256), CeilDiv(X1 - 128, 256) - 1, CeilDiv(Y0 - 128, 256),
                          CeilDiv(Y1 - 128, 256) - 1};
    return true;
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
            // Two triangles (a, b, c), (b, c, d) of an axis-aligned quad with the
            // same planes are drawn as one rectangle: the same pixels, without
            // the diagonal.
            if (fast_path && prim + 1 < cmd.count) {
                TriSetup quad;
                PixelRect rect;
                if (TryQuadRect(cmd, idx, &quad, &rect)) {
                    DrawTriangle<DepthT>(s, quad, row_lo, row_hi, true, simd, &rect);
                    ++prim;
                    continue;
                }
            }
            TriSetup t;
            if (SetupTriangle(s, v, &t)) {
                DrawTriangle<DepthT>(s, t, row_lo, row_hi, fast_path, simd);
            }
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

namespace {

// The band holding row r of a target of h rows cut into `bands` bands: the
// last b with floor(h b / bands) <= r.
inline int BandOfRow(int64_t r, int h, int bands)
{
    return static_cast<int>(((r + 1) * bands - 1) / h);
}

template <class DepthT>
void DrawChunkRows(const ChunkBins& chunk, const uint32_t* first, const uint32_t* end, int row_lo, int row_hi,
                   bool fast_path, bool simd)
{
    for (const uint32_t* k = first; k != end; ++k) {
        const BinnedItem& item = chunk.items[*k];
        const Command& cmd = *item.command;
        switch (item.kind) {
        case BinnedItem::kTriangle:
            DrawTriangle<DepthT>(cmd.state, item.setup, row_lo, row_hi, fast_path, simd);
            break;
        case BinnedItem::kRect:
            DrawTriangle<DepthT>(cmd.state, item.setup, row_lo, row_hi, true, simd, &item.rect);
            break;
        case BinnedItem::kLine:
            DrawLine<DepthT>(cmd.state, *item.line[0], *item.line[1], row_lo, row_hi);
            break;
        case BinnedItem::kClear:
            ExecuteClear<DepthT>(cmd, row_lo, row_hi);
            break;
        }
    }
}

}  // namespace

void PrepareChunk(ChunkBins* chunk, int bands, bool fast_path)
{
    chunk->items.clear();
    chunk->first_band.clear();
    chunk->last_band.clear();
    const Command& cmd = *chunk->command;
    const DrawState& s = cmd.state;
    const int h = s.height;
    // Rows [lo, hi] of the target that an item may touch, as bands.
    auto keep = [&](int64_t lo, int64_t hi) {
        lo = std::max<int64_t>(lo, std::max(s.sc_top, 0));
        hi = std::min<int64_t>(hi, std::min(s.sc_bottom, h) - 1);
        if (lo > hi) {
            chunk->items.pop_back();
            return;
        }
        chunk->first_band.push_back(static_cast<uint16_t>(BandOfRow(lo, h, bands)));
        chunk->last_band.push_back(static_cast<uint16_t>(BandOfRow(hi, h, bands)));
    };
    if (s.colour != nullptr && h > 0) {
        if (cmd.type == Command::kClear) {
            chunk->items.emplace_back();
            chunk->items.back().kind = BinnedItem::kClear;
            chunk->items.back().command = &cmd;
            chunk->first_band.push_back(0);
            chunk->last_band.push_back(static_cast<uint16_t>(bands - 1));
        } else {
            const uint32_t vmin = cmd.min_vertex;
            const uint32_t vend = cmd.min_vertex + cmd.num_vertices;
            const int per = cmd.primitive == Primitive::TriangleList ? 3 : 2;
            for (uint32_t prim = chunk->first; prim < chunk->end; ++prim) {
                const uint16_t* idx = cmd.indices + cmd.start_index + static_cast<size_t>(prim) * per;
                const Vertex* v[3];
                bool valid = true;
                for (int k = 0; k < per; ++k) {
                    if (idx[k] < vmin || idx[k] >= vend) {
                        valid = false;
                        break;
                    }
                    v[k] = cmd.vertices + idx[k];
                }
                if (!valid) {
                    continue;
                }
                BinnedItem& item = chunk->items.emplace_back();
                item.command = &cmd;
                if (per == 2) {
                    item.kind = BinnedItem::kLine;
                    item.line[0] = v[0];
                    item.line[1] = v[1];
                    const double miny = std::min(v[0]->y, v[1]->y), maxy = std::max(v[0]->y, v[1]->y);
                    if (!(miny == miny) || !(maxy == maxy)) {
                        chunk->items.pop_back();  // a NaN line draws nothing
                        continue;
                    }
                    // Generous: the line's own set-up decides the exact rows.
                    keep(static_cast<int64_t>(std::floor(std::max(miny, -4194304.0))) - 2,
                         static_cast<int64_t>(std::ceil(std::min(maxy, 4194304.0))) + 2);
                    continue;
                }
                if (fast_path && prim + 1 < chunk->end && TryQuadRect(cmd, idx, &item.setup, &item.rect)) {
                    item.kind = BinnedItem::kRect;
                    ++prim;
                    if (item.rect.i0 > item.rect.i1 || item.rect.i1 < s.sc_left || item.rect.i0 >= s.sc_right) {
                        chunk->items.pop_back();
                        continue;
                    }
                    keep(item.rect.j0, item.rect.j1);
                    continue;
                }
                item.kind = BinnedItem::kTriangle;
                if (!SetupTriangle(s, v, &item.setup) || item.setup.i_hi < s.sc_left ||
                    item.setup.i_lo >= s.sc_right) {
                    chunk->items.pop_back();
                    continue;
                }
                keep(item.setup.j_lo, item.setup.j_hi);
            }
        }
    }
    // Per band, the items touching it, in order.
    chunk->band_start.assign(static_cast<size_t>(bands) + 1, 0u);
    for (size_t k = 0; k < chunk->items.size(); ++k) {
        for (int b = chunk->first_band[k]; b <= chunk->last_band[k]; ++b) {
            ++chunk->band_start[static_cast<size_t>(b) + 1];
        }
    }
    for (int b = 0; b < bands; ++b) {
        chunk->band_start[static_cast<size_t>(b) + 1] += chunk->band_start[static_cast<size_t>(b)];
    }
    chunk->band_items.resize(chunk->band_start[static_cast<size_t>(bands)]);
    std::vector<uint32_t>& fill = chunk->band_fill;
    fill.assign(chunk->band_start.begin(), chunk->band_start.end() - 1);
    for (size_t k = 0; k < chunk->items.size(); ++k) {
        for (int b = chunk->first_band[k]; b <= chunk->last_band[k]; ++b) {
            chunk->band_items[fill[static_cast<size_t>(b)]++] = static_cast<uint32_t>(k);
        }
    }
}

void DrawChunkBand(const ChunkBins& chunk, Band band, bool fast_path, bool simd)
{
    if (chunk.band_start.size() != static_cast<size_t>(band.count) + 1) {
        return;  // nothing binned
    }
    const uint32_t* first = chunk.band_items.data() + chunk.band_start[static_cast<size_t>(band.index)];
    const uint32_t* end = chunk.band_items.data() + chunk.band_start[static_cast<size_t>(band.index) + 1];
    if (first == end) {
        return;
    }
    const DrawState& s = chunk.command->state;
    const int h = s.height;
    const int row_lo = static_cast<int>(static_cast<int64_t>(h) * band.index / band.count);
    const int row_hi = static_cast<int>(static_cast<int64_t>(h) * (band.index + 1) / band.count);
    if (row_lo >= row_hi) {
        return;
    }
    if (s.depth_format == DepthFormat::D24) {
        DrawChunkRows<uint32_t>(chunk, first, end, row_lo, row_hi, fast_path, simd);
    } else {
        DrawChunkRows<uint16_t>(chunk, first, end, row_lo, row_hi, fast_path, simd);
    }
}

}  // namespace detail
}  // namespace qvd::raster
