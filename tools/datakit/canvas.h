// Painting into in-memory ARGB images: filled shapes with outlines, lines,
// gradients and a tiny 3x5 bitmap font for the labels on the frames.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace datakit {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top down

    Image() = default;
    Image(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A window onto an image (one frame): coordinates are relative to the
// window and everything is clipped to it.
class Canvas {
public:
    Canvas(Image& image, int x, int y, int w, int h) : img_(image), x0_(x), y0_(y), w_(w), h_(h) {}
    int Width() const { return w_; }
    int Height() const { return h_; }

    void Plot(int x, int y, uint32_t argb);
    void Blend(int x, int y, uint32_t argb, int alpha); // alpha 0..256 over what is there
    void Fill(uint32_t argb);
    void Rect(int x, int y, int w, int h, uint32_t argb);
    void Frame(int x, int y, int w, int h, uint32_t argb); // 1-pixel outline
    void Line(int x0, int y0, int x1, int y1, uint32_t argb);
    void Disc(int cx, int cy, int r, uint32_t fill, uint32_t outline);
    void Ellipse(int cx, int cy, int rx, int ry, uint32_t fill, uint32_t outline);
    // A convex or concave polygon, filled by the even-odd rule, outlined.
    void Polygon(const int* xy, int points, uint32_t fill, uint32_t outline);
    void VerticalGradient(uint32_t top, uint32_t bottom);
    // Tiny font: 3x5 cells at 4 px advance (times scale). Returns the width.
    int Text(int x, int y, std::string_view text, uint32_t argb, int scale = 1);
    static int TextWidth(std::string_view text, int scale = 1);

private:
    Image& img_;
    int x0_, y0_, w_, h_;
};

uint32_t Rgb(int r, int g, int b, int a = 255);
uint32_t Mix(uint32_t a, uint32_t b, int t256); // t 0 = a, 256 = b
uint32_t Shade(uint32_t c, int factor256);      // darker (< 256) or brighter (> 256)
uint32_t HueColour(uint32_t hash, int lightness = 200);
uint32_t Hash(std::string_view s, uint32_t seed = 2166136261u);

} // namespace datakit
