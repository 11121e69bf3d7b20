#include "background_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace datakit {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2 * kPi;
constexpr int kScreenW = 640;

// 0..1 from an integer lattice point.
double Noise(int x, int y, uint32_t seed)
{
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 65535.0;
}

// Smooth value noise with cells of `cell` px, repeating every 640 px across
// (so that a picture joins its neighbour, or itself, seamlessly).
double Smooth(double x, double y, int cell, uint32_t seed)
{
    const int period = kScreenW / cell;
    const double fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int a, int b) { return Noise(((a % period) + period) % period, b, seed); };
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// 0 at both ends of a 640-wide picture, 1 in its middle: what differs
// between two pictures fades out where they meet.
double Envelope(double gx)
{
    const double s = std::sin(kPi * gx / kScreenW);
    return s * s;
}

// A wave of `periods` whole periods across 640 px.
double Wave(double gx, int periods, double phase = 0)
{
    return std::sin(kTau * periods * gx / kScreenW + phase);
}

uint32_t Scaled(uint32_t c, double f)
{
    return Shade(c, static_cast<int>(std::lround(std::clamp(f, 0.0, 4.0) * 256)));
}

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// ---- level 1 ------------------------------------------------------------

// A panel of the machine hall: frames 10..17 the upper half of the screen,
// 18..25 the lower one. Brightest at the middle row of the screen.
void PaintWall(Canvas& c, const Theme& t, int frame)
{
    const int w = c.Width(), h = c.Height();
    const bool upper = frame < 18;
    const int k = (frame - 10) % 8;
    const uint32_t dark = Mix(t.deep, Rgb(8, 10, 20), 96);
    const uint32_t lit = Mix(Mix(t.deep, t.mid, 110), Rgb(40, 56, 96), 80);
    for (int y = 0; y < h; ++y) {
        const int gy = (upper ? 0 : 240) + y * 240 / h;
        const int v = 256 - std::abs(gy - 240) * 256 / 240;
        c.Rect(0, y, w, 1, Mix(dark, lit, v));
    }
    // The panel, inset, with rivets along its outline.
    const uint32_t plate = Mix(dark, lit, 150 + 12 * (k % 4));
    c.Rect(10, 10, w - 20, h - 20, Shade(plate, 230));
    c.Frame(10, 10, w - 20, h - 20, Shade(plate, 330));
    for (int x = 16; x < w - 14; x += 16) {
        c.Rect(x, 13, 2, 2, Shade(plate, 380));
        c.Rect(x, h - 15, 2, 2, Shade(plate, 380));
    }
    // A pipe across, high on the lower panels and low on the upper ones.
    const int py = upper ? 150 + (k % 3) * 22 : 30 + (k % 3) * 22;
    for (int y = 0; y < 12; ++y) {
        const int v = 256 - std::abs(y - 4) * 40;
        c.Rect(0, py + y, w, 1, Mix(Rgb(40, 34, 30), Rgb(120, 100, 80), std::max(v, 0)));
    }
    // Struts at both sides (the joints between panels).
    c.Rect(0, 0, 6, h, Shade(dark, 170));
    c.Rect(w - 6, 0, 6, h, Shade(dark, 170));
    c.Rect(1, 0, 1, h, Shade(lit, 170));
    // A lit window on some panels.
    if (k % 3 != 1) {
        const int wx = 30 + (k * 23) % 70, wy = upper ? 50 + (k % 2) * 30 : 120 + (k % 2) * 30;
        c.Rect(wx - 2, wy - 2, 34, 22, Shade(plate, 140));
        c.Rect(wx, wy, 30, 18, Mix(Rgb(30, 60, 90), t.accent, 40 + 30 * (k % 3)));
        c.Rect(wx, wy + 8, 30, 1, Shade(plate, 140));
    }
    c.Text(14, upper ? 16 : h - 24, std::to_string(frame), Shade(plate, 420));
}

