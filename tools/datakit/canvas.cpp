/*
 * Paints shapes, lines, gradients and small text straight into an image's pixel array through a
 * window placed at an offset in it. Curves and lines reach the pixels through Plot, and filled
 * areas, gradients and glyph cells through Rect; those two and Blend do the clipping, so the
 * shapes may be given coordinates beyond the window. The window itself is not checked against the
 * image, so it has to lie inside. The free colour functions work on packed ARGB values and keep no
 * state.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace datakit {

namespace {

// 3x5 glyphs, 5 rows of 3 bits (bit 2 = left column).
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'_', {0, 0, 0, 0, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'+', {0, 2, 7, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'!', {2, 2, 2, 0, 2}}, {'?', {6, 1, 2, 0, 2}},
    {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'#', {5, 7, 5, 7, 5}},
};

// Lower case shares the capital glyphs. Null means nothing is drawn, as for a space, which has no
// entry in the table.
const Glyph* FindGlyph(char c)
{
    if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
    }
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) {
            return &g;
        }
    }
    return nullptr;
}

} // namespace

uint32_t Rgb(int r, int g, int b, int a)
{
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// Works channel by channel, alpha included. The shift divides by 256, so t = 256 gives b exactly:
// from 200 to 100 at t = 128 the step is -12800 >> 8 = -50, giving 150. Outside 0..256 a channel
// could leave its 8 bits and spill into its neighbours.
uint32_t Mix(uint32_t a, uint32_t b, int t)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const int ca = (a >> s) & 255;
        const int cb = (b >> s) & 255;
        out |= static_cast<uint32_t>(ca + ((cb - ca) * t >> 8)) << s;
    }
    return out;
}

// Alpha is carried over unchanged. Brightening relies on the clamp in Rgb: 200 at f = 384 gives
// 300, stored as 255.
uint32_t Shade(uint32_t c, int f)
{
    return Rgb(((c >> 16) & 255) * f >> 8, ((c >> 8) & 255) * f >> 8, (c & 255) * f >> 8, c >> 24);
}

// FNV-1a. Passing an earlier result as h continues that hash over more text. The cast to uint8_t
// keeps bytes above 127 from being sign-extended.
uint32_t Hash(std::string_view s, uint32_t h)
{
    for (char c : s) {
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    return h;
}

// Picks a pure hue from the hash, then squeezes its channels into a narrower range. With light
// 200, 0 becomes 27 and 255 becomes 227; hash 90 falls in sector 1 with f = 127 and gives 127,
// 227, 27.
uint32_t HueColour(uint32_t hash, int light)
{
    const int hue = hash % 360;
    const int sector = hue / 60;
    const int f = (hue % 60) * 255 / 60;
    const int lo = 255 - light;
    int r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = 255; g = f; b = 0; break;
    case 1: r = 255 - f; g = 255; b = 0; break;
    case 2: r = 0; g = 255; b = f; break;
    case 3: r = 0; g = 255 - f; b = 255; break;
    case 4: r = f; g = 0; b = 255; break;
    default: r = 255; g = 0; b = 255 - f; break;
    }
    auto scale = [&](int v) { return lo / 2 + v * light / 255; };
    return Rgb(scale(r), scale(g), scale(b));
}

void Canvas::Plot(int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) {
        return;
    }
    img_.pixels[static_cast<size_t>(y0_ + y) * img_.width + x0_ + x] = argb;
}

void Canvas::Blend(int x, int y, uint32_t argb, int alpha)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) {
        return;
    }
    // y0_ and x0_ turn window coordinates into image ones; the cast makes the index size_t before
    // the multiplication.
    uint32_t& p = img_.pixels[static_cast<size_t>(y0_ + y) * img_.width + x0_ + x];
    p = Mix(p, argb, alpha);
}

void Canvas::Fill(uint32_t argb)
{
    Rect(0, 0, w_, h_, argb);
}

void Canvas::Rect(int x, int y, int w, int h, uint32_t argb)
{
    const int xa = std::max(x, 0), xb = std::min(x + w, w_);
    const int ya = std::max(y, 0), yb = std::min(y + h, h_);
    for (int j = ya; j < yb; ++j) {
        uint32_t* row = &img_.pixels[static_cast<size_t>(y0_ + j) * img_.width + x0_];
        // A rectangle wholly right of the window has xa beyond xb; the max turns that into an
        // empty range instead of a backward one.
        std::fill(row + xa, row + std::max(xa, xb), argb);
    }
}

void Canvas::Frame(int x, int y, int w, int h, uint32_t argb)
{
    Rect(x, y, w, 1, argb);
    Rect(x, y + h - 1, w, 1, argb);
    Rect(x, y, 1, h, argb);
    Rect(x + w - 1, y, 1, h, argb);
}

// Bresenham's algorithm for all directions: dy is kept negative so one error term serves both
// axes. Both end points are painted. From (0,0) to (3,1) it plots (0,0), (1,0), (2,1), (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, uint32_t argb)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // Bounds the work for far-off end points; a line stops after 8192 pixels even if its end is
    // not reached.
    for (int guard = 0; guard < 8192; ++guard) {
        Plot(x0, y0, argb);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Canvas::Disc(int cx, int cy, int r, uint32_t fill, uint32_t outline)
{
    Ellipse(cx, cy, r, r, fill, outline);
}

void Canvas::Ellipse(int cx, int cy, int rx, int ry, uint32_t fill, uint32_t outline)
{
    if (rx < 1 || ry < 1) {
        Plot(cx, cy, outline);
        return;
    }
    // The test multiplies out the ellipse equation to avoid division. The products grow with the
    // fourth power of the radius, 8.1e9 at radius 300, hence 64 bits.
    const int64_t rx2 = int64_t(rx) * rx, ry2 = int64_t(ry) * ry;
    const int64_t inner_rx = std::max(rx - 1, 0), inner_ry = std::max(ry - 1, 0);
    for (int y = -ry; y <= ry; ++y) {
        if (cy + y < 0 || cy + y >= h_) continue;
        for (int x = -rx; x <= rx; ++x) {
            const int64_t v = int64_t(x) * x * ry2 + int64_t(y) * y * rx2;
            if (v > rx2 * ry2) continue;
            // Pixels outside an ellipse one smaller in each radius form the outline. At radius 1
            // the inner one vanishes and all five pixels take the outline colour.
            const bool inside = inner_rx > 0 && inner_ry > 0 &&
                                int64_t(x) * x * inner_ry * inner_ry + int64_t(y) * y * inner_rx * inner_rx <=
                                    inner_rx * inner_rx * inner_ry * inner_ry;
            Plot(cx + x, cy + y, inside ? fill : outline);
        }
    }
}

void Canvas::Polygon(const int* xy, int n, uint32_t fill, uint32_t outline)
{
    int ymin = h_, ymax = -1;
    for (int i = 0; i < n; ++i) {
        ymin = std::min(ymin, xy[2 * i + 1]);
        ymax = std::max(ymax, xy[2 * i + 1]);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, h_ - 1);
    std::vector<int> xs;
    for (int y = ymin; y <= ymax; ++y) {
        xs.clear();
        // Sampling at the row's middle keeps the scan line off the integer vertices, so crossings
        // come in pairs. Horizontal edges fail the test below, which also keeps the division from
        // meeting zero.
        const double sy = y + 0.5;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const double ya = xy[2 * i + 1], yb = xy[2 * j + 1];
            if ((ya <= sy && yb > sy) || (yb <= sy && ya > sy)) {
                const double t = (sy - ya) / (yb - ya);
                xs.push_back(static_cast<int>(std::lround(xy[2 * i] + t * (xy[2 * j] - xy[2 * i]))));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            Rect(xs[k], y, xs[k + 1] - xs[k], 1, fill);
        }
    }
    // Drawn last, over the fill. The fill stops before its right crossing: a square from 0 to 10
    // fills columns 0 to 9, and the outline adds column 10.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], outline);
    }
}

void Canvas::VerticalGradient(uint32_t top, uint32_t bottom)
{
    for (int y = 0; y < h_; ++y) {
        // Dividing by h_ - 1 lets the last row reach 256, the exact bottom colour; five rows use
        // 0, 64, 128, 192, 256. A single row takes the top colour.
        Rect(0, y, w_, 1, Mix(top, bottom, h_ > 1 ? y * 256 / (h_ - 1) : 0));
    }
}

// Leaves out the gap after the last character: two characters at scale 2 measure 14, while Text
// returns its full advance of 16.
int Canvas::TextWidth(std::string_view text, int scale)
{
    return text.empty() ? 0 : static_cast<int>(text.size()) * 4 * scale - scale;
}

int Canvas::Text(int x, int y, std::string_view text, uint32_t argb, int scale)
{
    int cx = x;
    for (char c : text) {
        if (const Glyph* g = FindGlyph(c)) {
            for (int r = 0; r < 5; ++r) {
                for (int col = 0; col < 3; ++col) {
                    if (g->rows[r] & (4 >> col)) {
                        Rect(cx + col * scale, y + r * scale, scale, scale, argb);
                    }
                }
            }
        }
        // Characters without a glyph still advance, leaving a blank cell.
        cx += 4 * scale;
    }
    return cx - x;
}

} // namespace datakit
