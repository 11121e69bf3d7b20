// Geometric tests between objects, against rectangles, the screen and the
// level's collision maps, and movement against the walls. Object-against-
// object tests use the hit boxes of the frame each record shows; tests
// against the level use the record's collision box. Overlap is strict:
// spans [a, a + w) and [b, b + v) overlap when -w < a - b < v.
#pragma once

#include <cstdint>

#include "objects/drawable.h"

struct Rect16 {
    int16_t x, y, w, h;
};
struct URect16 {
    uint16_t x, y, w, h;
};

// Whole-pixel view test against the scroll and camera of the active level.
bool IsOnScreen(const Drawable& object);
bool ObjectsCollide(const Drawable& a, const Drawable& b);
// A's hit boxes scaled by zoom/256 about the centre of A's bounding box.
bool ObjectsCollideScaled(const Drawable& a, const Drawable& b, uint32_t zoom);
// Sum of width x height of every hit box touching the rectangle.
int32_t TouchingHitBoxArea(const Drawable& object, const Rect16& rect);
// The rectangle is relative to A's position.
bool ObjectHitsRelativeRect(const Drawable& a, const Drawable& b, const Rect16& rect);
bool ObjectHitsRect(const Drawable& object, const Rect16& rect);

bool IsBoxFree(const Drawable& object);
bool IsBoxFreeClipped(const Drawable& object);

constexpr int kStoppedX = 1;
constexpr int kStoppedY = 2;
// Moves by dx, dy (1/512 px) pixel by pixel until a wall stops it; returns
// kStoppedX | kStoppedY bits.
int MoveAgainstMap(Drawable& object, int32_t dx, int32_t dy);
// The same against the level map and the step map together.
int MoveAgainstBothMaps(Drawable& object, int32_t dx, int32_t dy);

// A point inside the hit boxes and the rectangle, relative to the object.
void RandomHitPoint(const Drawable& object, const Rect16& rect, int32_t& outX, int32_t& outY);

// One step of the position toward the target with the given limits.
void ApproachValue(int32_t target, int16_t& speed, int32_t& position, int32_t maxSpeed, int32_t accel, int32_t brake);

// A becomes its intersection with B; false (A unchanged) when disjoint.
bool ClipRectSigned(Rect16& a, const Rect16& b);
bool ClipRect(URect16& a, const URect16& b);
