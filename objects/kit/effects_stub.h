// Blasts and explosion sounds as the game objects call them. The effects
// module (blasts, explosion-sound cyclers) is built beside this one; until it
// is merged these plainly named stand-ins only record the call with its
// values in the call trace ("SpawnBlast(x,y,layer,size)",
// "PlayExploSfx(x,volume)", "PlayOrganicExploSfx(x,volume)"), so that tests
// see exactly what the objects asked for. The merge points them at the real
// SpawnBlast, PlayExploSfx and PlayOrganicExploSfx.
#pragma once

#include <cstdint>

struct Drawable;

// x, y: the blast's top left in level px; size 0 (76 x 76), 1 (128 x 128), 2 (hit).
void SpawnBlast_Stub(int32_t x, int32_t y, int layer, int size);
void PlayExploSfx_Stub(int32_t x, int32_t volume);
void PlayOrganicExploSfx_Stub(int32_t x, int32_t volume);

// A size-0 blast centred on the record: (x + (width - 76) / 2, y + (height - 76) / 2) px,
// halves rounded toward minus infinity, on its depth layer.
void BlastAtCentre(const Drawable& record);
// A size-1 blast centred the same way (128 x 128).
void MidBlastAtCentre(const Drawable& record);
