/*
 * Evaluates a curve through path points: a position is split into a segment and a fraction, the
 * four points around it are gathered, and a cubic gives the coordinates or their slope. The
 * heading comes from that slope through GetAngle. The cubic works in double, and its results are
 * truncated toward zero.
 */
#include "math/spline.h"

#include "math/angles.h"

namespace {

SplinePoint PathPoint(const SplinePoint* path, int32_t count, int32_t i)
{
    // Extrapolation needs a second point, so a lone point stands in for all four controls.
    if (count == 1) {
        return path[0];
    }
    if (i < 0) {
        return {2 * path[0].x - path[1].x, 2 * path[0].y - path[1].y};
    }
    if (i >= count) {
        return {2 * path[count - 1].x - path[count - 2].x, 2 * path[count - 1].y - path[count - 2].y};
    }
    return path[i];
}

struct Controls {
    SplinePoint p[4];
    float t;
};

Controls ControlsAt(const SplinePoint* path, int32_t count, int32_t pos)
{
    // pos = 1280 gives segment 2 and t = 0.5: the controls are points 1 to 4, and the curve runs
    // between points 2 and 3.
    const int32_t s = pos >> 9;
    Controls c{};
    for (int k = 0; k < 4; ++k) {
        c.p[k] = PathPoint(path, count, s - 1 + k);
    }
    c.t = static_cast<float>(pos & 511) / 512.0f;
    return c;
}

double Curve(double p0, double p1, double p2, double p3, double t)
{
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
                  + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}

// The derivative of Curve by t; the two must be changed together.
double Slope(double p0, double p1, double p2, double p3, double t)
{
    return 0.5 * ((p2 - p0) + 2.0 * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t
                  + 3.0 * (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t);
}

} // namespace

void GetSplinePoint(const SplinePoint* path, int32_t count, int32_t pos, int32_t& x, int32_t& y)
{
    if (count < 1 || path == nullptr) {
        x = y = 0;
        return;
    }
    const Controls c = ControlsAt(path, count, pos);
    x = static_cast<int32_t>(Curve(c.p[0].x, c.p[1].x, c.p[2].x, c.p[3].x, c.t));
    y = static_cast<int32_t>(Curve(c.p[0].y, c.p[1].y, c.p[2].y, c.p[3].y, c.t));
}

void GetSplinePointAndAngle(const SplinePoint* path, int32_t count, int32_t pos, int32_t& x, int32_t& y,
                            int32_t& angle)
{
    GetSplinePoint(path, count, pos, x, y);
    if (count < 1 || path == nullptr) {
        angle = 0;
        return;
    }
    const Controls c = ControlsAt(path, count, pos);
    const int32_t dx = static_cast<int32_t>(Slope(c.p[0].x, c.p[1].x, c.p[2].x, c.p[3].x, c.t));
    const int32_t dy = static_cast<int32_t>(Slope(c.p[0].y, c.p[1].y, c.p[2].y, c.p[3].y, c.t));
    // A slope under 8 on both axes falls into GetAngle's first table cell, so the heading is then
    // 0, 256 or 512.
    angle = GetAngle(0, 0, dx, dy);
}
