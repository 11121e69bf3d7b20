// The fog colours of levels 2 and 5 as the fogged bands show them: the
// level's fog palette tinted by a colour that the level effects work out
// each frame (a cloud or fog colour with its own strength in its alpha).
#pragma once

#include <cstdint>

// Written by FogTint, read by SampleFogColour; alpha 0 in every entry.
extern uint32_t FogTinted[64];

// Fills FogTinted from FogPalette: with the colour's alpha a, each red,
// green and blue channel p of an entry becomes ((p * colour's channel) >> 8)
// * a >> 8.
void FogTint(uint32_t colour);
