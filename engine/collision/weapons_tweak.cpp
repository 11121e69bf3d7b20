/*
 * Holds the tuning values of the player's weapons and describes them to the tweak system.
 * WeaponsTweak is the storage that game code reads; a constant table ties its members to a text
 * name, a value kind and a default, and a group wraps that table under the name "weapons".
 * RegisterWeaponsTweak hands the group to the registry. A new value needs both a field in the
 * struct and an entry in the table.
 */
#include "collision/weapons_tweak.h"

#include "tweak/tweak_registry.h"

// Has no initialiser, so static storage leaves the members zero at program start. The numbers in
// the table below are data for the tweak system and reach these members only once it applies them.
WeaponsTweakVars WeaponsTweak;

namespace {

// A list entry names a whole array but carries one default. rocket_start_x is packed by weapon
// level: level 1 uses index 0, level 2 uses 1 and 2, level 3 uses 3 to 5, so level n starts at
// n(n-1)/2.
constexpr TweakEntry kEntries[] = {
    TwSpeed("shot_strength", WeaponsTweak.shot_strength, 200),
    TwInt("beam_strength", WeaponsTweak.beam_strength, 400, "Wenn Beam auf Gegner auftrifft und dabei verschwindget"),
    TwSpeed("beam_slice_strength", WeaponsTweak.beam_slice_strength, 100, "Wenn Beam durch einen Gegner durchgeht"),
    TwIntList("hypershot_strength", WeaponsTweak.hypershot_strength, 75),
    TwSpeedList("hyperbeam_strength", WeaponsTweak.hyperbeam_strength, 100),
    TwIntList("rocket_strength", WeaponsTweak.rocket_strength, 20),
    TwIntList("bomb_strength", WeaponsTweak.bomb_strength, 20),
    TwTime("rocket_lock", WeaponsTweak.rocket_lock, 45),
    TwIntList("rocket_start_x", WeaponsTweak.rocket_start_x, 0,
              "1. Wert fuer Stufe 1;   2. und 3. Wert fuer Stufe 2;    4., 5. und 6. Wert fuer Stufe 3"),
    TwSpeedList("rocket_start_x_speed", WeaponsTweak.rocket_start_x_speed, 256),
    TwSpeedList("rocket_start_y_speed", WeaponsTweak.rocket_start_y_speed, 850),
    TwTimeList("rocket_start_length", WeaponsTweak.rocket_start_length, 20),
    TwAccel("rocket_x_accel", WeaponsTweak.rocket_x_accel, 128),
    TwSpeed("rocket_x_max_speed", WeaponsTweak.rocket_x_max_speed, 15360),
    TwIntList("rocket_y_brake_mult", WeaponsTweak.rocket_y_brake_mult, 460),
    TwAccelList("rocket_y_accel", WeaponsTweak.rocket_y_accel, 96),
    TwSpeedList("rocket_y_max_speed", WeaponsTweak.rocket_y_max_speed, 640),
    TwTime("rocket_target_lock_time", WeaponsTweak.rocket_target_lock_time, 10,
           "In diesen Zeitintervallen wird jedes Mal ein neues Ziel ausgesucht und die Richtung, in geschleunigt wird, "
           "entsprechend festgelegt"),
    TwIntList("rocket_anvisierbereich", WeaponsTweak.rocket_anvisierbereich, 110),
    TwTime("bomb_lock", WeaponsTweak.bomb_lock, 25),
    TwIntList("bomb_start_x", WeaponsTweak.bomb_start_x, 16),
    TwIntList("bomb_start_y", WeaponsTweak.bomb_start_y, 8),
    TwTime("bomb_start_time", WeaponsTweak.bomb_start_time, 25),
    TwSpeedList("bomb_start_x_speed", WeaponsTweak.bomb_start_x_speed, 0),
    TwSpeedList("bomb_start_y_speed", WeaponsTweak.bomb_start_y_speed, 0),
    TwAccel("bomb_y_accel", WeaponsTweak.bomb_y_accel, 25),
    TwSpeed("bomb_y_max_speed", WeaponsTweak.bomb_y_max_speed, 25),
    TwAccelList("bomb_x_accel", WeaponsTweak.bomb_x_accel, 64),
    TwIntList("bomb_x_brake_mult", WeaponsTweak.bomb_x_brake_mult, 440),
    TwSpeedList("bomb_x_max_speed", WeaponsTweak.bomb_x_max_speed, 512),
    TwTime("bomb_target_lock_time", WeaponsTweak.bomb_target_lock_time, 25),
    TwIntList("bomb_anvisierbereich", WeaponsTweak.bomb_anvisierbereich, 110),
    TwSpeed("explosion_anim_speed", WeaponsTweak.explosion_anim_speed, 256),
    TwTime("explosion_hit_time", WeaponsTweak.explosion_hit_time, 8,
           "Bestimmt bei Explosionen von Raketen und Bomben\nbis zu welcher Explosions-Anim den Gegnern noch Energie abgezogen wird"),
    TwSpeedList("bounce_strength", WeaponsTweak.bounce_strength, 10),
    TwIntList("bounce_length", WeaponsTweak.bounce_length, 10),
    TwIntList("bounce_num_prall", WeaponsTweak.bounce_num_prall, 2),
    TwSpeed("bounce_speed", WeaponsTweak.bounce_speed, 10),
    TwInt("bounce_dy", WeaponsTweak.bounce_dy, 5),
    TwSpeedList("xray_strength", WeaponsTweak.xray_strength, 10),
    TwIntList("xray_length", WeaponsTweak.xray_length, 10),
    TwIntList("xray_num_prall", WeaponsTweak.xray_num_prall, 3),
    TwSpeed("xray_speed", WeaponsTweak.xray_speed, 10),
};

const TweakGroupDef kGroup{"weapons", kEntries};

} // namespace

// Registration is an explicit call, not the side effect of a static constructor, so start-up code
// decides when the group joins the registry.
void RegisterWeaponsTweak() { RegisterTweakGroup(kGroup); }
