// The passes that draw a level frame (background, foreground, overlays),
// the per-level background and foreground effects, the streamed frames of
// the ship, the pod and three level objects, and the sprite fonts.
#pragma once

#include <cstdint>

#include "banks/bank_ids.h"

// Frames that level objects ask to be copied into their streamed bank; 255 none.
extern uint8_t RotatecannonFrame;
extern uint8_t GripasFrame;
extern uint8_t Boss5HCFrame;
// Brightness of the first boss's knobs, 0..256 (set by the boss).
extern uint16_t KnubbelBrightness;
// How much of that brightness the level-1 background takes (256 = all): the
// key boss1_taktik_zangen.knubbel_helligkeit, registered by Boss 1's module.
extern int32_t KnubbelHelligkeit;

void DrawBackgroundPass();
void DrawForegroundPass();
void DrawOverlays();
void DrawLevelBackgroundFx();
void DrawLevelForegroundFx();

// The level start: no requested frames; the ship's and pod's copies forgotten.
void ResetStreamedFrameRequests();
void ResetStreamedFrameCopies();
void CopyStreamedFrames();

int32_t Ramp255(int32_t v, int32_t low, int32_t high);
// The fade's alpha over a level: fade + pause x (255 - fade) / 255.
int32_t FadeAlpha(int32_t fadeLevel, int32_t pauseFade);
// Folds the parallax offsets of the level (start of the background effects).
void FoldBackgroundOffsets(int levelIndex);
// Level 3: the zone of the scroll x and the darkness rising or falling.
void UpdateLevel3Darkness(int32_t scrollX);

// The debug tools over a level frame, each part switched in the debug menu.
void DebugOverlay();

// font 1 "highscore_font", 2 and 3 "ranking". Font 3 ignores x and advance
// (x 388, advance 23). alpha is font 1's colour alpha.
void DrawSpriteText(int font, int32_t x, int32_t y, const char* text, int32_t advance, uint8_t alpha);
