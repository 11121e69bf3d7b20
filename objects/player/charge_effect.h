// Charge effects: particles that gather toward a centre at a rate set by a
// force the owner passes every step (the ship's beam charge, the pod's soak
// clouds), and the ship's looping charge sound on a reserved sound slot.
#pragma once

#include "kit/shared_behaviours.h" // DrawNothing

#include <cstdint>

#include "objects/player_records.h"

// Charge groups of ChargeEffect::group.
constexpr uint8_t kChargeBeam = 0; // beam_auflad
constexpr uint8_t kChargePod = 1;  // pod_auflad
constexpr uint8_t kChargePod2 = 2; // pod_auflad2

// The shared table that turns a uniform index into a value 0..255 shaped
// like the fade weight curve. Built on first use; always the same table.
const uint8_t* ChargeFadeCurve();

void CreateChargeEffect(ChargeEffect& effect, uint8_t group, int32_t centreX, int32_t centreY, uint32_t colourA,
                        uint32_t seedParameter);
void UpdateChargeEffect(ChargeEffect& effect, int32_t force, int32_t centreX, int32_t centreY, bool curve);
void SpawnChargeParticle(ChargeEffect& effect, int classLimit, bool curve);
void DrawChargeEffect(Drawable& effect);

// The ship's charge sound.
void StartChargeSfx();
void ReleaseChargeSfx();
void UpdateChargeSfx();

void RegisterChargeCallbacks();
