/*
 * Turns one bank's inventory entry into a finished sprite bank: an image holding the painted
 * frames, plus the animation, frame, hit box and span tables that describe them. BuildBank drives
 * the work: LayOutBank chooses an image size and a place for the frames, PaintBank draws them
 * there, and the tables are then filled from the same places and from the painted pixels. Frames
 * are matched to their places by one running number counted over the runs in order, so packing,
 * painting and table building must walk the runs the same way. PaintFrame picks a painter by the
 * bank's art, the run's animation or its label, and derives colours from hashes of names, so the
 * same inventory gives the same pictures.
 */
#include "bank_art.h"

#include "background_art.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace datakit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives the smallest power of two of 128 px tiles that covers the pixels: 300 needs 4 tiles (512
// px), 256 needs 2, and 1 still takes a whole tile.
int TilesFor(int pixels)
{
    int t = 1;
    while (t * 128 < pixels) {
        t *= 2;
    }
    return t;
}

// Shelf packing at a given image width; returns the height used.
int Pack(const BankSpec& bank, int width, std::vector<FramePlace>* out)
{
    // The pen stands at x on the current shelf, whose top is y; shelf is the height of that shelf,
    // 0 while it is still empty.
    int x = 0, y = 0, shelf = 0;
    for (const FrameRun& run : bank.runs) {
        // Frames of another height start a shelf of their own.
        if (x > 0 && run.height != shelf) {
            // Closing a shelf moves y down by its height. Because a change of height always closes
            // it, a shelf holds frames of one height and wastes no rows.
            x = 0;
            y += shelf;
            shelf = 0;
        }
        for (int i = 0; i < run.count; ++i) {
            // No shelf can take a frame wider than the image, so the whole width is given up;
            // LayOutBank skips a width that returns -1.
            if (run.width > width) {
                return -1;
            }
            // At width 128, frames 50 wide go to x 0 and 50; the third would end at 150, so it
            // opens the next shelf.
            if (x + run.width > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            // LayOutBank first calls with null to measure a width, then once more with a vector to
            // record the places. Both passes run the same steps, so the recorded places fit the
            // measured height.
            if (out) {
                out->push_back({x, y, run.width, run.height});
            }
            x += run.width;
            shelf = std::max(shelf, run.height);
        }
    }
    // The last shelf was never closed, so its height is still missing from y.
    return y + shelf;
}

// Works on its own copy, changes ASCII letters only and turns underscores into spaces, so names
// from the inventory can serve as captions.
std::string Upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c == '_') c = ' ';
    }
    return s;
}

// The label in the bottom-left corner where it fits, shortened otherwise.
void Label(Canvas& c, const std::string& text, uint32_t colour)
{
    // On a frame this small the strip would cover most of the picture, so it goes without a label.
    if (c.Height() < 12 || c.Width() < 12) {
        return;
    }
    std::string t = Upper(text);
    // Counts 4 px per character within the frame less its margin: a frame 32 wide takes (32 - 2 +
    // 1) / 4 = 7 characters.
    const size_t fit = static_cast<size_t>((c.Width() - 2 + 1) / 4);
    if (t.size() > fit) {
        t.resize(fit);
    }
    // The dark strip has to come before the text, which stands one row inside it and stays
    // readable on any picture.
    c.Rect(0, c.Height() - 7, Canvas::TextWidth(t) + 2, 7, Rgb(0, 0, 0, 160));
    c.Text(1, c.Height() - 6, t, colour);
}

// Writes the number right-aligned in the top corner, away from the label at the bottom left;
// frames under 16 px either way stay without one.
void Number(Canvas& c, int n, uint32_t colour)
{
    if (c.Width() < 16 || c.Height() < 16) {
        return;
    }
    const std::string t = std::to_string(n);
    c.Text(c.Width() - Canvas::TextWidth(t) - 1, 1, t, colour);
}

// Spreads n lines evenly round the centre, the first at the given angle. The sine is subtracted
// because rows count downward, so growing angles turn counterclockwise on screen.
void Spokes(Canvas& c, int cx, int cy, int r, double angle, int n, uint32_t colour)
{
    for (int k = 0; k < n; ++k) {
        const double a = angle + k * 2 * kPi / n;
        c.Line(cx, cy, cx + static_cast<int>(std::lround(std::cos(a) * r)), cy - static_cast<int>(std::lround(std::sin(a) * r)), colour);
    }
}

// Places the corners on a circle, the first at the given angle. With inner below 1 the corner
// count doubles and the odd corners move in to r * inner, which makes a star: n = 5 and inner =
// 0.45 give ten corners, five of them at 0.45 r.
void RegularPolygon(Canvas& c, int cx, int cy, int r, int n, double angle, uint32_t fill, uint32_t outline, double inner = 1.0)
{
    std::vector<int> xy;
    const int points = inner < 1.0 ? n * 2 : n;
    for (int k = 0; k < points; ++k) {
        const double rr = (inner < 1.0 && (k & 1)) ? r * inner : r;
        const double a = angle + k * 2 * kPi / points;
        xy.push_back(cx + static_cast<int>(std::lround(std::cos(a) * rr)));
        xy.push_back(cy - static_cast<int>(std::lround(std::sin(a) * rr)));
    }
    c.Polygon(xy.data(), points, fill, outline);
}

// The ship's attitude comes from the frame index alone; the run's length plays no part in it.
void PaintShip(Canvas& c, int i, int n)
{
    const int w = c.Width(), h = c.Height();
    // Frame 15 flies level; toward 29 the nose rises, toward 0 it dips.
    const int tilt = (15 - i) * h / 50;
    // The exhaust flickers through lengths of 4, 7, 10 and 13 px.
    const int flame = 4 + (i % 4) * 3;
    c.Rect(2, h / 2 - 3, flame, 6, Rgb(255, 160 + (i % 3) * 30, 40));
    // The tail corners stay put while the two corners at a quarter of the width move by the full
    // tilt and the tip by half of it. In a frame 50 high, frame 0 has a tilt of 15 rows and frame
    // 15 has none.
    const int hull[] = {w - 2, h / 2 + tilt / 2, w / 4, 2 + tilt, 6, h / 2 - 4, 6, h / 2 + 4, w / 4, h - 3 + tilt};
    c.Polygon(hull, 5, Rgb(60, 120, 230), Rgb(220, 240, 255));
    c.Ellipse(w * 5 / 8, h / 2 + tilt / 3, w / 8, h / 8, Rgb(180, 240, 255), Rgb(20, 40, 90));
    c.Rect(w / 4, h / 2 - 1, w / 3, 2, Rgb(250, 250, 250));
    (void)n;
}

// Thirty frames make one turn of the four satellites, and each block of thirty has its own body
// colour: 0 to 29 orange, 30 to 59 green, from 60 on violet.
void PaintPod(Canvas& c, int i, bool soak)
{
    const int w = c.Width(), h = c.Height();
    const int level = i / 30;
    const uint32_t body = level == 0 ? Rgb(240, 140, 30) : level == 1 ? Rgb(60, 220, 120) : Rgb(220, 60, 220);
    if (soak) {
        // Never drawn (only the hit boxes of these frames are read): a
        // small green tile with the frame's number in its lit pixels.
        c.Fill(Rgb(40, 255, 160, 90));
        // The index plus one is written in binary from the top left pixel on, so frame 0 is marked
        // too: frame 4 stores 5 and lights pixels 0 and 2. The w * h test keeps tiny frames from
        // running past their last pixel.
        for (int b = 0; b < 7 && b < w * h; ++b) {
            if ((i + 1) & (1 << b)) {
                c.Plot(b % w, b / w, Rgb(200, 255, 230));
            }
        }
        return;
    }
    c.Disc(w / 2, h / 2, w / 3, body, Rgb(255, 255, 220));
    c.Disc(w / 2, h / 2, w / 8, Rgb(255, 255, 255), Shade(body, 128));
    for (int k = 0; k < 4; ++k) {
        // A frame adds 12 degrees and a satellite 90, so frame 30 stands where frame 0 did and the
        // turn loops without a jump.
        const double a = (i % 30) * 2 * kPi / 30 + k * kPi / 2;
        c.Disc(w / 2 + static_cast<int>(std::cos(a) * w * 0.42), h / 2 - static_cast<int>(std::sin(a) * h * 0.42), 3,
               Rgb(255, 255, 120), Rgb(120, 60, 0));
    }
}

