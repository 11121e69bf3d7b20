// Textures for the raster tests: plain ARGB images handed to the render
// queue as opaque texture handles, with the queue's access functions.
#pragma once

#include <cstdint>
#include <vector>

#include "render/render_queue.h"

namespace raster_test {

// Passes images through the render queue by casting: handle() turns a TestTexture into an opaque
// pointer, FromHandle casts it back, and TestTextureAccess packs the functions that do this for
// reading, drawing and sizes. Views point into pixels, so the TestTexture must outlive them and
// stay where it is.
struct TestTexture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    TestTexture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    // Row by row: with width 8, (2, 1) is pixel 10. x and y must lie inside the image.
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    QVD_Texture* handle() { return reinterpret_cast<QVD_Texture*>(this); }
    qvd::raster::TextureView view() const { return {pixels.data(), width, height, width}; }
};

inline TestTexture* FromHandle(const QVD_Texture* t)
{
    // Valid only for pointers that came from handle().
    return reinterpret_cast<TestTexture*>(const_cast<QVD_Texture*>(t));
}

inline qvd::render::TextureAccess TestTextureAccess()
{
    return qvd::render::TextureAccess{
        [](const QVD_Texture* t) -> qvd::raster::TextureView {
            return t ? FromHandle(t)->view() : qvd::raster::TextureView{};
        },
        [](QVD_Texture* t) -> qvd::raster::TargetView {
            if (!t) return {};
            TestTexture* x = FromHandle(t);
            return {x->pixels.data(), x->width, x->height, x->width};
        },
        [](const QVD_Texture* t, int* w, int* h) {
            *w = t ? FromHandle(t)->width : 0;
            *h = t ? FromHandle(t)->height : 0;
        }};
}

}  // namespace raster_test
