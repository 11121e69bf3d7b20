// Helpers of the surface, image and blit tests: holders that free a surface
// or texture at the end of a test, pixel access by coordinates, and the
// Exception a call throws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Exception.h"
#include "surface/pixel_formats.h"
#include "vantrel_qvd.h"

namespace surface_tests {

struct SurfaceHolder {
    QVD_Surface* s = nullptr;
    ~SurfaceHolder() { QVD_FreeSurface(s); }
    QVD_Surface* operator->() const { return s; }
};

struct TextureHolder {
    QVD_Texture* t = nullptr;
    ~TextureHolder() { QVD_FreeTexture(t); }
    QVD_Texture* operator->() const { return t; }
};

// The pixel at (x, y) of locked or heap pixels, as stored.
inline uint32_t PixelAt(const QVD_SurfaceOrTexture* s, int x, int y)
{
    const int bpp = qvd::surface::BytesPerPixel(s->format);
    return qvd::surface::LoadPixel(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp, bpp);
}

inline void SetPixelAt(QVD_SurfaceOrTexture* s, int x, int y, uint32_t v)
{
    const int bpp = qvd::surface::BytesPerPixel(s->format);
    qvd::surface::StorePixel(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp, bpp, v);
}

// The Exception f throws; a test failure when it throws none.
template <typename F>
Exception CaughtException(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return Exception("none");
}

} // namespace surface_tests