// The bounce: a lime diamond with a streak behind it along its diagonal
// (frame bit 0: up-right or down-right; the next frames are the same for
// the higher weapon levels, a little larger).
void PaintBounce(Canvas& c, int i)
{
    const int w = c.Width(), h = c.Height();
    // Pairs of frames share a size, growing by 0, 1 and 2 px; the 3 px taken off first leave room
    // for that growth.
    const int r = std::min(w, h) / 2 - 3 + (i / 2) % 3;
    const bool up = (i & 1) != 0;
    // The streak runs to the lower left corner for the up-right shot and to the upper left one for
    // the other, so it trails behind the flight. Drawn first, it has its near end covered by the
    // diamond.
    c.Line(w / 2, h / 2, 1, up ? h - 2 : 1, Rgb(200, 255, 120, 160));
    const int d[] = {w / 2, h / 2 - r, w / 2 + r, h / 2, w / 2, h / 2 + r, w / 2 - r, h / 2};
    c.Polygon(d, 4, Rgb(190, 255, 60), Rgb(255, 255, 255));
}

// The X-ray: a violet dart; frames 0 and 1 point along the two diagonals
// of the bounce phase, frames 2..50 turn through a whole circle for the
// steering curve.
void PaintXray(Canvas& c, int i, bool lower)
{
    const int w = c.Width(), h = c.Height();
    double a;
    if (i < 2) {
        // The lower weapon has frame 0 at -45 and frame 1 at +45 degrees; the upper one has them
        // the other way round.
        a = (i == 0) == lower ? -kPi / 4 : kPi / 4;
    } else {
        // Steps of 7.5 degrees from 45 on: frame 2 points up-right, frame 14 at 135 degrees, and
        // frame 50 has come round to the angle of frame 2.
        a = (i - 2) * 2 * kPi / 48 + kPi / 4;
    }
    const int cx = w / 2, cy = h / 2;
    // Head and tail lie on opposite sides of the centre at the same distance, so the dart turns
    // about the middle of its frame.
    const int len = std::min(w, h) / 2 - 1;
    const int tx = cx + static_cast<int>(std::lround(std::cos(a) * len));
    const int ty = cy - static_cast<int>(std::lround(std::sin(a) * len));
    const int bx = cx - static_cast<int>(std::lround(std::cos(a) * len));
    const int by = cy + static_cast<int>(std::lround(std::sin(a) * len));
    c.Line(bx, by, cx, cy, Rgb(160, 80, 255, 150));
    c.Disc(tx, ty, 3, Rgb(230, 190, 255), Rgb(120, 40, 220));
    c.Line(cx, cy, tx, ty, Rgb(255, 255, 255));
}

// The trail weapons' sparkle: a white four-pointed star that turns (frames
// 0..9 the bounce's and the lower X-ray's, 10..19 the upper X-ray's, tinted).
void PaintSparkle(Canvas& c, int i)
{
    const int w = c.Width(), h = c.Height();
    const uint32_t tint = i < 10 ? Rgb(255, 255, 200) : Rgb(230, 200, 255);
    // A frame turns the star by 9 degrees; ten frames make a quarter turn, after which it looks as
    // it did at the start, so both groups of ten loop smoothly.
    RegularPolygon(c, w / 2, h / 2, std::min(w, h) / 2 - 1, 8, (i % 10) * kPi / 20, tint, Rgb(255, 255, 255), 0.35);
}

// The disc grows to just inside the frame while its alpha falls. In a 32 px frame with n = 10 the
// radius goes from 3 to 15 and the alpha from 255 to 75. n is a divisor and must be at least 1,
// which holds for a run that has a frame to paint.
void PaintExplosion(Canvas& c, int i, int n, uint32_t hue)
{
    const int w = c.Width(), h = c.Height();
    const int r = 2 + (std::min(w, h) / 2 - 3) * (i + 1) / n;
    const int fade = 255 - 200 * i / n;
    c.Disc(w / 2, h / 2, r, Rgb(255, 240 - 180 * i / n, 60, fade), Mix(hue, Rgb(255, 60, 0), 128));
    c.Disc(w / 2, h / 2, r / 2, Rgb(255, 255, 200, fade), Rgb(255, 200, 80, fade));
    Spokes(c, w / 2, h / 2, r, i * 0.4, 8, Rgb(255, 220, 120, fade));
}

// A blast as the game plays it: a white-hot flash that swells into a
// fireball, then breaks up into dark smoke that fades out. The hit flash is
// the short white-yellow spark of a shot striking.
void PaintBlast(Canvas& c, int i, int n, bool hit)
{
    const int w = c.Width(), h = c.Height();
    const int cx = w / 2, cy = h / 2;
    const int full = std::min(w, h) / 2 - 1;
    // Using n - 1 lets the last frame reach exactly 256; the lower bound of 1 keeps a single-frame
    // run from dividing by zero.
    const int t = 256 * i / std::max(n - 1, 1); // 0 .. 256 over the animation
    if (hit) {
        // The spark keeps growing to the last frame and never reaches the smoke stage below; it
        // has its own radius and fade, taken straight from i and n.
        const int r = 2 + (full - 2) * (i + 1) / n;
        const int a = 255 - 200 * i / n;
        c.Disc(cx, cy, r, Rgb(255, 255, 160, a), Rgb(255, 200, 60, a));
        Spokes(c, cx, cy, r, i * 0.7, 4, Rgb(255, 255, 255, a));
        return;
    }
    // The ball reaches full size at half time and sinks a little after t = 200. With full = 31 the
    // radius is 3 at the start, 34 at t = 128 and 31 at the end.
    const int r = 3 + full * std::min(t * 2, 256) / 256 - (t > 200 ? (t - 200) * full / 512 : 0);
    // Opaque for the first half, then falling evenly to an alpha of 25 at t = 256, so the last
    // frame still shows a trace.
    const int fade = t < 128 ? 255 : 255 - (t - 128) * 230 / 128;
    // The core cools to orange by about a third of the time, while the smoke takes until half time
    // to turn grey.
    const uint32_t hot = Mix(Rgb(255, 255, 220), Rgb(255, 120, 20), std::min(t * 3, 256));
    const uint32_t smoke = Mix(Rgb(255, 80, 0), Rgb(70, 60, 60), std::min(t * 2, 256));
    // The mixed colour is taken apart into its channels so that the fade can be put in as its
    // alpha.
    c.Disc(cx, cy, r, Rgb((smoke >> 16) & 255, (smoke >> 8) & 255, smoke & 255, fade),
           Rgb((smoke >> 16) & 255, (smoke >> 8) & 255, smoke & 255, fade));
    // The hot core starts at about four fifths of the ball's radius and shrinks to nothing by t =
    // 160, leaving the smoke alone for the rest.
    if (t < 160) {
        c.Disc(cx, cy, r * (160 - t) / 200 + 1, Rgb((hot >> 16) & 255, (hot >> 8) & 255, hot & 255, fade),
               Rgb(255, 255, 200, fade));
    }
    // smoke puffs drifting outward
    for (int k = 0; k < 6; ++k) {
        // Six puffs stand 60 degrees apart and turn slowly from frame to frame. Their distance is
        // three quarters of the ball's radius, so they move outward as it swells.
        const double a = k * kPi / 3 + i * 0.15;
        const int d = r * 3 / 4;
        const int px = cx + static_cast<int>(std::cos(a) * d), py = cy - static_cast<int>(std::sin(a) * d);
        c.Disc(px, py, std::max(2, r / 3), Rgb((smoke >> 16) & 255, (smoke >> 8) & 255, smoke & 255, fade * 3 / 4),
               Rgb((smoke >> 16) & 255, (smoke >> 8) & 255, smoke & 255, fade * 3 / 4));
    }
}

