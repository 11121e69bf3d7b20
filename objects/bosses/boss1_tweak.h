// Boss 1's tuning: its own keys of the group enemies_l1.boss1 (the common
// boss keys are BossTweak[0]) and the tactic and weapon groups. The beam
// groups (boss1_laserbeam, boss1_hominglaser) belong to the beams module and
// boss1_knubbelshot to the bullets module.
#pragma once

#include <array>
#include <cstdint>

#include "tweak/tweak_entry.h"

// These fields get their keys and defaults from BOSS1_OWN_ENTRIES, not from a table in
// boss1_tweak.cpp, so a new field needs a new line in that macro.
struct Boss1TweakVars {
    int32_t phase3_energy_boundary;
    // By its hint, the explosion time for when the Zangen come off.
    int32_t zangen_explode_time;
    int32_t zangen_explode_pre_wait1;
    int32_t zangen_explode_pre_wait2;
    int32_t zangen_explode_aue_start_time;
    int32_t zangen_explode_aue_time;
    int32_t zangen_pod_slice;
};
extern Boss1TweakVars Boss1Tweak;

struct Boss1LaserbeamTaktikVars {
    int32_t pre_wait;
    int32_t post_wait;
    // Registered as a signed value, so it may be negative.
    int32_t dx;
};
extern Boss1LaserbeamTaktikVars Boss1TaktikLaserbeam;

struct Boss1HomingshotsTaktikVars {
    int32_t pre_wait;
    int32_t shot_wait;
    int32_t laserbeam_wait;
    int32_t post_wait;
};
extern Boss1HomingshotsTaktikVars Boss1TaktikHomingshots;

constexpr int kBoss1ShotTables = 8;
// Equal to the upper limit of 48 named in the hint of num_shots; change the length and that hint
// together.
constexpr int kBoss1ShotTableLength = 48;

struct Boss1ZangenTaktikVars {
    int32_t pre_wait;
    int32_t anim_wait;
    int32_t pre_shoot_wait;
    int32_t shoot_wait;
    int32_t num_shots;
    int32_t post_shoot_wait;
    int32_t post_wait;
    int32_t accel;
    int32_t brake;
    int32_t max_speed;
    // One code per byte, 8 rows of 48, so 384 bytes. By their hints, rows 0 to 5 hold 0 for no
    // shot or 1 to 5 for an angle from -45 to 45 degrees, while rows 6 and 7 hold just 0 for no
    // shot or 1 for a shot.
    std::array<std::array<uint8_t, kBoss1ShotTableLength>, kBoss1ShotTables> shoot_table;
    int32_t knubbel_helligkeit_plus;
    int32_t knubbel_helligkeit_minus;
    // knubbel_helligkeit is KnubbelHelligkeit (engine/render), read by the level drawing.
};
extern Boss1ZangenTaktikVars Boss1TaktikZangen;

// The keys for these fields are filed under the homing laser, in the group
// boss1_taktik_hominglaser_premove.
struct Boss1PremoveTaktikVars {
    int32_t pre_wait;
    int32_t post_wait;
    int32_t distance;
    int32_t max_speed;
    int32_t accel;
    int32_t brake;
};
extern Boss1PremoveTaktikVars Boss1TaktikPremove;

struct Boss1HominglaserTaktikVars {
    int32_t pre_wait;
    int32_t shot_wait;
    int32_t salve_shot_wait;
    int32_t laserbeam_wait;
    int32_t post_wait;
    int32_t dx;
    int32_t dy;
};
extern Boss1HominglaserTaktikVars Boss1TaktikHominglaser;

struct Boss1HomingshotTweakVars {
    int32_t speed;
    int32_t homing_period;
    int32_t homing_period2;
    int32_t non_homing_time;
    int32_t soak_add;
    int32_t soak_score;
};
extern Boss1HomingshotTweakVars Boss1HomingshotTweak;

// Boss 1's own keys, appended to the common keys of enemies_l1.boss1.
#define BOSS1_OWN_ENTRIES                                                                                              \
    TwInt("phase3_energy_boundary", Boss1Tweak.phase3_energy_boundary, 40),                                            \
        TwTime("zangen_explode_time", Boss1Tweak.zangen_explode_time, 100, "Explodierzeit, wenn die Zangen abgehen"),  \
        TwTime("zangen_explode_pre_wait1", Boss1Tweak.zangen_explode_pre_wait1, 10),                                   \
        TwTime("zangen_explode_pre_wait2", Boss1Tweak.zangen_explode_pre_wait2, 10),                                   \
        TwTime("zangen_explode_aue_start_time", Boss1Tweak.zangen_explode_aue_start_time, 20),                         \
        TwTime("zangen_explode_aue_time", Boss1Tweak.zangen_explode_aue_time, 20),                                     \
        TwSpeed("zangen_pod_slice", Boss1Tweak.zangen_pod_slice, 100)

// Covers the tactic groups and the homing shot. The fields of Boss1Tweak get their keys through
// RegisterBossTweaks, so boss 1 needs both calls.
void RegisterBoss1Tweaks();
