// The star field of levels 1 and 4: 96 stars in ten speed layers, placed
// from the level's random generator A, moved every logic step and drawn in
// the foreground effects with the level's background bank (slot 6) current.
#pragma once

#include <cstdint>

constexpr int kStarCount = 96;
constexpr int kStarLayers = 10;

struct Star {
    int32_t x;     // 1/256 px
    int32_t y;     // px
    int32_t speed; // 1/256 px per step, negative: leftward
    int32_t layer; // 0..9
};

struct StarField {
    Star stars[kStarCount];
    // The frames of the animation "stars" (layer L shows first + L) and the
    // half sizes of the layers' frames, taken by InitStars.
    int32_t firstFrame;
    int32_t halfWidth[kStarLayers];
    int32_t halfHeight[kStarLayers];
    uint8_t placed; // set by InitStars; an empty field neither moves nor draws
};

extern StarField Stars;

// Places the stars (start of levels 1 and 4, after the generators' reset).
void InitStars();
// One logic step: every star moves; one that has left the screen on the left
// comes back at 720 px with a new row.
void MoveStars();
// Draws the stars in their visible rows (the caller made slot 6 current).
void DrawStars();
// Empty field (a fresh program).
void ResetStars();
