/*
 * Turns the place where an object meets the water line or a waterfall into particles on that
 * object's own emitter. The three public functions start alike: off-screen objects are skipped and
 * the emitter is made on demand. Two of them then read the opaque spans of the shown frame,
 * through ObjectFrame with RowSpan or ColumnBottom, to place drops by drawn pixels rather than by
 * the frame's rectangle.
 */
#include "effects/splashes.h"

#include <algorithm>
#include <cstdlib>

#include "banks/sprite_bank.h"
#include "collision/collision.h"
#include "effects/particles.h"
#include "effects/water.h"
#include "fatal.h"
#include "levelrun/level_state.h"
#include "math/random.h"
#include "objects/object_ref.h"
#include "objects/objects.h"
#include "objects/player_records.h"

namespace {

constexpr int kWaterfallSprayKind = 4;

// The object's emitter, made on first use; nullptr when none is free.
ParticleEmitter* EmitterOf(Drawable& o)
{
    if (!o.emitter) {
        o.emitter = CreateEmitter(o);
    }
    return o.emitter;
}

// The result is one of kinds 0 to 3 and moves on by one every four frames: counter 9 and k = 3
// give (2 + 3) & 3 = 1.
int Variant(int k) { return ((LevelFrameCounter >> 2) + k) & 3; }

struct FrameRef {
    const BankFrame* frame;
    const FrameHitBoxes* spans;
};

// The frame the object shows with the delta, in its own bank.
FrameRef ObjectFrame(const Drawable& o, int delta)
{
    if (o.bankSlot >= kBankSlotCount) {
        Fatal(21, 0);
    }
    const SpriteBank& bank = SpriteBanks[o.bankSlot];
    const int f = o.firstFrame + delta;
    if (f < 0 || f >= bank.frameCount || f >= kMaxFrames) {
        Fatal(21, 0);
    }
    return FrameRef{&bank.frames[f], &bank.frameHitBoxes[f]};
}

// Drawn row r of the frame: its opaque pixels [lo, hi) in drawn columns;
// false when the row has none. Mirrored frames read their rows and columns
// from the other side of the texture.
bool RowSpan(const FrameRef& f, int r, int& lo, int& hi)
{
    const int w = std::abs(f.frame->w);
    const int h = std::abs(f.frame->h);
    if (!f.spans->rowSpans || r < 0 || r >= h) {
        return false;
    }
    const int row = f.frame->h < 0 ? h - 1 - r : r;
    const int first = f.spans->rowSpans[2 * row];
    const int length = f.spans->rowSpans[2 * row + 1];
    if (length == 0) {
        return false;
    }
    // Mirrored example: w = 32, first = 4 and length = 10 give lo = 18 and hi = 28.
    lo = f.frame->w < 0 ? w - (first + length) : first;
    hi = lo + length;
    return true;
}

// Drawn column c: the row just below its opaque pixels; false when it has none.
bool ColumnBottom(const FrameRef& f, int c, int& bottom)
{
    const int w = std::abs(f.frame->w);
    const int h = std::abs(f.frame->h);
    if (!f.spans->columnSpans || c < 0 || c >= w) {
        return false;
    }
    const int column = f.frame->w < 0 ? w - 1 - c : c;
    const int first = f.spans->columnSpans[2 * column];
    const int length = f.spans->columnSpans[2 * column + 1];
    if (length == 0) {
        return false;
    }
    // In a flipped frame the span's first texture row is drawn lowest: h = 20 and first = 4 put
    // the bottom at 16.
    bottom = f.frame->h < 0 ? h - first : first + length;
    return true;
}

} // namespace

