/*
 * Empty bodies that ignore their arguments and change no state.
 */
#include "effects_stubs.h"

void SpawnBlast_Stub(int32_t, int32_t, uint8_t, int) { }
void EmitFrameParticles_Stub(Drawable&, int) { }
void SplashUnderWaterfalls_Stub(Drawable&, int) { }
