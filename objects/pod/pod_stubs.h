// Stand-ins for what the pod needs from the player side, which is not
// linked in yet: the ship's score and the charge effects with their tuning
// groups. The callers record score calls in the call-order log with their
// values; the stand-ins themselves do only what is noted.
#pragma once

#include <cstdint>

struct ChargeEffect;

// Points straight to the ship's score (adds them to the score digits).
void PodAddScore_Stub(uint32_t points);
// A charge effect of the given group (1 pod_auflad, 2 pod_auflad2) set up
// at (x, y) level px; does nothing.
void PodInitChargeEffect_Stub(ChargeEffect& effect, uint8_t group, int32_t x, int32_t y, uint32_t colourA,
                              uint32_t seedParameter);
// One step of a charge effect with the given force at (x, y); does nothing.
void PodUpdateChargeEffect_Stub(ChargeEffect& effect, int32_t force, int32_t x, int32_t y, bool curve);
// The charge groups' keys `dx` (entry by pod level - 1) and `max_force`:
// 0 and 512 until the charge groups are registered.
int32_t PodChargeGroupDx_Stub(uint8_t group, int entry);
int32_t PodChargeGroupMaxForce_Stub(uint8_t group);
