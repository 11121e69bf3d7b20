#include "render/stubs_render.h"

RenderTweak_Stub RenderTweakValues_Stub;
Drawable* ReflectShip_Stub = nullptr;
uint8_t ShipShownFrame_Stub = 255;


DebugOverlayFlags_Stub DebugOverlayFlags_Stub_Values;
int32_t BossEnergyTweak_Stub[6] = {1000, 1000, 1000, 1000, 1000, 1000};