// Girders along the top (or the bottom) of the screen in front of the
// layers: a solid beam and a row of truss teeth, the rest transparent.
void PaintRim(Canvas& c, int frame)
{
    const int w = c.Width(), h = c.Height();
    const bool top = (frame - 26) % 4 < 2;
    c.Fill(0);
    const uint32_t beam = Rgb(44, 48, 58), edge = Rgb(110, 118, 134), truss = Rgb(28, 30, 38);
    for (int x = 0; x < w; ++x) {
        const int phase = (x + 8 * frame) % 32;
        const int tooth = 10 - std::abs(phase - 16) * 10 / 16;
        for (int y = 0; y < 12 + tooth; ++y) {
            uint32_t col = y < 10 ? beam : truss;
            if (y == 9) col = edge;
            c.Plot(x, top ? y : h - 1 - y, col);
        }
    }
    for (int x = 6; x < w; x += 16) {
        c.Rect(x, top ? 3 : h - 5, 2, 2, edge);
    }
}

// ---- bands (levels 2 and 5) ---------------------------------------------

struct StripPlace {
    int gx;      // left column on the 640-wide picture
    int picture; // 0 or 1
};

StripPlace Strip(int frame) { return {(frame % 20) * 32, (frame / 20) % 2}; }

// Under water (level 5) from screen row `gy`: light from above, rays, a
// sea floor and weed that differs between the two pictures.
uint32_t UnderWater(const Theme& t, int gx, int gy, int picture)
{
    const double depth = gy / 480.0;
    uint32_t col = Mix(Mix(t.mid, t.light, 40), Shade(t.deep, 160), static_cast<int>(depth * 256));
    const double ray = std::pow(std::max(0.0, Wave(gx + gy * 0.45, 4)), 12) * (1 - depth);
    col = Mix(col, t.light, static_cast<int>(ray * 90));
    col = Scaled(col, 0.88 + 0.12 * Smooth(gx, gy, 32, 11 + picture));
    const double floor = 420 + 16 * Wave(gx, 2) + 10 * Envelope(gx) * Wave(gx, 5, picture * 2.1);
    if (gy > floor) {
        const double n = Smooth(gx, gy, 8, 5);
        col = Mix(Rgb(58, 66, 54), Rgb(20, 28, 30), static_cast<int>((gy - floor) / (480 - floor + 1) * 200 + n * 40));
    }
    // Weed: stalks swaying upward from the floor, placed per picture.
    static const int kStalks[2][4] = {{90, 150, 330, 520}, {60, 250, 410, 470}};
    for (int s : kStalks[picture]) {
        const double cx = s + 7 * std::sin(gy / 23.0 + s);
        const int top = 300 + (s * 7) % 70;
        if (gy > top && std::abs(gx - cx) < 2.5) {
            col = Mix(Rgb(20, 70, 50), Rgb(60, 130, 80), (gy - top) * 256 / 200);
        }
    }
    return col;
}

// Open water far off (level 2's "bg2b", from row 80): lighter toward the top,
// with wave lines.
uint32_t FarWater(const Theme& t, int gx, int gy, int picture)
{
    const double depth = std::clamp((gy - 80) / 400.0, 0.0, 1.0);
    uint32_t col = Mix(Mix(t.mid, t.light, 110), Shade(t.deep, 200), static_cast<int>(depth * 256));
    for (int line = 100; line < 480; line += 26) {
        const double y = line + 3 * Wave(gx + line * 5, 6) + 2 * Envelope(gx) * Wave(gx, 9, picture);
        if (std::abs(gy - y) < 1.0) {
            col = Mix(col, t.accent, 70 - static_cast<int>(depth * 50));
        }
    }
    return Scaled(col, 0.9 + 0.1 * Smooth(gx, gy, 64, 3 + picture));
}

// An opaque strip of a full band.
void PaintBand(Canvas& c, const Theme& t, int frame, int rowOrigin, bool far)
{
    const StripPlace p = Strip(frame);
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            const int gx = p.gx + x, gy = rowOrigin + y;
            c.Plot(x, y, far ? FarWater(t, gx, gy, p.picture) : UnderWater(t, gx, gy, p.picture));
        }
    }
}

