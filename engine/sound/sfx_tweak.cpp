#include "sound/sfx_tweak.h"

#include "sound/volume_tweak.h"
#include "tweak/tweak_registry.h"

SfxTweakVars SfxTweak;

namespace {

// The keys, by effect id.
constexpr const char* kKeys[] = {
    "menu1", "menu2", "charge", "explo_ship", "power_up", "checkpoint", "soak_up", "extra_life", "door_open",
    "rauschen", "wasserblub", "ehit1", "ehit2", "ehit3", "ehit_boss_norg", "ehit_boss_beam_norg", "ehit_boss_org1",
    "ehit_boss_org2", "ehit_boss_org3", "ehit_boss_beam_org", "explo_norg1", "explo_norg2", "explo_norg3", "explo_org1",
    "explo_org2", "explo_org3", "explo_kiste1", "explo_kiste2", "explo_schw_org", "boss_explo34", "boss_explo1256",
    "alarm", "kamikaze", "emove1b", "emove1e", "boss_beam", "ready",
};

constexpr auto kEntries = VolumeEntries(kKeys, SfxTweak.volume);

const TweakGroupDef kGroup{"sfx", kEntries};

} // namespace

void RegisterSfxTweak() { RegisterTweakGroup(kGroup); }