// The particle kinds as the splashes use them: frames 0..3 water drops of
// four sizes, 4..6 and 7..9 two splashes that spread and thin out; the rest
// a faint spray.
void PaintParticle(Canvas& c, int i)
{
    const int w = c.Width(), h = c.Height();
    if (i < 4) {
        const int r = 1 + i % 3;
        c.Disc(w / 2, h / 2, r, Rgb(200, 230, 255, 230), Rgb(120, 180, 255, 230));
        return;
    }
    if (i < 10) {
        // Frames 4 to 6 and 7 to 9 run through the same steps 0, 1, 2, with alphas of 230, 160 and
        // 90.
        const int step = (i - 4) % 3;
        const int a = 230 - 70 * step;
        const int r = 1 + step;
        for (int k = 0; k < 3; ++k) {
            // The middle drop rises one row higher than the two beside it, and the side drops move
            // apart by one more pixel a step. At step 2 they stand 3 px to either side and 2 rows
            // up, the middle one 3 rows up.
            const int dx = (k - 1) * (1 + step), dy = -(k == 1 ? 1 + step : step);
            c.Disc(w / 2 + dx, h / 2 + dy, r - (k != 1), Rgb(220, 240, 255, a), Rgb(150, 200, 255, a));
        }
        return;
    }
    c.Disc(w / 2, h / 2, 1, Rgb(200, 230, 255, 120), Rgb(200, 230, 255, 120));
}

// The hash comes from the run's label and animation, so a run keeps one colour and one shape
// through its frames while different runs tend to look different.
void PaintEnemy(Canvas& c, const FrameRun& run, int i, uint32_t hash)
{
    const int w = c.Width(), h = c.Height();
    const uint32_t fill = HueColour(hash, 190);
    const uint32_t outline = Shade(fill, 90);
    // One full circle is spread over the run, so the bob, the spokes and the eye return to their
    // start when the animation loops.
    const double phase = i * 2 * kPi / std::max(run.count, 1);
    const int r = std::max(2, std::min(w, h) / 2 - 2);
    const int bob = static_cast<int>(std::lround(std::sin(phase) * std::max(1, h / 16)));
    const int cx = w / 2, cy = h / 2 + bob;
    // Cases 1, 2 and the default divide the phase by their number of corners: over the run the
    // shape turns by just one corner, which looks like the starting pose again.
    switch (hash % 6) {
    case 0: c.Disc(cx, cy, r, fill, outline); break;
    case 1: RegularPolygon(c, cx, cy, r, 4, phase / 4, fill, outline); break;
    case 2: RegularPolygon(c, cx, cy, r, 6, phase / 6, fill, outline); break;
    case 3: RegularPolygon(c, cx, cy, r, 3, kPi + phase / 8, fill, outline); break;
    case 4: c.Ellipse(cx, cy, r, r * 2 / 3, fill, outline); break;
    default: RegularPolygon(c, cx, cy, r, 5, phase / 5, fill, outline, 0.55); break;
    }
    // An opaque middle (the core rectangle covers it) with a turning spoke
    // and an eye that looks around, so that animation frames differ.
    c.Rect(w / 4 + 1, h / 4 + 1 + bob, w / 2 - 2, h / 2 - 2, Mix(fill, Rgb(255, 255, 255), 60));
    Spokes(c, cx, cy, r * 3 / 4, phase, 3, Shade(fill, 60));
    // The eye circles the centre at a third of the radius and is drawn last, so neither the middle
    // nor the spokes can hide it.
    c.Disc(cx + static_cast<int>(std::cos(phase) * r / 3), cy - static_cast<int>(std::sin(phase) * r / 3), std::max(1, r / 5),
           Rgb(255, 255, 255), Rgb(0, 0, 0));
}

void PaintBullet(Canvas& c, int i, int n, uint32_t hash)
{
    const int w = c.Width(), h = c.Height();
    const uint32_t col = HueColour(hash, 255);
    // The radius alternates by 1 px while the brightness below cycles through three steps, so the
    // pulse repeats after six frames.
    const int r = std::max(1, std::min(w, h) / 2 - 1 - (i % 2));
    c.Disc(w / 2, h / 2, r, Mix(col, Rgb(255, 255, 255), 100 + 40 * (i % 3)), Shade(col, 200));
    c.Disc(w / 2, h / 2, std::max(1, r / 3), Rgb(255, 255, 255), Rgb(255, 255, 255));
    (void)n;
}

void PaintShot(Canvas& c, const std::string& kind, int i, uint32_t hash)
{
    const int w = c.Width(), h = c.Height();
    // The player's weapons each have their own colour and shape, so that
    // they are easy to tell apart on screen.
    if (kind == "schuss") {
        // The rim shrinks by 1 px on odd frames, while the white bar below grows from a quarter of
        // the width to seven sixteenths over four frames.
        c.Ellipse(w / 2, h / 2, w / 2 - 1 - (i & 1), std::max(1, h / 2 - 1 - (i & 1)), Rgb(255, 240, 80), Rgb(255, 255, 220));
        c.Rect(w / 4, h / 2 - 1, w / 4 + (i % 4) * w / 16, 2, Rgb(255, 255, 255));
        return;
    }
    if (kind == "hypershot") {
        // Swells 1 px a frame for six frames and then snaps back; the 6 px taken off first are the
        // room for it.
        const int r = std::max(2, h / 2 - 6) + i % 6;
        c.Disc(w / 2, h / 2, r, Rgb(255, 120, 40), Rgb(255, 220, 120));
        c.Disc(w / 2, h / 2, std::max(1, r / 2), Rgb(255, 255, 200), Rgb(255, 255, 255));
        return;
    }
    if (kind == "beam") {
        c.Rect(0, h / 2 - h / 4, w, h / 2, Rgb(80, 220, 255));
        // The highlight starts 8 px further right in each of four frames, which makes the beam
        // seem to run toward its head.
        c.Rect((i % 4) * 8, h / 2 - 1, w - (i % 4) * 8, 2, Rgb(240, 255, 255));
        // Centred half a height before the right edge, the round head ends at the edge of the
        // frame.
        c.Ellipse(w - h / 2, h / 2, h / 2, h / 2 - 1, Rgb(160, 240, 255), Rgb(255, 255, 255));
        return;
    }
    if (kind == "hyperbeam") {
        // Half the band's height, opening over eleven frames: with h = 40 it goes from 10 to 20
        // px, which fills the frame from top to bottom.
        const int band = std::max(2, h / 4 + (i % 11) * h / 40);
        c.Rect(0, h / 2 - band, w, 2 * band, Rgb(230, 80, 255, 220));
        c.Rect(0, h / 2 - band / 3, w, std::max(1, 2 * band / 3), Rgb(255, 220, 255));
        return;
    }
    if (kind == "rocket") {
        c.Ellipse(w / 2, h / 2, w / 2 - 6, std::max(1, h / 4), Rgb(200, 200, 210), Rgb(90, 90, 100));
        c.Rect(w - 10, h / 2 - 2, 6, 4, Rgb(230, 40, 40));
        c.Rect(0, h / 2 - 2, 6 + (i % 3) * 2, 4, Rgb(255, 170, 40));
        return;
    }
    if (kind == "bombs") {
        // Frame 1 has the bomb low with its tail at the top edge; other frames mirror that, tail
        // at the bottom.
        c.Disc(w / 2, h / 2 + (i == 1 ? 2 : -2), std::min(w, h) / 3, Rgb(60, 200, 60), Rgb(20, 80, 20));
        c.Rect(w / 2 - 1, i == 1 ? 0 : h - h / 4, 2, h / 4, Rgb(200, 255, 200));
        return;
    }
    // Shots without a shape of their own end here. Of the kinds PaintFrame sends, laserbeam
    // matches "beam" and turns pale blue; lasorlaser, dstrahl and b4laser take the colour of their
    // hash.
    const uint32_t col = kind.find("beam") != std::string::npos ? Rgb(120, 200, 255) :
                         kind.find("xray") != std::string::npos ? Rgb(200, 120, 255) : HueColour(hash, 255);
    c.Ellipse(w / 2, h / 2, w / 2 - 1, std::max(1, h / 2 - 1 - (i & 1)), Mix(col, Rgb(255, 255, 255), 120), col);
    c.Rect(w / 4, h / 2 - 1, w / 2, 2, Rgb(255, 255, 255));
}

