/*
 * Draws movement paths as dotted curves with a box at the start of each segment. DebugDrawSplines
 * asks the level's module for the paths, picks the segment count and scale that suit the level,
 * and passes each path to DrawDebugSplinePath. LevelIndex counts from 0, so 2 to 4 are levels 3 to
 * 5.
 */
#include "debug/debug_splines.h"

#include <algorithm>
#include <cstdlib>

#include "debug/debug_tools.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/level_state.h"
#include "modules/game_modules.h"
#include "vantrel_qvd.h"

int32_t Level4SplineSegments(const SplinePoint* p)
{
    for (int i = 1; i < 20; ++i) {
        const bool zero = p[i].x == 0 && p[i].y == 0;
        // The i < 19 test keeps p[i + 1] within the 20 points. A zero point at i = 5 gives 7
        // segments.
        const bool jump = i < 19 && (std::abs(p[i].x - p[i + 1].x) >= 320 || std::abs(p[i].y - p[i + 1].y) >= 320);
        if (zero || jump) {
            return std::min(i + 2, 20);
        }
    }
    return 20;
}

void DrawDebugSplinePath(const SplinePoint* points, int32_t segments, int shift, int32_t scrollX)
{
    const int32_t n = std::clamp(segments, 0, int32_t(kDebugSplinePoints));
    for (int32_t s = 0; s < n; ++s) {
        for (int32_t k = 0; k < 512; ++k) {
            int32_t x = 0, y = 0;
            GetSplinePoint(points, n, 512 * s + k, x, y);
            QVD_DrawRect(QVGR::Rect{(x >> shift) - scrollX, y >> shift, 2, 2}, 0xFFFFFF00u);
        }
    }
    TraceCallf("SplineDots(%d)", int(512 * n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t x = 0, y = 0;
        GetSplinePoint(points, n, 512 * i, x, y);
        const int32_t bx = (x >> shift) - scrollX - 3, by = (y >> shift) - 3;
        TraceCallf("SplineBox(%d,%d)", int(bx), int(by));
        QVD_DrawRect(QVGR::Rect{bx, by, 7, 7}, 0xFF008080u);
    }
}

void DebugDrawSplines()
{
    if (LevelIndex < 2 || LevelIndex > 4) {
        return;
    }
    // Static because the set is large, 20 paths of 60 points; its count is cleared before each
    // refill.
    static DebugSplineSet set;
    set.count = 0;
    Modules.debugSplinePaths(LevelIndex, set);
    const int count = std::clamp(set.count, 0, kDebugSplinePaths);
    for (int i = 0; i < count; ++i) {
        const DebugSplinePath& p = set.paths[i];
        if (LevelIndex == 3) {
            DrawDebugSplinePath(p.points, Level4SplineSegments(p.points), 0, ActiveLevel.scrollX);
        } else if (LevelIndex == 2) {
            DrawDebugSplinePath(p.points, std::min(p.segments, 20), 0, ActiveLevel.scrollX);
        } else {
            DrawDebugSplinePath(p.points, p.segments, 9, ActiveLevel.scrollX);
        }
    }
}
