/*
 * Draws frames of the current bank as textured quads and computes the colours for them. A caller
 * first puts a bank in use, which sets CurrentBank and the render state, and then calls the frame
 * functions, which look up the frame there. These turn frame offsets and sizes into a source
 * rectangle and four corners and mostly end in DrawBankQuad or DrawBankQuad4, where the two
 * colours are mixed into one. The gradient and fog variants compute a colour for each corner with
 * the interpolation helpers near the end.
 */
#include "draw/sprite_draw.h"

#include <algorithm>
#include <cstdlib>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "fatal.h"
#include "hud/fog_tint.h"
#include "levelrun/level_state.h"

int32_t WaterReflectLine = 0;

namespace {

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

QVD_Texture* BankTexture()
{
    // Covers both no bank in use and a bank without a texture, so callers need only one null test.
    return (CurrentBank && CurrentBank->texture) ? CurrentBank->texture->texture : nullptr;
}

void ApplyState(SpriteBank* bank, bool blend)
{
    CurrentBank = bank;
    QVD_RenderState state{};
    state.alphaBlend = blend ? 1 : 0;
    state.alphaRef = 0;
    state.depthFunc = QVD_CMP_GREATER;
    state.filter = QVD_FILTER_POINT;
    QVD_SetRenderState(state);
}

void CheckedBank(SpriteBank* bank)
{
    // Putting the same bank in use twice is accepted; a different one is refused until CurrentBank
    // has been set back to null.
    if (!bank || (CurrentBank && CurrentBank != bank) || !bank->textureReady) {
        throw Exception();
    }
}

// Needs a current bank, since it is read without a test. The fatal detail holds the bank id in the
// high half and the frame in the low half: bank 3, frame 20 gives 0x00030014.
void CheckFrame(int frame)
{
    if (frame < 0 || frame >= CurrentBank->frameCount) {
        Fatal(12, int((uint32_t(uint16_t(CurrentBank->bankId)) << 16) | uint32_t(frame)));
    }
}

// The signs of w and h are kept: a frame may have negative sizes, which go to the library as they
// are, while the destination is built from absolute values.
QVD_ShortRect Src(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return QVD_ShortRect{int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
}

// Axis-aligned quad from (x, y) of size w x h.
void Rect(QVD_ShortRect source, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t a, uint32_t b)
{
    // Corner order is top left, top right, bottom left, bottom right; the turned and flipped quads
    // move the corners but keep this order, so the texture follows.
    const int32_t c[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    DrawBankQuad(source, c, a, b);
}

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 255; }

} // namespace

void UseBankOpaque(SpriteBank* bank) { ApplyState(bank, false); }

void UseBankOpaqueChecked(SpriteBank* bank)
{
    CheckedBank(bank);
    ApplyState(bank, false);
}

void UseBankBlended(SpriteBank* bank)
{
    CheckedBank(bank);
    ApplyState(bank, true);
}

uint32_t MixColour(uint32_t a, uint32_t b)
{
    uint32_t out = a & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        // With A at 255, B at 0 gives 127 and B at 255 gives (255 + 127) >> 1 = 191, so full white
        // A alone comes out at about half range.
        const uint32_t sum = std::min<uint32_t>(Channel(a, shift) + (Channel(b, shift) >> 1), 511);
        out |= (sum >> 1) << shift;
    }
    return out;
}

void DrawBankQuad(QVD_ShortRect source, const int32_t c[8], uint32_t colourA, uint32_t colourB)
{
    QVD_Texture* t = BankTexture();
    if (!t) {
        return;
    }
    QVD_DrawQuad(source, t, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], MixColour(colourA, colourB));
}

void DrawBankQuad4(const uint32_t a[4], QVD_ShortRect source, const QVGR::Rect& d, const uint32_t b[4])
{
    QVD_Texture* t = BankTexture();
    if (!t) {
        return;
    }
    // The height of d may be negative: the lower corners then lie above the upper ones and the
    // picture is upside down, which DrawFrameFogged uses.
    QVD_DrawQuad4(source, t, d.x, d.y, d.x + d.w, d.y, d.x, d.y + d.h, d.x + d.w, d.y + d.h, MixColour(a[0], b[0]),
                  MixColour(a[1], b[1]), MixColour(a[2], b[2]), MixColour(a[3], b[3]));
}