void PaintStar(Canvas& c, int i, int n, bool background)
{
    const int w = c.Width(), h = c.Height();
    if (background) {
        // Layer i of the star field: nearer layers bigger and brighter.
        const int r = 1 + i * (std::min(w, h) / 2 - 1) / std::max(n, 1);
        // Brightness rises from 120 for layer 0 to 255 for the last; the lower bound on the
        // divisor covers a field of one layer.
        const int v = 120 + 135 * i / std::max(n - 1, 1);
        c.Disc(w / 2, h / 2, r, Rgb(v, v, 255), Rgb(v / 2, v / 2, v));
        return;
    }
    // The star turns by a fifth of a circle over the whole run, and a five-pointed star then looks
    // the same again. The start at 90 degrees puts a tip upright.
    RegularPolygon(c, w / 2, h / 2, std::min(w, h) / 2 - 1, 5, kPi / 2 + i * 2 * kPi / (5 * n), Rgb(255, 230, 60), Rgb(160, 90, 0), 0.45);
}

// Uses the largest whole scale at which a cell of 4 x 6 fits, and at least 1: a 16 x 16 frame gets
// min(4, 2) = 2 and starts the glyph at row (16 - 10) / 2 = 3. The dark copy one pixel off goes
// first, as a shadow.
void PaintGlyph(Canvas& c, char ch, uint32_t colour)
{
    const int scale = std::max(1, std::min(c.Width() / 4, c.Height() / 6));
    const std::string s(1, ch);
    const int x = (c.Width() - Canvas::TextWidth(s, scale)) / 2;
    const int y = (c.Height() - 5 * scale) / 2;
    c.Text(x + 1, y + 1, s, Rgb(0, 0, 0, 200), scale);
    c.Text(x, y, s, colour, scale);
}

// 0 to 25 are the letters, 26 to 35 the digits, and any higher number the dash, so a font holds 37
// characters before it repeats.
char GlyphChar(int k)
{
    return k < 26 ? static_cast<char>('A' + k) : k < 36 ? static_cast<char>('0' + k - 26) : '-';
}

void PaintPicture(Canvas& c, const BankSpec& bank, const FrameRun& run, int i, uint32_t hash)
{
    const int w = c.Width(), h = c.Height();
    // The frame index shifts the hue, so neighbouring pictures of a bank can be told apart at a
    // glance.
    const uint32_t base = HueColour(hash + i * 40, 150);
    c.VerticalGradient(Shade(base, 80), Shade(base, 200));
    c.Frame(0, 0, w, h, Rgb(255, 255, 255));
    if (w >= 40 && h >= 40) {
        c.Frame(3, 3, w - 6, h - 6, Shade(base, 320));
    }
    std::string text = Upper(run.label);
    if (run.count > 1) {
        text += " " + std::to_string(i);
    }
    // The largest whole scale that fits both ways, held between 1 and 8. The inner lower bound
    // keeps an empty caption from dividing by zero.
    int scale = std::max(1, std::min((w - 8) / std::max(Canvas::TextWidth(text), 1), (h - 4) / 7));
    scale = std::min(scale, 8);
    // If the caption is too wide even at scale 1, the bare frame number takes its place, since
    // that is what tells the frames of a run apart.
    if (Canvas::TextWidth(text, 1) > w - 2) {
        text = std::to_string(i);
        scale = std::max(1, std::min((w - 4) / std::max(Canvas::TextWidth(text), 1), (h - 4) / 7));
    }
    const int tx = (w - Canvas::TextWidth(text, scale)) / 2, ty = (h - 5 * scale) / 2;
    c.Text(tx + scale, ty + scale, text, Rgb(0, 0, 0), scale);
    c.Text(tx, ty, text, Rgb(255, 255, 255), scale);
    if (w >= 320 && h >= 240) {
        // Full screens: a planet and a ship silhouette, and the bank name.
        c.Disc(w * 3 / 4, h / 4, h / 6, HueColour(hash * 7, 200), Rgb(255, 255, 255));
        c.Text(8, h - 14, Upper(bank.name), Rgb(255, 255, 255), 2);
    }
}

void PaintMosaic(Canvas& c, int i, uint32_t hash)
{
    // Tiles of a 20-wide picture: a sunset sky with a sun, tile by tile.
    const int col = i % 20, row = i / 20;
    // The sky depends on the row alone and so joins across tiles; it reaches full orange at row 15
    // and stays there.
    const uint32_t top = Mix(Rgb(20, 20, 90), Rgb(250, 120, 40), std::min(256, row * 256 / 15));
    c.Fill(top);
    // The sun's centre, at pixel 320, 224 of the whole picture, in this tile's own coordinates:
    // tile 0 sees it at 320, 224 and tile 150 (column 10, row 7) at 0, 0. Each tile draws the
    // whole disc and leaves the cutting to the canvas. This holds for 32 px tiles.
    const int sx = 10 * 32 - col * 32, sy = 7 * 32 - row * 32;
    c.Disc(sx, sy, 70, Rgb(255, 220, 80), Rgb(255, 160, 40));
    c.Frame(0, 0, c.Width(), c.Height(), Shade(top, 150));
    Number(c, i, Rgb(255, 255, 255));
    (void)hash;
}

void PaintLayerTile(Canvas& c, const Theme& t, const std::string& theme, int i)
{
    const int w = c.Width(), h = c.Height();
    c.Fill(0);
    // A body of rock or metal with a transparent rim of varying depth.
    const int inset = 4 + (i * 7) % 12;
    if (theme == "machine") {
        c.Rect(2, 2, w - 4, h - 4, t.mid);
        c.Frame(2, 2, w - 4, h - 4, t.light);
        for (int y = 12; y < h - 8; y += 24) {
            c.Rect(6, y, w - 12, 3, t.deep);
        }
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the left or right side and bit 1 the top or bottom, which puts a
            // rivet in each corner.
            c.Disc(8 + (k & 1) * (w - 16), 8 + (k >> 1) * (h - 16), 3, t.light, t.deep);
        }
        c.Rect(w / 2 - 6, 4, 12, h - 8, (i & 1) ? t.accent : Shade(t.mid, 140));
    } else {
        const int pts = 10;
        std::vector<int> xy;
        for (int k = 0; k < pts; ++k) {
            const double a = k * 2 * kPi / pts;
            // The corner is pulled in by an amount worked out from the tile and corner numbers, so
            // the outline looks ragged but comes out the same in each build. inset is at least 4,
            // so the remainder is always defined.
            const int rr = (w / 2 - 2) - ((i * 31 + k * 17) % inset);
            xy.push_back(w / 2 + static_cast<int>(std::cos(a) * rr * 1.2));
            xy.push_back(h / 2 - static_cast<int>(std::sin(a) * rr * 1.2));
        }
        c.Polygon(xy.data(), pts, t.mid, t.light);
        // Fills the middle whatever the outline does, since the core rectangle BuildBank records
        // for such a tile lies one pixel inside this one.
        c.Rect(w / 4, h / 4, w / 2, h / 2, t.mid);
        for (int k = 0; k < 6; ++k) {
            // The speckles are scattered by remainders of w - 32 and h - 32, so tiles have to be
            // larger than 32 px both ways.
            c.Disc(16 + (k * 37 + i * 13) % (w - 32), 16 + (k * 53 + i * 29) % (h - 32), 3 + k % 4, Shade(t.mid, 180), t.deep);
        }
        if (theme == "water") {
            for (int k = 0; k < 3; ++k) {
                c.Disc(20 + k * 30, 20 + ((i + k) * 23) % 60, 3, 0, t.accent);
            }
        }
    }
    Number(c, i, t.accent);
}

// ---- Boss 1 ------------------------------------------------------------------------
//
// Boss 1's parts are far larger than the frames the pool budget leaves them:
// their animation records carry the parts' own sizes, the frames are small
// pictures at fixed places in the part (the "@x,y" offsets), and a frame's
// hit box lies under the picture.

