/*
 * Offers each effect's volume byte as an entry of the tweak group "sfx" and registers the group.
 */
#include "sound/sfx_tweak.h"

#include "sound/sfx.h"
#include "sound/volume_tweak.h"
#include "tweak/tweak_registry.h"

SfxTweakVars SfxTweak;

namespace {

constexpr auto kEntries = VolumeEntries(kSfxTable, SfxTweak.volume);

const TweakGroupDef kGroup{"sfx", kEntries};

} // namespace

void RegisterSfxTweak() { RegisterTweakGroup(kGroup); }
