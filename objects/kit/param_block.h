// Parameter blocks: runs of tuning keys that several groups share (the knob
// shots, the mines, the charge-ups and beams). A block is a struct of int32_t
// fields; each group that holds the run has one instance, and the type reads
// the instance its spawn parameter or level selects. The descriptor entries
// of a run are written once by a function that takes the instance, so every
// group binds the same keys in the same order to its own struct.
#pragma once

#include <array>
#include <cstdint>

// The big knob-shot families (boss1_knubbelshot, knubbelshot_rotatecannon,
// knubbelshot_korallus, knubbelshot_biggor): one block each, chosen by p3.
// The knob cannons' groups that hold the same run bind their own instance.
struct KnobParams {
    int32_t speed;
    int32_t plop_away_period;
    int32_t homing_period;
    int32_t homing_period2;
    int32_t non_homing_time;
    int32_t angle_accel;
    int32_t schwing_speed;
    int32_t schwing_max_angle;
    int32_t soak_add;
    int32_t soak_score;
    int32_t soak_force;
    uint8_t soak_len;
};

// The parameter block of a mine type (mine_l1, mine, mine_l6, mine_b6): the
// mine's keys, then the bullet part its bullets read. fly_speed, anim_speed
// and timeout have keys only in mine_b6 and stay 0 elsewhere.
struct MineParams {
    int32_t move_speed;
    int32_t move_angle_speed;
    int32_t fly_speed;
    int32_t anim_speed;
    int32_t energy;
    int32_t score;
    int32_t num_bullets;
    int32_t bullets_start_dist;
    int32_t timeout;
    int32_t bullet_start_speed;
    int32_t bullet_accel;
    int32_t bullet_max_speed;
    int32_t bullet_soak_force;
    int32_t bullet_soak_add;
    int32_t bullet_soak_score;
    uint8_t bullet_soak_len;
    int32_t bullet_zoom_start;
    int32_t bullet_zoom_speed;
};

// The charge-up run at the head of every charge group, and the beam keys
// that follow it.
struct ChargeParams {
    int32_t auflad_dposition;
    int32_t auflad_radius_x;
    int32_t auflad_radius_y;
    int32_t auflad_radius_rand;
    int32_t auflad_strength;
    int32_t auflad_time;
    int32_t auflad_time_to_laser;
    int32_t auflad_strongest_time;
    int32_t auflad_part_fly_speed;
    int32_t auflad_part_shrink_speed;
    int32_t auflad_part_shrink_speed_rand;
    int32_t auflad_part_angle_range;
    int32_t speed;  // beam speed (laser_speed in boss3_abwehr)
    uint32_t color; // beam colour (laser_color in boss3_abwehr)
};