struct Boss1PartSize {
    // Bank and animation must both match exactly, as the same animation name may stand in another
    // bank.
    const char* bank;
    const char* animation;
    // Size in pixels of the part as its animation record gives it, not of the packed frames.
    int width;
    int height;
};
constexpr Boss1PartSize kBoss1PartSizes[] = {
    {"boss1", "boss1", 494, 240}, // core and pincer halves: the core's right edge is the side pieces' right edge
    {"boss1", "rechts", 181, 240},
    // The ball's picture (and hit box) lies 4, 28 px into its record: the
    // record covers it, centred on it, so that the shot pass, which looks
    // only at objects whose rectangle a shot overlaps, sees its hit box.
    {"boss1_k", "kugel", 48, 96},
};

// BuildBank asks this for frames without a hit box in the inventory: in these banks the default
// box moves by the run's offset to lie under the picture.
bool IsBoss1Bank(const BankSpec& bank)
{
    return bank.name == "boss1" || bank.name == "boss1_b" || bank.name == "boss1_k" || bank.name == "boss1_ext";
}

// Starts from the frame's own size and replaces it where the table names this bank and animation.
// Only the animation record is affected; packing and painting keep using the run's size.
void Boss1AnimationSize(const BankSpec& bank, const FrameRun& run, int& w, int& h)
{
    w = run.width;
    h = run.height;
    for (const Boss1PartSize& s : kBoss1PartSizes) {
        if (bank.name == s.bank && run.animation == s.animation) {
            w = s.width;
            h = s.height;
        }
    }
}

// A pincer jaw closing over frames 0..29 (a wedge whose gap narrows), the
// pincer gone at 30: a few scraps.
void PaintBoss1Pincer(Canvas& c, int f, bool upper, uint32_t metal)
{
    const int w = c.Width(), h = c.Height();
    if (f >= 30) {
        for (int k = 0; k < 4; ++k) {
            c.Rect(4 + 9 * k, h - 8 - 5 * (k % 2), 6, 4, Rgb(90, 80, 70));
        }
        c.Text(2, 2, "X", Rgb(255, 120, 60));
        return;
    }
    // In a jaw 60 rows high the reach goes from 6 at frame 0 to 6 + 48 = 54 at frame 29.
    const int reach = 6 + (h - 12) * f / 29; // how far the jaw has closed
    const int y0 = upper ? 2 : h - 3;
    // The upper jaw grows down from the top and the lower one up from the bottom; the limits keep
    // the tip inside the frame.
    const int y1 = upper ? std::min(h - 3, 2 + reach) : std::max(2, h - 3 - reach);
    const int jaw[] = {2, y0, w - 3, y0, w / 2 + 4, y1, w / 2 - 4, y1};
    c.Polygon(jaw, 4, metal, Shade(metal, 60));
    c.Line(w / 2, y0, w / 2, y1, Rgb(255, 220, 120));
    Number(c, f, Rgb(255, 255, 160));
}

// Returns true once it has painted the frame, and PaintFrame then stops. Apart from the first
// test, which also checks the bank, the choice goes by label alone, so these labels get their Boss
// 1 look in whatever bank they stand.
bool PaintBoss1Frame(Canvas& c, const BankSpec& bank, const FrameRun& run, int i)
{
    const int w = c.Width(), h = c.Height();
    const std::string& l = run.label;
    const uint32_t metal = Rgb(120, 130, 150);
    if (bank.name == "boss1" && (l == "Boss1" || l == "Boss1_Lower")) {
        // The pincer halves' outlines (their hit boxes; the core draws nothing).
        c.Frame(0, 0, w, h, Rgb(255, 80, 80, 160));
        Number(c, i, Rgb(255, 160, 160));
        return true;
    }
    if (l == "pincer_ul" || l == "pincer_mid" || l == "pincer_lr") {
        // The middle run holds the 31-frame closing sequence one after another: index 31 starts it
        // afresh, and index 61 is frame 30 again, the scraps.
        const int f = l == "pincer_mid" ? i % 31 : i;
        PaintBoss1Pincer(c, f, l != "pincer_lr", l == "pincer_mid" ? Shade(metal, 80) : metal);
        return true;
    }
    if (l == "Boss1_Side") {
        // Frames 0 and 1 the intact upper and lower side, 2 and 3 scorched.
        const bool burnt = i >= 2;
        c.Rect(0, 0, w, h, burnt ? Rgb(70, 50, 40) : Shade(metal, 110));
        c.Frame(0, 0, w, h, Rgb(30, 30, 40));
        for (int y = 8; y < h; y += 16) {
            c.Line(4, y, w - 5, y, burnt ? Rgb(200, 90, 30) : Rgb(200, 210, 230));
        }
        c.Text(4, 4, i % 2 == 0 ? "UP" : "LO", Rgb(255, 255, 255));
        return true;
    }
    if (l == "Boss1_Upper_Slave" || l == "Boss1_Ext") {
        c.Rect(1, 1, w - 2, h - 2, Shade(metal, 70));
        // The dot turns orange at index 30 and from 61 on, where a sequence of 31 frames reaches
        // its last one, the frame in which the pincer is gone.
        c.Disc(w / 2, h / 2, 3, i >= 61 || i == 30 ? Rgb(200, 90, 30) : Rgb(220, 230, 255), Rgb(20, 20, 30));
        return true;
    }
    if (l == "Boss1_Kugel") {
        // The ball: red core, brighter as the pincers close (frame 30: bare).
        const int glow = std::min(i, 29) * 4;
        c.Disc(w / 2, h / 2, w / 2 - 1, Rgb(150 + glow, 40, 40), Rgb(255, 200, 200));
        c.Disc(w / 2 - w / 6, h / 2 - h / 6, std::max(2, w / 8), Rgb(255, 230, 230), Rgb(255, 230, 230));
        return true;
    }
    if (l == "Boss1_Homingshot_Big" || l == "Boss1_Homingshot_Small") {
        const bool head = l == "Boss1_Homingshot_Big";
        c.Disc(w / 2, h / 2, w / 2 - 1, head ? Rgb(255, 150, 40) : Rgb(255, 200, 90, 200), Rgb(255, 255, 200));
        if (head) {
            // The big shot has a white tip pointing left; the small ones are plain, slightly
            // transparent discs that follow the same outline.
            const int tip[] = {2, h / 2, w / 2, h / 2 - 6, w / 2, h / 2 + 6};
            c.Polygon(tip, 3, Rgb(255, 255, 255), Rgb(120, 60, 10));
        }
        return true;
    }
    return false;
}

