// Blasts and explosion sounds as the game objects call them: the effects
// module's SpawnBlast, PlayExploSfx and PlayOrganicExploSfx, each call also
// logged with its values in the call trace ("SpawnBlast(x,y,layer,size)",
// "PlayExploSfx(x,volume)", "PlayOrganicExploSfx(x,volume)"), so that tests
// of the objects see exactly what was asked for.
#pragma once

#include <cstdint>

struct Drawable;

// x, y: the blast's top left in level px; size 0 (76 x 76), 1 (128 x 128), 2 (hit).
void ObjectBlast(int32_t x, int32_t y, int layer, int size);
void ObjectExploSfx(int32_t x, int32_t volume);
void ObjectOrganicExploSfx(int32_t x, int32_t volume);

// A size-0 blast centred on the record: (x + (width - 76) / 2, y + (height - 76) / 2) px,
// halves rounded toward minus infinity, on its depth layer.
void BlastAtCentre(const Drawable& record);
// A size-1 blast centred the same way (128 x 128).
void MidBlastAtCentre(const Drawable& record);
