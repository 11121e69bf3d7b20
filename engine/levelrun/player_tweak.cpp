#include "levelrun/player_tweak.h"

#include "tweak/tweak_registry.h"

PlayerTweakVars PlayerTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwInt("start_lives", PlayerTweak.start_lives, 4),
    TwInt("start_continues", PlayerTweak.start_continues, 4),
    TwTime("explode_time_with_wait", PlayerTweak.explode_time_with_wait, 140),
    TwInt("soak_max", PlayerTweak.soak_max, 20000),
    TwTime("pad_absorb_blink_time", PlayerTweak.pad_absorb_blink_time, 5),
    TwTime("charge_time", PlayerTweak.charge_time, 60),
    TwInt("charge_blink_strength", PlayerTweak.charge_blink_strength, 128),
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

const TweakGroupDef kGroup{"player", kEntries};

} // namespace

void RegisterPlayerTweak() { RegisterTweakGroup(kGroup); }