void BlitFrame(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    QVD_Texture* t = BankTexture();
    // A bad frame number is skipped here, while DrawFrameCore and DrawFramePieces stop with a
    // fatal error. The limit is the fixed 360, not the bank's frameCount.
    if (!t || frame < 0 || frame >= 360) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    t->BlitPartNC(QVGR::Rect{f.tx, f.ty, f.w, f.h}, QVGR::Rect{x + f.ox, y + f.oy, Abs(f.w), Abs(f.h)},
                  MixColour(colourA, colourB));
}

void DrawFrameCore(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    CheckFrame(frame);
    const BankFrame& f = CurrentBank->frames[frame];
    // The core is a rectangle inside the frame, so its offset is added on both the texture and the
    // screen side. With x 100, ox 3, cx 4 and cw 20 it covers columns 107 to 126, just where the
    // whole frame would show them.
    Rect(Src(f.tx + f.cx, f.ty + f.cy, f.cw, f.ch), x + f.ox + Abs(f.cx), y + f.oy + Abs(f.cy), Abs(f.cw), Abs(f.ch),
         colourA, colourB);
}

void DrawFramePieces(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    CheckFrame(frame);
    const FramePieces& p = CurrentBank->pieces[frame];
    // A count above 4 is fatal here, whereas DrawLayerFramePieces accepts it and draws nothing.
    if (p.count > 4) {
        Fatal(13, p.count);
    }
    const BankFrame& f = CurrentBank->frames[frame];
    for (int i = 0; i < p.count; ++i) {
        const PieceRect& r = p.rect[i];
        Rect(Src(f.tx + r.x, f.ty + r.y, r.w, r.h), x + f.ox + Abs(r.x), y + f.oy + Abs(r.y), Abs(r.w), Abs(r.h),
             colourA, colourB);
    }
}

void DrawLayerFrame(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (!CurrentBank || frame < 0 || frame >= 360) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    // Layer frames start exactly at (x, y): unlike the object frames, ox and oy are not added.
    Rect(Src(f.tx, f.ty, f.w, f.h), x, y, Abs(f.w), Abs(f.h), colourA, colourB);
}

void DrawLayerFramePieces(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (!CurrentBank || frame < 0 || frame >= 360) {
        return;
    }
    const FramePieces& p = CurrentBank->pieces[frame];
    if (p.count > 4) {
        return; // no piece records (count 5): nothing to draw
    }
    const BankFrame& f = CurrentBank->frames[frame];
    for (int i = 0; i < p.count; ++i) {
        const PieceRect& r = p.rect[i];
        Rect(Src(f.tx + r.x, f.ty + r.y, r.w, r.h), x + Abs(r.x), y + Abs(r.y), Abs(r.w), Abs(r.h), colourA, colourB);
    }
}

void DrawFrameScaled(int frame, int32_t x, int32_t y, int32_t s, uint32_t colourA, uint32_t colourB)
{
    if (!CurrentBank || frame < 0 || frame >= 360) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    // 64-bit so that size times scale cannot overflow before the division.
    const int64_t aw = Abs(f.w), ah = Abs(f.h);
    const int32_t W = int32_t(aw * s / 256), H = int32_t(ah * s / 256);
    // Scaling is about the frame's centre, with 256 as full size. For x + ox = 100, width 64 and s
    // 128, the width becomes 32 and the left edge 100 + 32 - 16 = 116, so the centre stays at 132.
    const int32_t left = int32_t(x + f.ox + aw / 2 - aw * s / 512);
    const int32_t top = int32_t(y + f.oy + ah / 2 - ah * s / 512);
    Rect(Src(f.tx, f.ty, f.w, f.h), left, top, W, H, colourA, colourB);
}

