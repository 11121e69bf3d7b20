// The fog tint of levels 2 and 5: the level's fog palette tinted by a colour
// into the table the fogged strips read.
#pragma once

#include <cstdint>

// The tinted fog colours (alpha 0), written by FogTint.
extern uint32_t FogTintedPalette[64];

// Each channel of each fog palette entry p becomes ((p x colour) >> 8) x
// alpha >> 8, for red, green and blue; alpha 0.
void FogTint(uint32_t colour);
