// The level run: plays one level from a checkpoint until it is cleared,
// lost, or ended by a key or the debug menu.
#pragma once

#include <cstdint>

#include "input/button_mask.h"
#include "levelrun/level_state.h"

// Runs the level; the result lies in the record.
void PlayLevel(LevelSession& session);

// Number of logic steps a frame runs: none with the debug menu open, 5 with
// the fast key, and with fast and slow together one when the frame counter
// is a multiple of 8.
int LogicStepsForFrame(bool debugMenuOpen, uint32_t liveMask, uint8_t frameCounter);

// F1..F10 in a mask of pressed buttons: 0..9, or -1 for none.
int FunctionKeyIndex(uint32_t pressed);

// The level-2 palette blend value for a scroll x.
int32_t Level2BlendValue(int32_t scrollX, int32_t x1, int32_t x2);

// Section index of a scroll x: entries of the list (ended by -1) at or
// before it, minus one.
int32_t SectionIndexFor(const int32_t* starts, int32_t scrollX);

// Optional callback after every logic step (state hashes of the harness).
using StepObserver = void (*)();
void SetStepObserver(StepObserver observer);

// With drawing off, the level's frames run everything but the render passes
// and QVD_NextFrame: logic-only runs for tests and benchmarks. On by default.
void SetLevelFrameDrawing(bool on);

// Reads a fog file into FogMap and FogPalette; false when it is missing or short.
bool LoadFogFile(const char* name);

// Frames run by the current or last level run (for tests and the harness).
uint32_t LevelRunFrameCount();