// Rock hanging from the top of the strip down to a ragged edge between
// half and nearly all of the strip's height; taller strips are the
// farther, lighter ones.
void PaintEdge(Canvas& c, const Theme& t, int frame)
{
    const int w = c.Width(), h = c.Height();
    const StripPlace p = Strip(frame);
    const int lo = h / 2 + 4, hi = h - 4;
    const uint32_t rock = h > 64 ? Mix(Shade(t.mid, 190), t.deep, 80) : Shade(t.deep, 150);
    const uint32_t lip = h > 64 ? Mix(t.mid, t.light, 120) : t.mid;
    c.Fill(0);
    for (int x = 0; x < w; ++x) {
        const int gx = p.gx + x;
        const double s = 0.5 + 0.25 * Wave(gx, 2, h) + 0.15 * Wave(gx, 7, h * 0.3) +
                         0.18 * Envelope(gx) * Wave(gx, 5, p.picture * 1.7) + 0.08 * (Noise(gx / 4, h, 9) - 0.5);
        const int edge = Clamp(lo + static_cast<int>(std::lround(s * (hi - lo))), lo, hi);
        for (int y = 0; y < edge; ++y) {
            const double n = Smooth(gx, y, 8, 21 + h);
            uint32_t col = Scaled(rock, 0.8 + 0.4 * n);
            if (y >= edge - 3) col = lip;
            c.Plot(x, y, col);
        }
    }
}

// ---- level 3 ------------------------------------------------------------

// Where a frame of the four columns lands: {first upper frame, first lower
// frame, column x}; rows 0..5 hold the upper frames in order, rows 6..11
// the lower ones counting down.
bool ColumnCell(int frame, int& gx, int& gy)
{
    static const int kColumns[4][3] = {{0, 17, 0}, {24, 41, 256}, {30, 47, 320}, {6, 23, 384}};
    for (const auto& col : kColumns) {
        if (frame >= col[0] && frame < col[0] + 6) {
            gx = col[2];
            gy = 40 * (frame - col[0]);
            return true;
        }
        if (frame <= col[1] && frame > col[1] - 6) {
            gx = col[2];
            gy = 240 + 40 * (col[1] - frame);
            return true;
        }
    }
    return false;
}

// A cave: rock walls in light tones (the effect tints them with its
// gradient), stalactites from the ceiling and stalagmites from the floor.
uint32_t Cave(const Theme& t, int gx, int gy)
{
    const double n = Smooth(gx, gy, 32, 77) * 0.6 + Smooth(gx, gy, 8, 78) * 0.4;
    uint32_t col = Scaled(Mix(t.light, Rgb(200, 190, 180), 90), 0.7 + 0.35 * n);
    const double hang = 30 + 70 * std::pow(std::abs(Wave(gx, 5, 0.4)), 3) + 30 * Smooth(gx, 0, 16, 79);
    const double rise = 30 + 80 * std::pow(std::abs(Wave(gx, 4, 1.3)), 3) + 30 * Smooth(gx, 1, 16, 80);
    if (gy < hang || gy > 480 - rise) {
        col = Scaled(Mix(t.mid, t.deep, 60), 0.8 + 0.3 * n);
    }
    if (std::abs(gy - hang) < 1.5 || std::abs(gy - (480 - rise)) < 1.5) {
        col = Shade(t.mid, 180);
    }
    return col;
}

void PaintColumn(Canvas& c, const Theme& t, int frame)
{
    int gx = 0, gy = 0;
    if (!ColumnCell(frame, gx, gy)) {
        c.Fill(t.mid);
        return;
    }
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            c.Plot(x, y, Cave(t, gx + x, gy + y));
        }
    }
}

// A segment of a girder: two rails and a cross brace, transparent between.
void PaintLattice(Canvas& c, const Theme& t, int frame)
{
    const int w = c.Width(), h = c.Height();
    c.Fill(0);
    const uint32_t rail = Shade(t.light, 200), brace = Shade(t.mid, 230), bolt = Mix(t.light, t.accent, 128);
    for (int d = -1; d <= 1; ++d) {
        c.Line(8, d + 1, w - 9, h - 2 + d, brace);
        c.Line(w - 9, d + 1, 8, h - 2 + d, brace);
    }
    c.Rect(2, 0, 6, h, rail);
    c.Rect(w - 8, 0, 6, h, rail);
    c.Rect(3, 0, 1, h, Shade(rail, 330));
    c.Rect(w - 7, 0, 1, h, Shade(rail, 330));
    c.Rect(2, 0, w - 4, 2, rail);
    c.Rect(4, 4 + (frame * 5) % (h - 8), 2, 2, bolt);
    c.Rect(w - 6, 4 + (frame * 11) % (h - 8), 2, 2, bolt);
}

