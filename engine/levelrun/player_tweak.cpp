/*
 * Describes the ship's tuning values in one constant table, where a row joins a text name, a field
 * of PlayerTweak, a number and sometimes a German help text. The register function passes the
 * table on as one group, and the game reads the struct, not the table. The kind of helper used,
 * such as TwTime, TwSpeed or TwAccel, belongs to the meaning of the value, so a row copied for a
 * new field needs the helper that fits it.
 */
#include "levelrun/player_tweak.h"

#include "tweak/tweak_registry.h"

// Has static storage and no initialisers, so a read of start_lives or explode_time before the
// struct is filled gives 0.
PlayerTweakVars PlayerTweak;

namespace {

// Rows hold the address of a field, not its value; the address is a constant, which is what lets
// the table be constexpr. Row order does not decide which field a row belongs to, but a new field
// needs its own row to be reachable by name. charge_sfx_volume_falloff depends on
// charge_sfx_start_time: with 5, the minimum is 256 / 6 = 42.7, rounded up to 43, and 55 meets it.
// With a start time of 3 the minimum would be 64, so both rows have to change together.
constexpr TweakEntry kEntries[] = {
    TwInt("start_lives", PlayerTweak.start_lives, 4),
    TwInt("start_continues", PlayerTweak.start_continues, 4),
    TwSpeed("speed_low", PlayerTweak.speed_low, 2420),
    TwSpeed("speed_mid", PlayerTweak.speed_mid, 2420),
    TwSpeed("speed_high", PlayerTweak.speed_high, 2420),
    TwSpeed("anim_speed", PlayerTweak.anim_speed, 64),
    TwTime("shoot_lock_time", PlayerTweak.shoot_lock_time, 10),
    TwTime("charge_time", PlayerTweak.charge_time, 60),
    TwInt("charge_sfx_start_time", PlayerTweak.charge_sfx_start_time, 5),
    TwInt("charge_sfx_volume_falloff", PlayerTweak.charge_sfx_volume_falloff, 55,
          "Wenn man den Knopf losl\xE4\xDFt, wird der Charge-Soundeffekt nicht sofort beendet, weil es sonst ein 'Pop' im "
          "Sound gibt.\nStattdessen wird die Lautst\xE4rke des Soundeffekts mit dieser Geschwindigkeit auf 0 gesenkt.\n"
          "Der Wert muss mehr oder gleich (aufgerundet)(256 / (charge_sfx_start_time + 1)) sein."),
    TwSpeed("charge_blink_speed", PlayerTweak.charge_blink_speed, 30),
    TwInt("charge_blink_strength", PlayerTweak.charge_blink_strength, 128),
    TwTime("chain_timeout", PlayerTweak.chain_timeout, 25),
    TwInt("down_force_brake_mult", PlayerTweak.down_force_brake_mult, 480),
    TwAccel("max_down_force", PlayerTweak.max_down_force, 1024),
    TwTime("explode_time", PlayerTweak.explode_time, 60),
    TwTime("explode_time_with_wait", PlayerTweak.explode_time_with_wait, 140),
    TwAccel("flying_in_accel", PlayerTweak.flying_in_accel, 64),
    TwAccel("flying_in_brake", PlayerTweak.flying_in_brake, 64),
    TwSpeed("flying_in_max_speed", PlayerTweak.flying_in_max_speed, 2100),
    TwTime("wall_hit_count", PlayerTweak.wall_hit_count, 25),
    TwSpeed("wall_hit_blink_speed", PlayerTweak.wall_hit_blink_speed, 32),
    TwAccel("wall_hit_blink_accel", PlayerTweak.wall_hit_blink_accel, 8),
    TwSpeed("wall_hit_blink_max_speed", PlayerTweak.wall_hit_blink_max_speed, 96),
    TwTime("bounce_lock", PlayerTweak.bounce_lock, 45),
    TwTime("xray_lock", PlayerTweak.xray_lock, 45),
    TwSpeed("schuss_speed", PlayerTweak.schuss_speed, 8192),
    TwSpeed("hypershot_speed", PlayerTweak.hypershot_speed, 10240),
    TwSpeed("beam_speed", PlayerTweak.beam_speed, 10240),
    TwSpeed("hyperbeam_speed", PlayerTweak.hyperbeam_speed, 10240),
    TwIntList("life_get_score1000", PlayerTweak.life_get_score1000, 1, "In 1000 (z.B. 50 ^= 50000)"),
    TwInt("soak_start", PlayerTweak.soak_start, 10000),
    TwInt("soak_max", PlayerTweak.soak_max, 20000),
    TwSpeed("soak_regenerate", PlayerTweak.soak_regenerate, 20),
    TwIntList("soak_up", PlayerTweak.soak_up, 4000),
    TwTime("pad_absorb_blink_time", PlayerTweak.pad_absorb_blink_time, 5),
    // Soaking, the protector orbs and the trail weapons' budgets.
    TwSpeed("soak_degrade", PlayerTweak.soak_degrade, 10),
    TwAccel("soak_power_accel", PlayerTweak.soak_power_accel, 20),
    TwAccel("soak_power_brems", PlayerTweak.soak_power_brems, 20),
    TwSpeed("soak_power_max", PlayerTweak.soak_power_max, 200),
    TwIntList("soak_dist_atten", PlayerTweak.soak_dist_atten, 255,
              "Saugkraft abhaengig vom Abstand. Eingeteilt in 32 Pixel.\n"
              "Letzter Wert ist fuer 512 Pixel und mehr und sollte 0 sein."),
    TwInt("soak_blink_limit", PlayerTweak.soak_blink_limit, 5000),
    TwInt("soak_blink_strength", PlayerTweak.soak_blink_strength, 128),
    TwSpeed("soak_blink_strength_accel", PlayerTweak.soak_blink_strength_accel, 8),
    TwSpeed("soak_blink_speed", PlayerTweak.soak_blink_speed, 30),
    TwInt("soak_activate_color_strength", PlayerTweak.soak_activate_color_strength, 200),
    TwSpeed("soak_activate_color_speed", PlayerTweak.soak_activate_color_speed, 9),
    TwSpeed("pad_max_speed", PlayerTweak.pad_max_speed, 2500),
    TwAccel("pad_accel", PlayerTweak.pad_accel, 512),
    TwInt("bounce_length_lock", PlayerTweak.bounce_length_lock, 200),
    TwInt("xray_length_lock", PlayerTweak.xray_length_lock, 200),
};

// Group and table have static storage, so they stay valid for the whole program even if the
// registry keeps a reference to them. The unnamed namespace lets the other tuning files use the
// same two names without a clash at link time.
const TweakGroupDef kGroup{"player", kEntries};

} // namespace

void RegisterPlayerTweak() { RegisterTweakGroup(kGroup); }
