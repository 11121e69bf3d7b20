// Water splashes: objects that touch the water line of levels 2 and 5 throw
// up particles. Each function does nothing unless the object is on screen,
// gives the object a particle emitter on first use (nothing when none is
// free), and puts its particles at the water line W - 6 (W the water level in
// px). The variant of the k-th particle of a call is ((frame counter >> 2) +
// k) & 3, with the level run's frame counter.
#pragma once

#include <cstdint>

struct Drawable;

// A row of drops along the water line under the object: (width + 8) / 9
// particles 9 px apart from x + 3, then one at x + 3 and one at x + width + 2.
void EmitWaterLineParticles(Drawable& object, int32_t width);

// Drops where the frame (first frame + delta; fatal error 21 past the bank's
// frames) crosses the water line: the opaque span of the row at W, widened
// by the rows above and below, from a (left) to b (right, exclusive). With
// n = (b - a + 5) / 9 (above 255: fatal error 21) the drops lie at a + 4 +
// 9k for k < n, then one at each end (a and b - 1). Rows without pixels add
// nothing; nothing when b - a - 3 <= 0.
void EmitFrameParticles(Drawable& object, int delta);

// Spray where the object is under a waterfall that pushes the ship: over
// the horizontal overlap of the frame and each waterfall, in columns 12 px
// apart starting at overlap left + (random A step >> 8) mod 6 + 6 x (frame
// counter & 1), a particle of kind 4 6 px above the bottom of the column's
// opaque span wherever that span ends above W. One random A step per
// waterfall with an overlap; one random B step per particle.
void SplashUnderWaterfalls(Drawable& object, int delta);
