/*
 * Logs each blast or explosion sound in the call trace before passing it to the effects module,
 * and works out the corner that centres a blast on a record.
 */
#include "kit/effects_calls.h"

#include "effects/blasts.h"
#include "levelrun/call_trace.h"
#include "objects/drawable.h"

void ObjectBlast(int32_t x, int32_t y, int layer, int size)
{
    TraceCall("SpawnBlast", {x, y, layer, size});
    SpawnBlast(x, y, layer, size);
}

void ObjectExploSfx(int32_t x, int32_t volume)
{
    TraceCall("PlayExploSfx", {x, volume});
    PlayExploSfx(x, volume);
}

void ObjectOrganicExploSfx(int32_t x, int32_t volume)
{
    TraceCall("PlayOrganicExploSfx", {x, volume});
    PlayOrganicExploSfx(x, volume);
}

void BlastAtCentre(const Drawable& r)
{
    // Positions are in 1/512 px, hence the shift; a 20 px wide record gives -56 >> 1 = -28, so the
    // blast starts 28 px to its left.
    ObjectBlast((r.x >> 9) + ((int32_t(r.width) - 76) >> 1), (r.y >> 9) + ((int32_t(r.height) - 76) >> 1),
                    r.depthLayer, 0);
}

void MidBlastAtCentre(const Drawable& r)
{
    ObjectBlast((r.x >> 9) + ((int32_t(r.width) - 128) >> 1), (r.y >> 9) + ((int32_t(r.height) - 128) >> 1),
                    r.depthLayer, 1);
}
