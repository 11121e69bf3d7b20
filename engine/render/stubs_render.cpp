#include "render/stubs_render.h"

RenderTweak_Stub RenderTweakValues_Stub;
Drawable* ReflectPod_Stub = nullptr;
Drawable* ReflectOrbs_Stub[2] = {nullptr, nullptr};
uint8_t PodShownFrame_Stub = 255;

int32_t PodSliceMax_Stub = 100;
int32_t BossEnergyTweak_Stub[6] = {1000, 1000, 1000, 1000, 1000, 1000};
