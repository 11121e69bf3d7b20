// The effects that the player side, the enemies and the bosses call
// directly: blasts and explosion sounds, the enemy hit sound, particle
// emitters and splashes, and the water line. The level run and the render
// passes reach the per-step and per-frame parts through the module table.
#pragma once

#include "effects/blasts.h"
#include "effects/particles.h"
#include "effects/splashes.h"
#include "effects/stars.h"
#include "effects/water.h"

// Everything a fresh program has: pools empty, blast sizes and particle
// frames not looked up, no stars, the water line empty.
void ResetEffectsState();
