/*
 * Tests and edits two bit maps of solid cells, one for the level and one for the step, in which a
 * cell is 4 by 4 pixels. A 32-bit word holds 32 neighbouring cells of one row, and the words of
 * one 32-cell block lie together, row after row. The public functions turn pixel rectangles into
 * inclusive cell spans, and TestCells and WriteCells then work through them block by block with a
 * bit mask. Rectangle operations check their bounds first, while line tests wrap. The object
 * functions pass each hit box to the rectangle setters.
 */
#include "level/colmap.h"

#include <cstring>

#include "collision/collision.h"
#include "fatal.h"
#include "level/level_bank_frames.h"
#include "levelrun/call_trace.h"
#include "objects/game_object.h"

namespace {

// Which maps an operation reads or writes.
enum class Map { Level, Step, Both };

// Cells x0..x1 (inclusive, any integers) of rows r0..r1, wrapped into the map.
struct CellSpan {
    int64_t x0, x1;
    int64_t r0, r1;
};

// Works in 64 bits so that no sum overflows, and the shifts round down for negative values too.
// The last pixel, not the one after it, picks the end cell: x = 6 and w = 4 cover pixels 6..9, so
// cells 1..2. y = kColMapTop is row 0.
CellSpan RectCells(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const int64_t top = int64_t(y) - kColMapTop;
    return {int64_t(x) >> 2, (int64_t(x) + w - 1) >> 2, top >> 2, (top + h - 1) >> 2};
}

// A span of cells 30..33 gives bits 30 and 31 in block 0, and bits 0 and 1 in block 1.
uint32_t BitsOf(int64_t cx0, int64_t cx1, int64_t block)
{
    // Bits of the block's 32 cells that lie in cx0..cx1.
    const int64_t first = block * 32;
    const int lo = cx0 > first ? static_cast<int>(cx0 - first) : 0;
    const int hi = cx1 < first + 31 ? static_cast<int>(cx1 - first) : 31;
    // A shift by 32 is undefined, so a span that reaches bit 31 takes the full mask directly.
    const uint32_t upTo = hi == 31 ? 0xFFFFFFFFu : ((1u << (hi + 1)) - 1u);
    return upTo & ~((1u << lo) - 1u);
}

// For Map::Both the two words are combined, so a cell counts as set when either map has it. The
// masking wraps blocks and rows, negative ones too, and needs sizes that are powers of two; each
// map wraps at its own block count.
uint32_t Word(const Level& level, Map map, int64_t block, int64_t row)
{
    const size_t r = static_cast<size_t>(row & (kColMapRows - 1));
    uint32_t w = 0;
    if (map != Map::Step) {
        w |= level.colMap[static_cast<size_t>(block & (kColMapBlocks - 1)) * kColMapRows + r];
    }
    if (map != Map::Level) {
        w |= level.stepColMap[static_cast<size_t>(block & (kStepColMapBlocks - 1)) * kColMapRows + r];
    }
    return w;
}

bool TestCells(const Level& level, Map map, const CellSpan& s)
{
    // A line test with a negative length arrives here as a reversed span and counts as clear.
    if (s.x1 < s.x0 || s.r1 < s.r0) {
        return false;
    }
    for (int64_t b = s.x0 >> 5; b <= (s.x1 >> 5); ++b) {
        const uint32_t mask = BitsOf(s.x0, s.x1, b);
        for (int64_t r = s.r0; r <= s.r1; ++r) {
            if (Word(level, map, b, r) & mask) {
                return true;
            }
        }
    }
    return false;
}

// Writes one map per call: anything but Map::Step goes to the level map, so Map::Both would not
// reach the step map. Callers pass Level or Step.
void WriteCells(Level& level, Map map, const CellSpan& s, bool set)
{
    uint32_t* words = map == Map::Step ? level.stepColMap : level.colMap;
    const int64_t blocks = map == Map::Step ? kStepColMapBlocks : kColMapBlocks;
    for (int64_t b = s.x0 >> 5; b <= (s.x1 >> 5); ++b) {
        const uint32_t mask = BitsOf(s.x0, s.x1, b);
        uint32_t* block = words + static_cast<size_t>(b & (blocks - 1)) * kColMapRows;
        for (int64_t r = s.r0; r <= s.r1; ++r) {
            uint32_t& w = block[r & (kColMapRows - 1)];
            w = set ? (w | mask) : (w & ~mask);
        }
    }
}

void CheckBounds(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Without this test the masking in WriteCells and Word would wrap an outlying rectangle around
    // the map. The sums are 64-bit so that a huge width cannot overflow past the limit; 752 is
    // kColMapTop plus 1024 pixels.
    if (w <= 0 || h <= 0 || x < 0 || int64_t(x) + w > 32768 || y < kColMapTop || int64_t(y) + h > 752) {
        Fatal(21, 0);
    }
}

// The object's current frame hit boxes at its whole-pixel position.
template <typename Fn>
void ForEachHitBox(const GameObject& o, Fn fn)
{
    int count = 0;
    const HitBox* boxes = BankFrameHitBoxes(o.bankSlot, o.firstFrame + o.frameOffset, &count);
    for (int i = 0; i < count; ++i) {
        // Positions have 9 fraction bits, which the shift drops, rounding down: 1535 becomes pixel
        // 2.
        fn(boxes[i], o.x >> 9, o.y >> 9);
    }
}

} // namespace

bool ColMapTestRect(const Level& level, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CheckBounds(x, y, w, h);
    return TestCells(level, Map::Level, RectCells(x, y, w, h));
}

