// Tests and edits of the collision maps. Rectangles and lines are in level
// pixels; a rectangle covers the cells x >> 2 .. (x + w - 1) >> 2 and
// (y + 272) >> 2 .. (y + 272 + h - 1) >> 2. The bounded operations stop with
// fatal error 21 for a rectangle outside x 0..32767, y -272..751 (or with
// no width or height); the line tests wrap around the map.
#pragma once

#include <cstdint>

#include "level/level.h"

struct GameObject;

bool ColMapTestRect(const Level& level, int32_t x, int32_t y, int32_t w, int32_t h);
bool ColMapTestRectClipped(int32_t x, int32_t y, int32_t w, int32_t h);
void ColMapSetRect(Level& level, int32_t x, int32_t y, int32_t w, int32_t h);
void ColMapClearRect(Level& level, int32_t x, int32_t y, int32_t w, int32_t h);
bool ColMapTestRectBoth(int32_t x, int32_t y, int32_t w, int32_t h);
void ColMapSetRectStep(Level& level, int32_t x, int32_t y, int32_t w, int32_t h);

bool ColMapTestHLine(int32_t x, int32_t w, int32_t y);
bool ColMapTestHLineBoth(int32_t x, int32_t w, int32_t y);
bool ColMapTestHLineStep(int32_t x, int32_t w, int32_t y);
bool ColMapTestVLine(int32_t x, int32_t y, int32_t h);
bool ColMapTestVLineBoth(int32_t x, int32_t y, int32_t h);
bool ColMapTestVLineStep(int32_t x, int32_t y, int32_t h);

// Stamps of an object's current frame hit boxes at its whole-pixel position.
void ColMapSetObject(GameObject& object);
void ColMapClearObject(GameObject& object);
// Adds yShift to each box, clips it to the object-relative clip rectangle
// (unsigned) and sets what is left.
void ColMapSetObjectClipped(GameObject& object, int32_t yShift, uint16_t cx, uint16_t cy, uint16_t cw, uint16_t ch);
// Sets in the step map only the cells each box covers completely.
void ColMapSetObjectStep(GameObject& object);

// Clears the step map (once per logic step, after the collision pass).
void ClearStepColMap(Level& level);