namespace {

// Mirrored top to bottom about y: the texture's top row at y - oy.
void FlippedQuad(QVD_ShortRect src, int32_t left, int32_t topRow, int32_t w, int32_t h, uint32_t a, uint32_t b)
{
    const int32_t c[8] = {left, topRow, left + w, topRow, left, topRow - h, left + w, topRow - h};
    DrawBankQuad(src, c, a, b);
}

// Draws the frame turned by a quarter about a cell of size k: a point (u, v) of the upright frame
// lands on (k - v, u) clockwise and on (v, k - u) the other way. With k 102, ox 10, oy 20, w 30
// and h 40, the clockwise quad spans x + 42 to x + 82 and y + 10 to y + 40.
void TurnedQuad(QVD_ShortRect src, int32_t x, int32_t y, int32_t k, bool cw, int32_t ox, int32_t oy, int32_t w,
                int32_t h, uint32_t a, uint32_t b)
{
    if (cw) {
        const int32_t c[8] = {x + k - oy, y + ox, x + k - oy, y + ox + w, x + k - oy - h, y + ox, x + k - oy - h,
                              y + ox + w};
        DrawBankQuad(src, c, a, b);
    } else {
        const int32_t c[8] = {x + oy, y + k - ox, x + oy, y + k - ox - w, x + oy + h, y + k - ox, x + oy + h,
                              y + k - ox - w};
        DrawBankQuad(src, c, a, b);
    }
}

bool HaveFrame(int frame) { return CurrentBank && frame >= 0 && frame < 360; }

} // namespace

void DrawFrameFlipped(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    FlippedQuad(Src(f.tx, f.ty, f.w, f.h), x + f.ox, y - f.oy, Abs(f.w), Abs(f.h), colourA, colourB);
}

void DrawFrameFlippedCore(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    // The core offset is subtracted along with oy because rows run upward here; this puts the core
    // exactly over its part of DrawFrameFlipped's picture.
    FlippedQuad(Src(f.tx + f.cx, f.ty + f.cy, f.cw, f.ch), x + f.ox + Abs(f.cx), y - f.oy - Abs(f.cy), Abs(f.cw),
                Abs(f.ch), colourA, colourB);
}

void DrawFrameTurned(int frame, int32_t x, int32_t y, int32_t k, bool clockwise, uint32_t colourA, uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    TurnedQuad(Src(f.tx, f.ty, f.w, f.h), x, y, k, clockwise, f.ox, f.oy, Abs(f.w), Abs(f.h), colourA, colourB);
}

void DrawFrameTurnedCore(int frame, int32_t x, int32_t y, int32_t k, bool clockwise, uint32_t colourA,
                         uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    // The core offset joins ox and oy before the turn, so with the same k the core falls on its
    // place in the whole turned frame.
    TurnedQuad(Src(f.tx + f.cx, f.ty + f.cy, f.cw, f.ch), x, y, k, clockwise, f.ox + Abs(f.cx), f.oy + Abs(f.cy),
               Abs(f.cw), Abs(f.ch), colourA, colourB);
}

void DrawFrameTurnedScaled(int frame, int32_t x, int32_t y, int32_t s, bool clockwise, uint32_t colourA,
                           uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    constexpr int32_t k = 102;
    int32_t c[8];
    int32_t px, py;
    if (clockwise) {
        const int32_t q[8] = {x + k - f.oy, y + f.ox, x + k - f.oy, y + f.ox + f.w, x + k - f.oy - f.h, y + f.ox,
                              x + k - f.oy - f.h, y + f.ox + f.w};
        std::copy(q, q + 8, c);
        // The pivot is the centre of the turned frame without ox and oy, so the offsets shrink or
        // grow with the picture.
        px = x + k - f.h / 2;
        py = y + f.w / 2;
    } else {
        const int32_t q[8] = {x + f.oy, y + k - f.ox, x + f.oy, y + k - f.ox - f.w, x + f.oy + f.h, y + k - f.ox,
                              x + f.oy + f.h, y + k - f.ox - f.w};
        std::copy(q, q + 8, c);
        px = x + f.h / 2;
        py = y + k - f.w / 2;
    }
    for (int i = 0; i < 8; i += 2) {
        // Each corner moves along its line to the pivot, and s 256 leaves it in place. With px 82
        // and s 128, corners at 102 and 62 go to 92 and 72.
        c[i] = int32_t(px + int64_t(c[i] - px) * s / 256);
        c[i + 1] = int32_t(py + int64_t(c[i + 1] - py) * s / 256);
    }
    DrawBankQuad(Src(f.tx, f.ty, f.w, f.h), c, colourA, colourB);
}

