// The draw and sound calls of the game objects, in one table, so that the
// test world records them (frame, position, colours, depth steps; effect,
// x, volume, slot; music track and fades) without a display or a sound
// device. The defaults are the engine's sprite primitives, the library's
// depth calls and the engine's effects and music.
#pragma once

#include <cstdint>

#include "vantrel_qvd.h"

struct ObjectOutput {
    void (*blitFrame)(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
    void (*drawFrameScaled)(int frame, int32_t x, int32_t y, int32_t scale, uint32_t colourA, uint32_t colourB);
    // corners: top left, top right, bottom left, bottom right (x, y pairs).
    void (*drawBankQuad)(QVD_ShortRect source, const int32_t corners[8], uint32_t colourA, uint32_t colourB);
    int32_t (*getZ)();
    void (*setZ)(int32_t z);
    void (*playSfx)(int id, int32_t x, int32_t volume);
    int (*allocSfxSlot)();
    int (*playSfxOnSlot)(int slot, int id, int32_t x, int32_t volume);
    void (*playMusic)(int track, int32_t fadeOutStep, int32_t fadeInStep, int32_t startMs);
};

extern ObjectOutput Output;

// Back to the engine's calls (part of installing the game objects).
void ResetObjectOutput();