bool ColMapTestRectClipped(int32_t x, int32_t y, int32_t w, int32_t h)
{
    int64_t X = x, Y = y, W = w, H = h;
    if (X < 0) {
        // Edge and size change together: x = -10 with w = 30 becomes x = 0 with w = 20.
        W += X;
        X = 0;
    }
    if (X + W > 32768) {
        W = 32768 - X;
    }
    // Nothing left means no hit. It has to return here, because ColMapTestRect stops the program
    // on an empty rectangle.
    if (W <= 0) {
        return false;
    }
    if (Y < kColMapTop) {
        H += Y - kColMapTop;
        Y = kColMapTop;
    }
    if (Y - kColMapTop + H > 1024) {
        H = 1024 - (Y - kColMapTop);
    }
    if (H <= 0) {
        return false;
    }
    return ColMapTestRect(ActiveLevel, static_cast<int32_t>(X), static_cast<int32_t>(Y), static_cast<int32_t>(W),
                          static_cast<int32_t>(H));
}

void ColMapSetRect(Level& level, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CheckBounds(x, y, w, h);
    WriteCells(level, Map::Level, RectCells(x, y, w, h), true);
}

void ColMapClearRect(Level& level, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CheckBounds(x, y, w, h);
    WriteCells(level, Map::Level, RectCells(x, y, w, h), false);
}

bool ColMapTestRectBoth(int32_t x, int32_t y, int32_t w, int32_t h)
{
    CheckBounds(x, y, w, h);
    return TestCells(ActiveLevel, Map::Both, RectCells(x, y, w, h));
}

void ColMapSetRectStep(Level& level, int32_t x, int32_t y, int32_t w, int32_t h)
{
    CheckBounds(x, y, w, h);
    WriteCells(level, Map::Step, RectCells(x, y, w, h), true);
}

// Lines are rectangles one pixel thick that skip CheckBounds, so a line past an edge tests the
// cells it wraps to.
bool ColMapTestHLine(int32_t x, int32_t w, int32_t y) { return TestCells(ActiveLevel, Map::Level, RectCells(x, y, w, 1)); }
bool ColMapTestHLineBoth(int32_t x, int32_t w, int32_t y) { return TestCells(ActiveLevel, Map::Both, RectCells(x, y, w, 1)); }
bool ColMapTestHLineStep(int32_t x, int32_t w, int32_t y) { return TestCells(ActiveLevel, Map::Step, RectCells(x, y, w, 1)); }
bool ColMapTestVLine(int32_t x, int32_t y, int32_t h) { return TestCells(ActiveLevel, Map::Level, RectCells(x, y, 1, h)); }
bool ColMapTestVLineBoth(int32_t x, int32_t y, int32_t h) { return TestCells(ActiveLevel, Map::Both, RectCells(x, y, 1, h)); }
bool ColMapTestVLineStep(int32_t x, int32_t y, int32_t h) { return TestCells(ActiveLevel, Map::Step, RectCells(x, y, 1, h)); }

void ColMapSetObject(GameObject& object)
{
    ForEachHitBox(object, [](const HitBox& b, int32_t ox, int32_t oy) {
        ColMapSetRect(ActiveLevel, ox + b.x, oy + b.y, b.w, b.h);
    });
}

// Clears the cells whoever set them, so ground or another object sharing a cell with these boxes
// loses it as well.
void ColMapClearObject(GameObject& object)
{
    ForEachHitBox(object, [](const HitBox& b, int32_t ox, int32_t oy) {
        ColMapClearRect(ActiveLevel, ox + b.x, oy + b.y, b.w, b.h);
    });
}

void ColMapSetObjectClipped(GameObject& object, int32_t yShift, uint16_t cx, uint16_t cy, uint16_t cw, uint16_t ch)
{
    ForEachHitBox(object, [&](const HitBox& b, int32_t ox, int32_t oy) {
        // The shifted y is cut to 16 bits, so a negative sum turns into a large one: b.y = 4 with
        // yShift = -6 gives 65534.
        URect16 box{b.x, static_cast<uint16_t>(b.y + yShift), b.w, b.h};
        const URect16 clip{cx, cy, cw, ch};
        if (ClipRect(box, clip)) {
            ColMapSetRect(ActiveLevel, ox + box.x, oy + box.y, box.w, box.h);
        }
    });
}

void ColMapSetObjectStep(GameObject& object)
{
    ForEachHitBox(object, [](const HitBox& b, int32_t ox, int32_t oy) {
        const int32_t left = ox + b.x;
        const int32_t top = oy + b.y - kColMapTop; // map rows start at 0
        // Start edges round up and end edges round down to a multiple of 4. With left = 5 and a
        // width of 10, x0 is 8 and x1 is 12, so only cell 2 is set.
        const int32_t x0 = (left + 3) & ~3;
        const int32_t x1 = (left + b.w) & ~3;
        const int32_t y0 = (top + 3) & ~3;
        const int32_t y1 = (top + b.h) & ~3;
        // A small box may cover no whole cell, and ColMapSetRectStep would stop the program on an
        // empty rectangle.
        if (x1 > x0 && y1 > y0) {
            ColMapSetRectStep(ActiveLevel, x0, y0 + kColMapTop, x1 - x0, y1 - y0);
        }
    });
}

void ClearStepColMap(Level& level)
{
    TraceCall("ClearStepColMap");
    std::memset(level.stepColMap, 0, sizeof level.stepColMap);
}
