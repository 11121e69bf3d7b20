// Points on a Catmull-Rom curve through a path of (x, y) points.
#pragma once

#include <cstdint>

struct SplinePoint {
    int32_t x;
    int32_t y;
};

// pos: segment in the bits above 9, position within it in the low 9 bits.
// Points before the first and after the last are extrapolated from the two
// end points. count below 1 gives (0, 0); a single point is returned as is.
void GetSplinePoint(const SplinePoint* path, int32_t count, int32_t pos, int32_t& x, int32_t& y);

// The same, plus the heading: GetAngle from (0, 0) to the curve's
// derivative at that point.
void GetSplinePointAndAngle(const SplinePoint* path, int32_t count, int32_t pos, int32_t& x, int32_t& y,
                            int32_t& angle);
