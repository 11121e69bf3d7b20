/*
 * Offers the volume of each music track as a tweak entry in the group "mus" and registers it.
 */
#include "sound/mus_tweak.h"

#include "sound/music.h"
#include "sound/volume_tweak.h"
#include "tweak/tweak_registry.h"

MusTweakVars MusTweak;

namespace {

constexpr auto kEntries = VolumeEntries(kMusicTracks, MusTweak.volume);

const TweakGroupDef kGroup{"mus", kEntries};

} // namespace

void RegisterMusTweak() { RegisterTweakGroup(kGroup); }
