// Stand-ins for the effects module (blasts, splashes) until it is linked
// in: the player side calls these three and nothing else of it. Each does
// nothing; the callers record their calls in the call-order log.
#pragma once

#include <cstdint>

struct Drawable;

// A blast of size 0..2 at (x, y) level px on the given depth layer.
void SpawnBlast_Stub(int32_t x, int32_t y, uint8_t depthLayer, int size);
// The ship's splashes on the water line and under the waterfalls that push it.
void EmitFrameParticles_Stub(Drawable& record, int frameDelta);
void SplashUnderWaterfalls_Stub(Drawable& record, int frameDelta);