void EmitWaterLineParticles(Drawable& o, int32_t width)
{
    if (!IsOnScreen(o)) {
        return;
    }
    ParticleEmitter* e = EmitterOf(o);
    if (!e) {
        return;
    }
    const int32_t x = o.x >> 9;
    const int32_t y = WaterLevel() - 6;
    const int32_t n = (width + 8) / 9;
    int k = 0;
    for (; k < n; ++k) {
        EmitParticle(*e, Variant(k), x + 3 + 9 * k, y);
    }
    EmitParticle(*e, Variant(k), x + 3, y);
    EmitParticle(*e, Variant(k + 1), x + width + 2, y);
}

void EmitFrameParticles(Drawable& o, int delta)
{
    if (!IsOnScreen(o)) {
        return;
    }
    ParticleEmitter* e = EmitterOf(o);
    if (!e) {
        return;
    }
    const FrameRef f = ObjectFrame(o, delta);
    const int32_t w = WaterLevel();
    // Row of the frame that lies on the water line. Water at 240, object at 200 and oy = -10 give
    // row 50.
    const int32_t r = w - (o.y >> 9) - f.frame->oy;
    if (r < 0 || r >= std::abs(f.frame->h)) {
        return;
    }
    // Reversed start values: if none of the three rows has pixels, b - a stays far below zero and
    // the width test returns.
    int a = 0x7FFF;
    int b = -0x7FFF;
    for (int row = r - 1; row <= r + 1; ++row) {
        int lo = 0;
        int hi = 0;
        if (RowSpan(f, row, lo, hi)) {
            a = std::min(a, lo);
            b = std::max(b, hi);
        }
    }
    if (b - a - 3 <= 0) {
        return;
    }
    // A span from a = 4 to b = 24 gives n = 2, so drops at left + 8 and left + 17, then at left +
    // 4 and left + 23.
    const int32_t n = (b - a + 5) / 9;
    if (n > 255) {
        Fatal(21, 0);
    }
    const int32_t left = (o.x >> 9) + f.frame->ox;
    const int32_t y = w - 6;
    int k = 0;
    for (; k < n; ++k) {
        EmitParticle(*e, Variant(k), left + a + 4 + 9 * k, y);
    }
    EmitParticle(*e, Variant(k), left + a, y);
    EmitParticle(*e, Variant(k + 1), left + b - 1, y);
}

void SplashUnderWaterfalls(Drawable& o, int delta)
{
    if (!IsOnScreen(o)) {
        return;
    }
    ParticleEmitter* e = EmitterOf(o);
    if (!e) {
        return;
    }
    const FrameRef f = ObjectFrame(o, delta);
    const int32_t w = WaterLevel();
    const int32_t frameLeft = (o.x >> 9) + f.frame->ox;
    const int32_t frameRight = frameLeft + std::abs(f.frame->w);
    const int32_t frameTop = (o.y >> 9) + f.frame->oy;
    for (int p = 0; p < Ship.pusherCount && p < kShipPushers; ++p) {
        const GameObject* fall = Resolve(Ship.pushers[p]);
        if (!fall) {
            continue;
        }
        const int32_t fallLeft = fall->x >> 9;
        const int32_t left = std::max(frameLeft, fallLeft);
        const int32_t right = std::min(frameRight, fallLeft + int32_t(fall->width));
        // Tested before the random step, so a waterfall that misses the frame leaves generator A
        // where it was.
        if (left >= right) {
            continue;
        }
        // Odd frames shift the columns by 6, half their spacing. With left = 100, a remainder of 4
        // and an odd counter the columns are 110, 122, 134 and so on.
        const int32_t start = left + int32_t((StepRandomA() >> 8) % 6u) + 6 * (LevelFrameCounter & 1);
        for (int32_t column = start; column < right; column += 12) {
            int bottom = 0;
            if (!ColumnBottom(f, column - frameLeft, bottom) || frameTop + bottom >= w) {
                continue;
            }
            EmitParticle(*e, kWaterfallSprayKind, column, frameTop + bottom - 6);
            // The value is dropped, and the step is taken even when EmitParticle found no free
            // block, so a full pool does not change the random sequence.
            StepRandomB();
        }
    }
}