// The Bully: an armoured body facing left with a tail gun on the right rear
// (where its back shot leaves); frame 7 flies level, lower frames turn the
// nose up (climbing), higher ones down, 4 degrees a frame.
void PaintBully(Canvas& c, int i)
{
    const int w = c.Width(), h = c.Height();
    // 4 degrees for each frame away from 7, so frame 0 is turned by 28 degrees and frame 7 not at
    // all.
    const double a = (7 - i) * 4.0 * kPi / 180;
    const double cx = w / 2.0, cy = h / 2.0;
    // A point of the level body, turned about the frame's centre.
    auto turned = [&](double x, double y, int* out) {
        // Rotates in floating point and rounds once at the end, so the corners keep their shape at
        // every angle. Writes an x, y pair, which is why callers step through their arrays by two.
        out[0] = static_cast<int>(std::lround(cx + (x - cx) * std::cos(a) + (y - cy) * std::sin(a)));
        out[1] = static_cast<int>(std::lround(cy - (x - cx) * std::sin(a) + (y - cy) * std::cos(a)));
    };
    const uint32_t armour = Rgb(170, 60, 40), dark = Rgb(70, 20, 15), plate = Rgb(220, 120, 60);
    const double body[][2] = {{2, h / 2.0}, {w / 4.0, h / 6.0}, {w * 0.75, 8}, {w - 10.0, h / 4.0},
                              {w - 10.0, h * 0.75}, {w * 0.75, h - 8.0}, {w / 4.0, h * 5.0 / 6}};
    int xy[14];
    for (int k = 0; k < 7; ++k) {
        turned(body[k][0], body[k][1], xy + 2 * k);
    }
    c.Polygon(xy, 7, armour, dark);
    const double plates[][2] = {{w / 4.0 + 2, h / 4.0}, {w * 0.75 - 4, h / 4.0}, {w * 0.75 - 4, h * 0.75},
                                {w / 4.0 + 2, h * 0.75}};
    int pxy[8];
    for (int k = 0; k < 4; ++k) {
        turned(plates[k][0], plates[k][1], pxy + 2 * k);
    }
    c.Polygon(pxy, 4, plate, dark);
    // Three grooves at three, four and five eighths of the height, turned with the plate they lie
    // on.
    for (int k = 1; k < 4; ++k) {
        int l[4];
        turned(w / 4.0 + 2, h / 4.0 + k * h / 8.0, l);
        turned(w * 0.75 - 4, h / 4.0 + k * h / 8.0, l + 2);
        c.Line(l[0], l[1], l[2], l[3], dark);
    }
    // The tail gun, where the back shot leaves (its centre 52 px down).
    const double gun = std::min(h - 6, 52);
    // The gun sits on row 52, or six rows above the bottom in frames under 58 rows. Its corners
    // are turned like the body's, so it stays attached at any angle.
    const double barrel[][2] = {{w - 14.0, gun - 5}, {w - 1.0, gun - 5}, {w - 1.0, gun + 5}, {w - 14.0, gun + 5}};
    int gxy[8];
    for (int k = 0; k < 4; ++k) {
        turned(barrel[k][0], barrel[k][1], gxy + 2 * k);
    }
    c.Polygon(gxy, 4, Rgb(90, 90, 100), Rgb(30, 30, 40));
    int muzzle[2];
    turned(w - 4.0, gun, muzzle);
    c.Disc(muzzle[0], muzzle[1], 3, Rgb(255, 230, 120), dark);
    // The eye on the nose.
    int eye[2];
    turned(w / 5.0, h / 2.0 - 2, eye);
    c.Disc(eye[0], eye[1], std::max(2, w / 12), Rgb(255, 255, 255), Rgb(0, 0, 0));
    // The pupil sits one pixel left of the eye's centre, looking the way the body faces.
    c.Disc(eye[0] - 1, eye[1], std::max(1, w / 28), Rgb(0, 0, 0), Rgb(0, 0, 0));
}

// A link of the Bully's back shot: a white ring with a bright middle, drawn
// white so that the pulse colours it.
void PaintBullyBackshot(Canvas& c)
{
    const int w = c.Width(), h = c.Height();
    const int r = std::max(2, std::min(w, h) / 2 - 1);
    c.Disc(w / 2, h / 2, r, Rgb(200, 200, 200, 200), Rgb(255, 255, 255));
    c.Disc(w / 2, h / 2, std::max(1, r / 2), Rgb(255, 255, 255), Rgb(255, 255, 255));
}

// The Stosskanister: a steel canister with cut corners (the shape its two
// crossed solid rectangles give), hazard bands and an arrow to the right,
// the way shots push it.
void PaintCanister(Canvas& c)
{
    const int w = c.Width(), h = c.Height();
    // The corners are cut by a fifth of the shorter side: a 50 px frame loses 10 px at each.
    const int k = std::min(w, h) / 5;
    const int body[] = {k, 2, w - k, 2, w - 2, k, w - 2, h - k, w - k, h - 2, k, h - 2, 2, h - k, 2, k};
    c.Polygon(body, 8, Rgb(150, 160, 170), Rgb(50, 55, 60));
    for (int x = 6; x < w - 6; x += 8) {
        c.Line(x, 7, x + 4, 11, Rgb(240, 200, 30));
        c.Line(x, h - 12, x + 4, h - 8, Rgb(240, 200, 30));
    }
    // Covers exactly the core rectangle BuildBank records for an ordinary frame, so that area is
    // opaque whatever the outline does.
    c.Rect(w / 4 + 1, h / 4 + 1, w / 2 - 2, h / 2 - 2, Rgb(190, 200, 210));
    const int arrow[] = {w / 4 + 2, h / 2 - 4, w / 2 + 2, h / 2 - 4, w / 2 + 2, h / 2 - 10, w * 3 / 4 - 1, h / 2,
                         w / 2 + 2, h / 2 + 10, w / 2 + 2, h / 2 + 4, w / 4 + 2, h / 2 + 4};
    c.Polygon(arrow, 7, Rgb(230, 60, 40), Rgb(90, 20, 10));
}

// Chooses the painter for one frame, and the first match wins: Boss 1 labels, then the bank's art,
// then animation names and a few labels, and at last the size. i counts within the run,
// frameNumber within the bank, and glyphBase within a font.
void PaintFrame(Canvas& c, const BankSpec& bank, const FrameRun& run, int i, int frameNumber, int glyphBase)
{
    if (PaintBoss1Frame(c, bank, run, i)) {
        return;
    }
    // Chaining the two hashes gives runs that share an animation name but not a label looks of
    // their own.
    const uint32_t hash = Hash(run.label, Hash(run.animation, 7));
    const std::string& a = run.animation;
    const Theme theme = ThemeColours(bank.theme);
    // The colour comes from the bank's name rather than the run's, so the pictures of a bank
    // belong together.
    if (bank.art == "picture") {
        PaintPicture(c, bank, run, i, Hash(bank.name));
        return;
    }
    if (bank.art == "mosaic") {
        PaintMosaic(c, i, hash);
        return;
    }
    if (bank.art == "glyphs") {
        // Runs of a glyph bank that are not labelled as a font become ordinary captioned pictures.
        if (run.label == "font") PaintGlyph(c, GlyphChar(glyphBase), Rgb(255, 240, 120));
        else PaintPicture(c, bank, run, i, Hash(bank.name));
        return;
    }
    if (bank.art == "layer") {
        PaintLayerTile(c, theme, bank.theme, i);
        return;
    }
    if (bank.art == "background") {
        if (a == "stars") PaintStar(c, i, run.count, true);
        else PaintBackgroundFrame(c, bank.theme, run, i, frameNumber);
        return;
    }
    if (a == "player") { PaintShip(c, i, run.count); return; }
    if (a == "pod") { PaintPod(c, i, false); return; }
    // Tested after the pod animation, so a soak run is recognised by its label only when its
    // animation is not "pod".
    if (run.label == "soak") { PaintPod(c, i, true); return; }
    if (a == "explo" || a == "explo_mid" || a == "hit") { PaintBlast(c, i, run.count, a == "hit"); return; }
    if (a == "aufladung") { PaintExplosion(c, i, run.count, hash); Label(c, a, Rgb(255, 255, 255)); return; }
    if (a == "star") { PaintStar(c, i, run.count, false); return; }
    if (a == "bounce") { PaintBounce(c, i); return; }
    if (a == "xray_up" || a == "xray_down") { PaintXray(c, i, a == "xray_down"); return; }
    if (a == "bouncefunk") { PaintSparkle(c, i); return; }
    if (a == "particles") { PaintParticle(c, i); return; }
    if (a == "beam_auflad") {
        // The charge particles: four sizes of a white-violet spark.
        const int r = std::max(1, c.Width() / 2 - (3 - i % 4));
        c.Disc(c.Width() / 2, c.Height() / 2, r, Rgb(230, 190, 255), Rgb(255, 255, 255));
        return;
    }
    if (a == "funken" || a == "funkel") {
        c.Disc(c.Width() / 2, c.Height() / 2, std::max(1, c.Width() / 2 - (i % 4)), HueColour(hash + i * 30, 255), Rgb(255, 255, 255));
        return;
    }
    // Names added here also need a look in PaintShot, or they get its plain ellipse.
    if (a == "schuss" || a == "hypershot" || a == "beam" || a == "hyperbeam" || a == "rocket" || a == "bombs" ||
        a == "laserbeam" || a == "lasorlaser" || a == "dstrahl" || a == "b4laser") {
        PaintShot(c, a, i, hash);
        return;
    }
    if (run.label == "hud") {
        // Frames 10..19 are the digits of the HUD's digit strings.
        c.Fill(Rgb(0, 0, 0, 0));
        // Counts frames of the bank, not of the run, so the digits depend on where the hud run
        // stands: frame 10 is '0' and frame 19 is '9'.
        if (frameNumber >= 10 && frameNumber < 20) {
            PaintGlyph(c, static_cast<char>('0' + frameNumber - 10), Rgb(255, 255, 255));
        } else {
            c.Disc(c.Width() / 2, c.Height() / 2, c.Width() / 2 - 2, Rgb(40, 80, 160, 200), Rgb(200, 220, 255));
            Number(c, frameNumber, Rgb(255, 255, 255));
        }
        return;
    }
    if (run.label == "gauge") {
        for (int x = 0; x < c.Width(); ++x) {
            // One column at a time, from green at the left toward red at the right.
            c.Rect(x, 0, 1, c.Height(), Mix(Rgb(40, 200, 60), Rgb(255, 60, 40), x * 256 / c.Width()));
        }
        c.Frame(0, 0, c.Width(), c.Height(), Rgb(255, 255, 255));
        return;
    }
    if (a == "protec_up" || a == "protec_down") {
        // The two orbs: blue above, teal below, each with a pointer to its side.
        const bool up = a == "protec_up";
        const int w = c.Width(), h = c.Height();
        c.Disc(w / 2, h / 2, w / 2 - 2, up ? Rgb(80, 160, 255) : Rgb(40, 200, 170), Rgb(230, 240, 255));
        // Two opposite spokes turning 45 degrees a frame look the same again after four frames.
        Spokes(c, w / 2, h / 2, w / 2 - 4, i * kPi / 4, 2, Rgb(255, 255, 255));
        const int tip[] = {w / 2, up ? 2 : h - 3, w / 2 - 5, h / 2, w / 2 + 5, h / 2};
        c.Polygon(tip, 3, Rgb(255, 255, 255), Rgb(20, 40, 80));
        return;
    }
    if (a == "powerupper") {
        c.Ellipse(c.Width() / 2, c.Height() / 2, c.Width() / 2 - 1, c.Height() / 3, HueColour(i * 45, 230), Rgb(255, 255, 255));
        PaintGlyph(c, 'P', Rgb(255, 255, 255));
        return;
    }
    if (a == "bully") { PaintBully(c, i); return; }
    if (a == "bully_bshot") { PaintBullyBackshot(c); return; }
    if (a == "stosskanist") { PaintCanister(c); return; }
    // Both sides have to be 24 px or less to count as a bullet. Anything larger that no test above
    // claimed becomes an enemy with its label and bank frame number, so unknown runs can be
    // identified on screen.
    const bool small = run.width <= 24 && run.height <= 24;
    if (small) {
        PaintBullet(c, i, run.count, hash);
        return;
    }
    PaintEnemy(c, run, i, hash);
    Label(c, run.label, Rgb(255, 255, 255));
    Number(c, frameNumber, Rgb(255, 255, 160));
}

