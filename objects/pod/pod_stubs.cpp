#include "pod_stubs.h"

#include "objects/player_records.h"

void PodAddScore_Stub(uint32_t points) { AddScoreDigits(Ship.score, MakeScoreDigits(points)); }
void PodInitChargeEffect_Stub(ChargeEffect&, uint8_t, int32_t, int32_t, uint32_t, uint32_t) { }
void PodUpdateChargeEffect_Stub(ChargeEffect&, int32_t, int32_t, int32_t, bool) { }
int32_t PodChargeGroupDx_Stub(uint8_t, int) { return 0; }
int32_t PodChargeGroupMaxForce_Stub(uint8_t) { return 512; }
