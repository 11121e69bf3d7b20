/*
 * Puts blasts, particles, stars and the water line back to their start-up state.
 */
#include "effects/effects.h"

void ResetEffectsState()
{
    ResetBlasts();
    ClearBlastSizesFlag();
    ResetParticleState();
    ResetStars();
    ResetWaterLine();
}
