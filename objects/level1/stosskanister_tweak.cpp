/*
 * Binds one list of seven tuning entries to two separate globals, and RegisterStosskanisterTweaks
 * hands both groups to the tweak registry. Both globals have static storage, so they hold zeros
 * until something fills them.
 */
#include "level1/stosskanister_tweak.h"

#include "tweak/tweak_registry.h"

StosskanisterTweakVars StosskanisterTweak;
StosskanisterTweakVars StosskanisterL6Tweak;

namespace {

// One macro serves both globals, so the two groups cannot drift apart in their keys or numbers.
#define STOSSKANISTER_ENTRIES(v)                                                                                       \
    TwInt("score", v.score, 10), TwSpeed("speed", v.speed, 512), TwSpeed("angle_speed", v.angle_speed, 8),             \
        TwSpeed("stoss_speed", v.stoss_speed, 8192), TwInt("brake_mult", v.brake_mult, 300),                           \
        TwInt("energy", v.energy, 600), TwTime("explode_time", v.explode_time, 30)

constexpr TweakEntry kStosskanister[] = {STOSSKANISTER_ENTRIES(StosskanisterTweak)};
constexpr TweakEntry kStosskanisterL6[] = {STOSSKANISTER_ENTRIES(StosskanisterL6Tweak)};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.stosskanister", kStosskanister},
    {"enemies_l6.stosskanister_l6", kStosskanisterL6},
};

} // namespace

void RegisterStosskanisterTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
