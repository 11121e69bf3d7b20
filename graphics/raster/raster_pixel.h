// Per-pixel arithmetic of the raster device, shared by the general path and
// the fast spans so that both give the same bits: wrap addressing, sampling,
// the texture stage, the rounded 8-bit maths, the depth compare and blend.
// Internal to raster_draw.cpp.
#pragma once

#include <cstdint>

#include "raster_internal.h"

namespace qvd::raster::detail {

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

// Rounded division by 255, (v + 127) / 255, of the two 16-bit lanes of a
// word (bits 0-15 and 16-31), each at most 65,280: ((v + 128) * 257) >> 16.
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

}  // namespace qvd::raster::detail