// ---- level 4 ------------------------------------------------------------

// A whole screen of the machine hall far behind: pillars every 160 px and
// girders (the same on both pictures, so that 0 | 1 | 0 join), lit windows
// on picture 0 and a large port with a planet on picture 1.
void PaintScreen(Canvas& c, const Theme& t, int picture)
{
    // (smooth ramps only: the banks' 4-bit channels would turn noise into blotches)
    const int w = c.Width(), h = c.Height();
    const uint32_t mid = Rgb(34, 34, 51);
    for (int y = 0; y < h; ++y) {
        const int v = 256 - std::abs(y - h / 2) * 256 / (h / 2);
        for (int x = 0; x < w; ++x) {
            const int k = v * 3 / 257; // three bands of one hue, brightest in the middle
            uint32_t col = Rgb(17 * (k + 1), 17 * (k + 1), 17 * (k + 2));
            const int px = x % 160;
            if (px >= 66 && px < 94) {
                col = px == 66 || px == 93 ? Rgb(51, 51, 68) : Rgb(17 * k, 17 * k, 17 * k + 17);
            }
            if ((y >= 96 && y < 110) || (y >= 370 && y < 384)) {
                col = Mix(Rgb(36, 40, 54), Rgb(70, 76, 92), (y % 14 == 1) ? 256 : 60);
            }
            c.Plot(x, y, col);
        }
    }
    if (picture == 0) {
        for (int x = 124; x < 520; x += 48) {
            c.Rect(x, 200, 20, 28, Shade(mid, 140));
            c.Rect(x + 2, 202, 16, 24, Mix(Rgb(30, 50, 80), t.accent, 60 + (x % 96)));
        }
    } else {
        c.Disc(320, 240, 120, Rgb(6, 8, 16), Rgb(90, 100, 120));
        c.Disc(320, 240, 112, Rgb(10, 12, 30), Rgb(60, 66, 80));
        c.Disc(350, 215, 54, Rgb(120, 70, 50), Rgb(200, 140, 90));
        c.Rect(296, 209, 108, 4, Rgb(160, 110, 80));
    }
    c.Text(226, 140, "BG4 " + std::to_string(picture), Shade(mid, 300), 2);
}

} // namespace

Theme ThemeColours(const std::string& theme)
{
    if (theme == "water") return {Rgb(6, 24, 60), Rgb(20, 80, 140), Rgb(90, 170, 220), Rgb(230, 250, 255)};
    if (theme == "cave") return {Rgb(30, 16, 8), Rgb(100, 60, 30), Rgb(170, 120, 70), Rgb(240, 200, 120)};
    if (theme == "machine") return {Rgb(20, 22, 28), Rgb(80, 88, 100), Rgb(150, 160, 175), Rgb(255, 200, 40)};
    return {Rgb(2, 2, 16), Rgb(30, 20, 80), Rgb(120, 100, 200), Rgb(255, 255, 255)};
}

void PaintBackgroundFrame(Canvas& c, const std::string& theme, const FrameRun& run, int i, int frameNumber)
{
    const Theme t = ThemeColours(theme);
    const std::string& label = run.label;
    if (label == "wall") {
        PaintWall(c, t, frameNumber);
    } else if (label == "rim") {
        PaintRim(c, frameNumber);
    } else if (label.rfind("band_y", 0) == 0) {
        PaintBand(c, t, frameNumber, std::atoi(label.c_str() + 6), false);
    } else if (label.rfind("far_y", 0) == 0) {
        PaintBand(c, t, frameNumber, std::atoi(label.c_str() + 5), true);
    } else if (label == "edge") {
        PaintEdge(c, t, frameNumber);
    } else if (label == "column") {
        PaintColumn(c, t, frameNumber);
    } else if (label == "lattice") {
        PaintLattice(c, t, frameNumber);
    } else if (label == "screen") {
        PaintScreen(c, t, i % 2);
    } else if (label == "fill") {
        c.Fill(Mix(t.deep, t.mid, 70));
    } else {
        // spare frames: a dark square
        c.Fill(Shade(t.deep, 200));
    }
}

} // namespace datakit
