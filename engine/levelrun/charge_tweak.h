// The tweak groups of the charge effects: "beam_auflad" (the ship's beam
// charge) and "pod_auflad", "pod_auflad2" (the pod's two soak clouds). The
// three share one layout; the ship's has one more offset and a start time.
#pragma once

#include <array>
#include <cstdint>

struct BeamAufladTweakVars {
    std::array<int32_t, 3> min_force; // class limits, ascending
    int32_t max_force;
    std::array<int32_t, 3> speed; // by particle class
    std::array<int32_t, 4> dx;    // centre offset by pod level
    int32_t angle_range;
    int32_t dist;
    int32_t dist_rand; // at least 1
    int32_t plus_dist;
    int32_t add_speed;
    int32_t start_time; // steps of holding before the particles start
};

struct PodAufladTweakVars {
    std::array<int32_t, 3> min_force;
    int32_t max_force;
    std::array<int32_t, 3> speed;
    std::array<int32_t, 3> dx;
    int32_t angle_range;
    int32_t dist;
    int32_t dist_rand;
    int32_t plus_dist;
    int32_t add_speed;
    int32_t start_time;
};

extern BeamAufladTweakVars BeamAufladTweak;
extern PodAufladTweakVars PodAufladTweak;
extern PodAufladTweakVars PodAuflad2Tweak;

void RegisterChargeTweaks();
