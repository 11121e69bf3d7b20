/*
 * Records requests for blasts and explosion sounds in the call trace and does nothing more with
 * them, after centring those made for a record.
 */
#include "kit/effects_stub.h"

#include "levelrun/call_trace.h"
#include "objects/drawable.h"

void SpawnBlast_Stub(int32_t x, int32_t y, int layer, int size)
{
    TraceCall("SpawnBlast", {x, y, layer, size});
}

void PlayExploSfx_Stub(int32_t x, int32_t volume)
{
    TraceCall("PlayExploSfx", {x, volume});
}

void PlayOrganicExploSfx_Stub(int32_t x, int32_t volume)
{
    TraceCall("PlayOrganicExploSfx", {x, volume});
}

void BlastAtCentre(const Drawable& r)
{
    SpawnBlast_Stub((r.x >> 9) + ((int32_t(r.width) - 76) >> 1), (r.y >> 9) + ((int32_t(r.height) - 76) >> 1),
                    r.depthLayer, 0);
}

void MidBlastAtCentre(const Drawable& r)
{
    // A 127 px wide record gives -1 >> 1 = -1 and a 129 px one gives 0.
    SpawnBlast_Stub((r.x >> 9) + ((int32_t(r.width) - 128) >> 1), (r.y >> 9) + ((int32_t(r.height) - 128) >> 1),
                    r.depthLayer, 1);
}
