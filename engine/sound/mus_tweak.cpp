#include "sound/mus_tweak.h"

#include "sound/volume_tweak.h"
#include "tweak/tweak_registry.h"

MusTweakVars MusTweak;

namespace {

// The keys, by track number.
constexpr const char* kKeys[] = {
    "stage1", "boss1", "stage2", "boss2", "stage3", "boss3", "stage4", "boss4", "stage5", "boss5", "stage6", "boss6",
    "title", "highscore", "gameover", "fanfare", "credits",
};

constexpr auto kEntries = VolumeEntries(kKeys, MusTweak.volume);

const TweakGroupDef kGroup{"mus", kEntries};

} // namespace

void RegisterMusTweak() { RegisterTweakGroup(kGroup); }