void DrawFrameReflected(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    const int32_t L = WaterReflectLine;
    // The frame's upper edge y + oy mirrored about the line. The names follow the frame, not the
    // screen: top is the larger y, and bottom lies above it.
    const int32_t top = 2 * L - f.oy - y;
    int32_t bottom = top - Abs(f.h);
    if (top < L) {
        return;
    }
    int32_t sy = f.ty, sh = f.h;
    // Only what falls at or below the line is shown. With L 400, upper edge 350 and height 80, top
    // is 450 and bottom 370, so 30 rows are cut and 50 remain.
    if (bottom < L) {
        const int32_t cut = L - bottom;
        bottom = L;
        if (sh < 0) {
            // With a negative height the start moves as well: sy 10, sh -20 and a cut of 5 become
            // 15 and -15.
            sy += cut;
            sh += cut;
        } else {
            sh -= cut;
        }
    }
    // The reflection is drawn at half the alpha of colourA; the colour channels are kept.
    const uint32_t a = (((colourA >> 24) >> 1) << 24) | (colourA & 0xFFFFFFu);
    const int32_t left = x + f.ox, w = Abs(f.w);
    const int32_t c[8] = {left, top, left + w, top, left, bottom, left + w, bottom};
    DrawBankQuad(Src(f.tx, sy, f.w, sh), c, a, colourB);
}

namespace {

uint32_t GradientAt(const uint32_t* table, int32_t r)
{
    r = std::clamp(r, 0, 479);
    // The lower bits of the row weight the next entry: row 12 is halfway between entries 1 and 2
    // (n = 128). The cap at 479 makes the last entry blend with itself instead of reading past the
    // table.
    return LerpArgb(table[std::min(r + 8, 479) >> 3], table[r >> 3], (r & 7) * 32);
}

// Splits a blend of colour and gradient into the modulating colour a and the added colour b, with
// the gradient's alpha as its weight. For alpha 128, a colour channel of 200 gives 99 in a, and a
// gradient channel of 100 gives 50 in b.
void GradientCorner(uint32_t colour, uint32_t g, uint32_t& a, uint32_t& b)
{
    const uint32_t alpha = g >> 24;
    a = 0xFF000000u;
    b = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        a |= ((Channel(colour, shift) * (255 - alpha)) >> 8) << shift;
        b |= ((Channel(g, shift) * alpha) >> 8) << shift;
    }
}

} // namespace

void DrawFrameGradient(int frame, uint32_t colour, const uint32_t* table, int32_t x, int32_t y)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    uint32_t topA, topB, bottomA, bottomB;
    // The table is read only at the frame's upper and lower edges; the rows between depend on the
    // corner colours.
    GradientCorner(colour, GradientAt(table, y + f.oy), topA, topB);
    GradientCorner(colour, GradientAt(table, y + f.oy + Abs(f.h)), bottomA, bottomB);
    const uint32_t a[4] = {topA, topA, bottomA, bottomA};
    const uint32_t b[4] = {topB, topB, bottomB, bottomB};
    DrawBankQuad4(a, Src(f.tx, f.ty, f.w, f.h), QVGR::Rect{x + f.ox, y + f.oy, Abs(f.w), Abs(f.h)}, b);
}

