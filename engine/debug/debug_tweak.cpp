/*
 * Stores the debug switches and registers them as the tweak group "debug", each off by default.
 * The debug menu works on its own copies, so a change made there reaches these variables only
 * through CopyDebugMenuBack.
 */
#include "debug/debug_tweak.h"

#include "tweak/tweak_registry.h"

DebugTweakVars DebugTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwBool("invincible", DebugTweak.invincible, false),
    TwBool("show_boss_energy", DebugTweak.show_boss_energy, false),
    TwBool("show_num_enemies", DebugTweak.show_num_enemies, false),
    TwBool("show_positions", DebugTweak.show_positions, false),
    TwBool("show_splines", DebugTweak.show_splines, false),
    TwBool("show_pod_slice", DebugTweak.show_pod_slice, false),
    TwBool("show_chains", DebugTweak.show_chains, false),
    TwBool("show_enemies", DebugTweak.show_enemies, false),
    TwBool("stop_enemies", DebugTweak.stop_enemies, false),
};

const TweakGroupDef kGroup{"debug", kEntries};

} // namespace

void RegisterDebugTweak() { RegisterTweakGroup(kGroup); }