// Half alpha is the limit. Core rows, spans and the palette's transparent entry all use this one
// test and so agree on what is solid.
bool Opaque(uint32_t argb)
{
    return (argb >> 24) >= 128;
}

// The longest run of rows of a frame that are opaque all across: the core
// rectangle of a background frame (all of a full picture, the solid part of
// a ragged edge, nothing of a frame that is mostly transparent).
void OpaqueRows(const Image& img, const FramePlace& p, int& top, int& rows)
{
    top = 0;
    rows = 0;
    int start = 0;
    // Goes one row past the frame, and that row counts as not full without reading a pixel. It
    // closes a run that reaches the bottom edge, so such a run needs no code of its own.
    for (int y = 0; y <= p.h; ++y) {
        bool full = y < p.h;
        for (int x = 0; full && x < p.w; ++x) {
            full = Opaque(img.At(p.x + x, p.y + y));
        }
        if (!full) {
            // Of two runs of equal length the upper one stays. If rows 0 to 21 are solid, the gap
            // at row 22 records top 0 and 22 rows; with no solid row both results remain 0.
            if (y - start > rows) {
                top = start;
                rows = y - start;
            }
            start = y + 1;
        }
    }
}

} // namespace

// Gives the size for the animation record: the frame's own, except for the Boss 1 parts listed in
// the table above.
void AnimationSize(const BankSpec& bank, const FrameRun& run, int& width, int& height)
{
    Boss1AnimationSize(bank, run, width, height);
}

// Entry 0 is transparent, then comes a colour cube and then a grey ramp: 1 + 216 + 39 = 256
// entries, or 1 + 64 + 63 = 128 for the small one. BuildBank works out its indices from the same
// numbers, so the order and the counts must change in both places together.
std::vector<uint32_t> PicturePalette(bool small)
{
    const int levels = small ? 4 : 6;
    const int cube = levels * levels * levels;
    const int greys = (small ? 128 : 256) - 1 - cube;
    std::vector<uint32_t> pal;
    pal.push_back(0);
    for (int r = 0; r < levels; ++r)
        for (int g = 0; g < levels; ++g)
            for (int b = 0; b < levels; ++b)
                pal.push_back(Rgb(r * 255 / (levels - 1), g * 255 / (levels - 1), b * 255 / (levels - 1)));
    for (int k = 0; k < greys; ++k) {
        const int v = k * 255 / (greys - 1);
        pal.push_back(Rgb(v, v, v));
    }
    return pal;
}

// Tries image widths from 128 to 4096 px in powers of two and keeps the smallest area. Throws
// InventoryError naming the bank when no width works.
BankLayout LayOutBank(const BankSpec& bank)
{
    BankLayout best;
    int64_t bestArea = -1;
    for (int tw = 1; tw <= 32; tw *= 2) {
        const int h = Pack(bank, tw * 128, nullptr);
        if (h < 0) {
            continue;
        }
        // The lower bound gives a bank without frames a single tile of height.
        const int th = TilesFor(std::max(h, 1));
        if (th > 32) {
            continue;
        }
        const int64_t area = int64_t(tw) * th;
        // For equal areas the squarer image wins: 2 x 2 tiles replace an earlier 1 x 4. If that is
        // equal as well, the narrower one found first stays.
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(tw - th) < std::abs(best.width / 128 - best.height / 128))) {
            bestArea = area;
            best.width = tw * 128;
            best.height = th * 128;
        }
    }
    if (bestArea < 0) {
        throw InventoryError("inventory entry \"" + bank.name + "\" (bank " + std::to_string(bank.id) +
                             "): the frames do not fit a 4096 x 4096 image");
    }
    // Packs once more at the chosen width, this time keeping the places, in the order of the runs
    // and their frames.
    Pack(bank, best.width, &best.frames);
    return best;
}

// Needs the layout LayOutBank made for this same bank, since places are looked up by running frame
// number. What no painter touches stays transparent.
Image PaintBank(const BankSpec& bank, const BankLayout& layout)
{
    Image img(layout.width, layout.height, 0);
    size_t f = 0;
    int glyph = 0;
    for (const FrameRun& run : bank.runs) {
        // Each glyph run is a font of its own: A..Z, 0..9, then '-'.
        glyph = 0;
        for (int i = 0; i < run.count; ++i, ++f) {
            const FramePlace& p = layout.frames[f];
            Canvas c(img, p.x, p.y, p.w, p.h);
            // The remainder starts the alphabet again after the dash when a run has more than 37
            // frames.
            PaintFrame(c, bank, run, i, static_cast<int>(f), glyph % 37);
            ++glyph;
        }
    }
    return img;
}

