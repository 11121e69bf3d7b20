// Tuning of the charge-ups and beams: each charge group begins with the
// twelve charge-up keys and goes on with the beam's speed and colour; the
// brick-beam groups hold eight-entry lists by pattern.
#pragma once

#include <array>
#include <cstdint>

#include "kit/param_block.h"

extern ChargeParams Boss1LaserbeamTweak;     // enemies_l1.boss1_laserbeam
extern ChargeParams Boss1HominglaserTweak;   // enemies_l1.boss1_hominglaser
extern ChargeParams AnvisierblumeTweak;      // enemies_l2.anvisierblume
extern ChargeParams Boss3ShortlaserTweak;    // enemies_l3.boss3_shortlaser
extern ChargeParams Boss3AbwehrTweak;        // enemies_l3.boss3_abwehr (laser_speed, laser_color)
extern ChargeParams Boss4AnvisierblubbTweak; // enemies_l4.boss4_anvisierblubb
extern ChargeParams Boss6BeamTweak;          // enemies_l6.boss6_beam
extern ChargeParams Boss6AnvisiblubbTweak;   // enemies_l6.boss6_anvisiblubb
extern ChargeParams DimantChargeTweak;       // enemies_l4.dimant (charge keys only)
extern ChargeParams HugecannonChargeTweak;   // enemies_l4.hugecannon (charge keys only)

struct BrickbeamTweakVars {
    std::array<int32_t, 8> angle_start;
    std::array<int32_t, 8> angle_end;
    std::array<int32_t, 8> angle_speed;
    std::array<int32_t, 8> start_delay;
    std::array<int32_t, 8> end_delay;
    std::array<int32_t, 8> strahl_speed;
    std::array<int32_t, 8> strahl_period;
    std::array<int32_t, 8> strahl_mid_length;
    uint32_t strahl_color;
};
extern BrickbeamTweakVars Boss3BrickbeamTweak;
extern BrickbeamTweakVars Boss6BrickbeamTweak;

void RegisterBeamTweaks();