void DrawFrameFogged(FogVariant variant, int frame, int32_t x, int32_t y, uint32_t colourA, int32_t fogOffset)
{
    if (!HaveFrame(frame)) {
        return;
    }
    const BankFrame& f = CurrentBank->frames[frame];
    const int32_t w = Abs(f.w), h = Abs(f.h);
    if (x <= -w || x >= 640) {
        return;
    }
    const bool flipped = variant == FogVariant::SpriteFlipped || variant == FogVariant::CoreFlipped;
    const bool core = variant == FogVariant::CoreUpright || variant == FogVariant::CoreFlipped;
    const int32_t coreX = f.cw < 0 ? 0 : f.cx;
    const int32_t coreW = Abs(f.cw);
    const uint32_t a[4] = {colourA, colourA, colourA, colourA};
    // Fog is sampled only at quad corners, so strips of at most 64 rows limit how far one set of
    // samples has to stretch.
    for (int32_t top = 0; top < h; top += 64) {
        const int32_t stripH = std::min(64, h - top);
        // A strip is inside when the core spans the full width and all of the strip's rows. For a
        // 128 x 160 frame with a 128 x 140 core at (0, 0), the strips at 0 and 64 are inside; the
        // one at 128 is not and falls to the sprite variants.
        const bool inside = coreX == 0 && f.cy <= top && coreW >= w && f.cy + Abs(f.ch) >= top + stripH;
        if (core && !inside) {
            break;
        }
        if (!core && inside) {
            continue;
        }
        // Flipped strips are laid upward from y - oy, so each next strip of the texture ends up
        // higher on the screen.
        const int32_t dy = flipped ? y - f.oy - top : y + f.oy + top;
        const int32_t dh = flipped ? -stripH : stripH;
        const uint32_t b[4] = {SampleFogColour(x, dy, fogOffset), SampleFogColour(x + w, dy, fogOffset),
                               SampleFogColour(x, dy + dh, fogOffset), SampleFogColour(x + w, dy + dh, fogOffset)};
        DrawBankQuad4(a, Src(f.tx, f.ty + top, f.w, stripH), QVGR::Rect{x, dy, w, dh}, b);
    }
}

namespace {

// The channels from bit 0 to lastShift of c1 * n + c2 * (2^bits - n), over 2^bits.
uint32_t LerpChannels(uint32_t c1, uint32_t c2, int32_t n, int lastShift, int bits)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= lastShift; shift += 8) {
        // n is the weight of c1: n = 2^bits gives c1 and 0 gives c2. With bits 2 and n 3, channels
        // 100 and 20 give (300 + 20) >> 2 = 80.
        const int32_t v = (int32_t(Channel(c1, shift)) * n + int32_t(Channel(c2, shift)) * ((1 << bits) - n)) >> bits;
        out |= uint32_t(v & 255) << shift;
    }
    return out;
}

} // namespace

uint32_t LerpArgb(uint32_t c1, uint32_t c2, int32_t n) { return LerpChannels(c1, c2, n, 24, 8); }

uint32_t LerpRgb(uint32_t c1, uint32_t c2, int32_t n) { return LerpArgb(c1, c2, n) & 0xFFFFFFu; }

// Stops at shift 16, so the alpha byte of the result is 0; n runs from 0 to 4.
uint32_t LerpRgbQuarter(uint32_t c1, uint32_t c2, int32_t n) { return LerpChannels(c1, c2, n, 16, 2); }

uint32_t ScaleRgb(int32_t n, uint32_t c)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // n 256 keeps the colour and 128 halves it. Above 256 a channel can wrap, as the mask cuts
        // it off and does not saturate.
        out |= uint32_t(((int32_t(Channel(c, shift)) * n) >> 8) & 255) << shift;
    }
    return out;
}

namespace {

// Folds any u into map columns 0 to 159, mirrored every 640 px so that the edges meet: 639 and 640
// both give column 159, and -4 becomes 1276, then 3, then column 0.
int32_t FogColumn(int32_t u)
{
    u %= 1280;
    if (u < 0) {
        u += 1280;
    }
    if (u >= 640) {
        u = 1279 - u;
    }
    return u >> 2;
}

} // namespace

uint32_t SampleFogColour(int32_t x, int32_t y, int32_t offset)
{
    // rows outside the screen take the nearest row of the map
    y = std::clamp(y, 0, 479);
    const int32_t u = x - offset;
    const int32_t c1 = FogColumn(u), c2 = FogColumn(u + 4);
    const uint8_t* map = &FogMap[0][0];
    const int32_t r = (y >> 2) * 160;
    // The mask gives 0 to 3 for negative u as well, matching the wrap in FogColumn.
    const int32_t fx = u & 3, fy = y & 3;
    // Only the low six bits of a map cell choose the colour, so the index stays within 0 to 63.
    auto T = [&](int32_t i) { return FogTinted[map[i] & 63]; };
    const uint32_t first = LerpRgbQuarter(T(r + c2 + 1), T(r + c1 + 1), fx);
    const uint32_t second = LerpRgbQuarter(T(r + c2), T(r + c1), fx);
    return LerpRgbQuarter(first, second, fy);
}