// Lays out and paints the bank first, because the core rectangles and spans are measured from the
// finished pixels. Then it writes the tables in frame order and last converts the image to the
// bank's pixel format.
zarn_writers::SpbBank BuildBank(const BankSpec& bank)
{
    using namespace zarn_writers;
    const BankLayout layout = LayOutBank(bank);
    const Image img = PaintBank(bank, layout);
    SpbBank out;
    out.streamed = bank.streamed;
    const bool opaqueArt = bank.art == "picture" || bank.art == "mosaic";
    const bool spans = bank.spans;
    // Creating the list here is what switches on the entry per frame further down.
    if (bank.pieces) {
        out.pieces.emplace();
    }
    size_t f = 0;
    for (const FrameRun& run : bank.runs) {
        // A run without an animation name still adds its frames, but nothing refers to them by
        // name.
        if (!run.animation.empty()) {
            SpbAnimation a;
            a.name = run.animation;
            // Stored in one byte, so a named run has to begin at frame 255 or earlier.
            a.firstFrame = static_cast<uint8_t>(f);
            int aw = 0, ah = 0;
            AnimationSize(bank, run, aw, ah);
            a.width = static_cast<uint16_t>(aw);
            a.height = static_cast<uint16_t>(ah);
            // A box width other than 0 means the inventory gives the whole box. Otherwise an
            // eighth is cut off each side: a run 64 wide gets x 8 and width 48.
            a.boxX = static_cast<uint16_t>(run.boxW ? run.boxX : run.width / 8);
            a.boxY = static_cast<uint16_t>(run.boxW ? run.boxY : run.height / 8);
            a.boxWidth = static_cast<uint16_t>(run.boxW ? run.boxW : std::max(1, run.width - 2 * (run.width / 8)));
            a.boxHeight = static_cast<uint16_t>(run.boxW ? run.boxH : std::max(1, run.height - 2 * (run.height / 8)));
            out.animations.push_back(a);
        }
        for (int i = 0; i < run.count; ++i, ++f) {
            const FramePlace& p = layout.frames[f];
            SpbFrame fr;
            fr.tx = static_cast<uint16_t>(p.x);
            fr.ty = static_cast<uint16_t>(p.y);
            fr.w = static_cast<int16_t>(p.w);
            fr.h = static_cast<int16_t>(p.h);
            fr.ox = static_cast<int16_t>(run.ox);
            fr.oy = static_cast<int16_t>(run.oy);
            // Each frame adds exactly one hit box, so this index equals the frame's own number.
            fr.firstHitBox = static_cast<uint16_t>(out.hitBoxes.size());
            fr.hitBoxCount = 1;
            if (run.boxW) {
                out.hitBoxes.push_back({static_cast<uint16_t>(run.boxX), static_cast<uint16_t>(run.boxY),
                                        static_cast<uint16_t>(run.boxW), static_cast<uint16_t>(run.boxH)});
            } else {
                const int bx = IsBoss1Bank(bank) ? run.ox : 0; // under the picture
                const int by = IsBoss1Bank(bank) ? run.oy : 0;
                out.hitBoxes.push_back({static_cast<uint16_t>(bx + p.w / 8), static_cast<uint16_t>(by + p.h / 8),
                                        static_cast<uint16_t>(std::max(1, p.w - 2 * (p.w / 8))),
                                        static_cast<uint16_t>(std::max(1, p.h - 2 * (p.h / 8)))});
            }
            if (bank.art == "background") {
                int top = 0, rows = 0;
                OpaqueRows(img, p, top, rows);
                fr.cx = 0;
                fr.cy = static_cast<int16_t>(top);
                // A background frame without a solid row gets an empty core rectangle rather than
                // one as wide as the frame.
                fr.cw = static_cast<int16_t>(rows > 0 ? p.w : 0);
                fr.ch = static_cast<int16_t>(rows);
            } else if (opaqueArt) {
                fr.cx = 0; fr.cy = 0; fr.cw = fr.w; fr.ch = fr.h;
            } else {
                // The middle half, drawn in by one pixel: a side of 64 gives offset 17 and length
                // 30. Very small frames end up at 0, not below.
                fr.cx = static_cast<int16_t>(p.w / 4 + 1);
                fr.cy = static_cast<int16_t>(p.h / 4 + 1);
                fr.cw = static_cast<int16_t>(std::max(0, p.w / 2 - 2));
                fr.ch = static_cast<int16_t>(std::max(0, p.h / 2 - 2));
            }
            if (out.pieces) {
                SpbPieces pc;
                pc.count = 1;
                pc.rect[0] = {static_cast<int16_t>(p.w / 4), static_cast<int16_t>(p.h / 4), static_cast<int16_t>(p.w / 2),
                              static_cast<int16_t>(p.h / 2)};
                out.pieces->push_back(pc);
            }
            // Row and column spans of the opaque pixels, while the bank's
            // span budget lasts (the splashes of level 2 read them).
            if (spans && out.spanWords.size() + 2u * (p.w + p.h) <= 16384u) {
                // The spans take two words a row and two a column, 192 for a 64 x 32 frame. The
                // budget of 16384 words also keeps these offsets within 16 bits.
                fr.rowSpans = static_cast<uint16_t>(out.spanWords.size());
                for (int y = 0; y < p.h; ++y) {
                    int first = -1, last = -1;
                    for (int x = 0; x < p.w; ++x) {
                        if (Opaque(img.At(p.x + x, p.y + y))) {
                            if (first < 0) first = x;
                            last = x;
                        }
                    }
                    // Stores the first solid column and the length up to the last, gaps included:
                    // pixels 5, 6 and 9 give 5 and 5. A row without solid pixels is written as 0,
                    // 0 so that the rows keep their fixed spacing.
                    out.spanWords.push_back(static_cast<uint16_t>(first < 0 ? 0 : first));
                    out.spanWords.push_back(static_cast<uint16_t>(first < 0 ? 0 : last - first + 1));
                }
                // The column spans follow directly after the rows, as pairs of first row and
                // length.
                fr.columnSpans = static_cast<uint16_t>(out.spanWords.size());
                for (int x = 0; x < p.w; ++x) {
                    int first = -1, last = -1;
                    for (int y = 0; y < p.h; ++y) {
                        if (Opaque(img.At(p.x + x, p.y + y))) {
                            if (first < 0) first = y;
                            last = y;
                        }
                    }
                    out.spanWords.push_back(static_cast<uint16_t>(first < 0 ? 0 : first));
                    out.spanWords.push_back(static_cast<uint16_t>(first < 0 ? 0 : last - first + 1));
                }
            }
            out.frames.push_back(fr);
        }
    }
    SpbImage& im = out.image;
    im.format = static_cast<uint8_t>(bank.format);
    im.width = static_cast<uint16_t>(layout.width);
    im.height = static_cast<uint16_t>(layout.height);
    im.fill = 0;
    im.pixels.resize(img.pixels.size());
    if (bank.format == 1) {
        const bool small = bank.id == 29;
        // These counts repeat those in PicturePalette and locate the cube and the ramp in it.
        const int levels = small ? 4 : 6;
        const int cube = levels * levels * levels;
        const int greys = (small ? 128 : 256) - 1 - cube;
        im.palette = PicturePalette(small);
        for (size_t k = 0; k < img.pixels.size(); ++k) {
            const uint32_t p = img.pixels[k];
            if (!Opaque(p)) {
                im.pixels[k] = 0;
                continue;
            }
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
            // Nearly colourless pixels use the finer grey ramp, which starts right after the cube.
            // In the large palette a grey of 128 gives ramp step 19 and index 1 + 216 + 19 = 236.
            if (mx - mn < 20) {
                im.pixels[k] = static_cast<uint16_t>(1 + cube + ((r + g + b) / 3 * (greys - 1) + 127) / 255);
            } else {
                // Rounds a channel to the nearest cube level: with six levels, 200 becomes 4.
                auto q = [&](int v) { return (v * (levels - 1) + 127) / 255; };
                // Red counts most and blue least, in the order the palette's loops fill the cube:
                // pure red gives 1 + (5 * 6 + 0) * 6 + 0 = 181.
                im.pixels[k] = static_cast<uint16_t>(1 + (q(r) * levels + q(g)) * levels + q(b));
            }
        }
    } else {
        for (size_t k = 0; k < img.pixels.size(); ++k) {
            // Format 3 keeps one bit of alpha; every format other than 1 and 3 is packed with four
            // bits a channel.
            im.pixels[k] = bank.format == 3 ? SpbPackA1R5G5B5(img.pixels[k]) : SpbPackA4R4G4B4(img.pixels[k]);
        }
    }
    return out;
}

} // namespace datakit
