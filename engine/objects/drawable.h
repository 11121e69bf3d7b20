// The drawable header: the first fields of every record the draw lists
// hold (objects, player shots, the ship, the pod, the orbs, the HUD,
// particle emitters). Records that are drawn derive from Drawable, so the
// draw lists and the draw callbacks handle all of them alike; a callback
// gets the Drawable and static_casts to its own record.
#pragma once

#include <cstdint>

struct Drawable;
struct ParticleEmitter; // particle emitter of a record (particles module)

using DrawFn = void (*)(Drawable&);

// x, y, width, height in px, relative to the record's position.
struct CollisionBox {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

struct Drawable {
    DrawFn drawA = nullptr;     // sprite-pass draw
    DrawFn drawB = nullptr;     // core-pass draw
    uint16_t depth = 0;         // rewritten every frame by the level run
    uint8_t drawListPos = 0;    // position in its draw list (low 8 bits)
    uint8_t bankSlot = 0;       // sprite bank slot 0..33
    int32_t x = 0;              // left edge, level coordinates, 1/512 px
    int32_t y = 0;              // top edge, level coordinates, 1/512 px
    uint16_t width = 0;         // px
    uint16_t height = 0;        // px
    uint8_t firstFrame = 0;     // first frame of its animation in the bank
    uint8_t frameOffset = 0;    // shown frame = first frame + frame offset
    uint8_t depthLayer = 5;
    int8_t depthOffset = 0;
    CollisionBox box{};         // terrain collision box
    uint32_t colourA = 0;       // modulating colour; 0 = not drawn
    uint32_t colourB = 0;       // added colour (hit flash)
    ParticleEmitter* emitter = nullptr;
};
