// Walking a table path at a steady speed (Boss5_Babbel, Wurm, Tophanger,
// Schmetta): the path position advances by a fixed step of position units
// (512 per segment of the Catmull-Rom path) until the straight distance from
// where the step started, plus what the last step carried over, reaches the
// speed; the excess is carried into the next step, so that the object keeps
// its speed however the points are spaced.
#pragma once

#include <cstdint>

#include "math/spline.h"

enum class CarryRule : uint8_t {
    Excess,    // carry = distance + carry - speed (>= 0): the next step is that much shorter
    Shortfall, // carry = speed - (distance + carry) (<= 0): the rule the Tophanger's rail is written with
};

struct PathWalk {
    const SplinePoint* points; // in the units the distance is measured in
    int32_t count;             // points on the path
    int32_t step;              // position units per sub-step (1..512)
    int32_t maxUnits;          // position units one call may advance; reaching it drops the carry
    CarryRule rule;
};

struct PathWalkResult {
    int32_t x, y;           // the path point reached (path units, relative to the path)
    int32_t startX, startY; // the point the call started from
    bool reachedSpeed;      // the distance reached the speed (the carry holds the rest)
    bool reachedEnd;        // the position reached the last point, (count - 1) x 512; the carry is 0
};

// One step of the walk from `position` (advanced in place) with the carry of
// the last step (replaced). A speed of 0 or less does not move.
PathWalkResult WalkPathWithCarry(const PathWalk& walk, int32_t& position, int32_t& carry, int32_t speed);

// The straight distance between two path points (floor of the root, 64-bit squares).
int32_t PathDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
