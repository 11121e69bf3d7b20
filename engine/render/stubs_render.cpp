#include "render/stubs_render.h"

RenderTweak_Stub RenderTweakValues_Stub;
Drawable* ReflectShip_Stub = nullptr;
Drawable* ReflectPod_Stub = nullptr;
Drawable* ReflectOrbs_Stub[2] = {nullptr, nullptr};
uint8_t ShipShownFrame_Stub = 255;
uint8_t PodShownFrame_Stub = 255;

void DrawBlastCores_Stub() {}
void DrawBlasts_Stub() {}
void DrawStars_Stub() {}
void DrawWater_Stub() {}
int32_t WaterLevel_Stub() { return 400; }

DebugOverlayFlags_Stub DebugOverlayFlags_Stub_Values;
int32_t PodSlice_Stub = 0;
int32_t PodSliceMax_Stub = 100;
uint8_t ChainDigits_Stub[2][9] = {};
bool ChainRunning_Stub[2] = {false, false};
int32_t BossEnergyTweak_Stub[6] = {1000, 1000, 1000, 1000, 1000, 1000};
void DebugDrawSplines_Stub() {}
void DrawDebugMenu_Stub() {}
