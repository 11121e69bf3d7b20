// The paths the spline view draws: the level's modules hand them over (the
// engine does not read their tuning groups), the view applies its rules.
#pragma once

#include <cstdint>

#include "math/spline.h"

constexpr int kDebugSplinePoints = 60;
constexpr int kDebugSplinePaths = 20;

// One path: its points (pixels; 1/512 px on level 5) and its segment count
// (ignored on level 4, where the view finds it from the points).
struct DebugSplinePath {
    SplinePoint points[kDebugSplinePoints];
    int32_t segments;
};

struct DebugSplineSet {
    DebugSplinePath paths[kDebugSplinePaths];
    int count;
};

// The segments of a level-4 path of 20 points: from point 1 on, the first
// point that is (0, 0), or (for i < 19) whose x or y differs from point
// i + 1 by 320 px or more, gives min(i + 2, 20); otherwise 20.
int32_t Level4SplineSegments(const SplinePoint* points);

// Draws one path: 512 dots per segment (2 x 2, yellow) and a 7 x 7 box at
// each of its points, with x relative to the scroll; `shift` scales the
// curve's points down (9 for paths in 1/512 px).
void DrawDebugSplinePath(const SplinePoint* points, int32_t segments, int shift, int32_t scrollX);
