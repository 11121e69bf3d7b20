/*
 * Defines the effects' tuning values and six boss energies of 1000.
 */
#include "render/stubs_render.h"

RenderTweak_Stub RenderTweakValues_Stub;
int32_t BossEnergyTweak_Stub[6] = {1000, 1000, 1000, 1000, 1000, 1000};
