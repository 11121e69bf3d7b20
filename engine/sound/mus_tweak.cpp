#include "sound/mus_tweak.h"

#include "tweak/tweak_registry.h"

MusTweakVars MusTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwHeading("Volumes"),
    TwRangedByte("stage1", MusTweak.volume[0], 255, 0, 255),
    TwRangedByte("boss1", MusTweak.volume[1], 255, 0, 255),
    TwRangedByte("stage2", MusTweak.volume[2], 255, 0, 255),
    TwRangedByte("boss2", MusTweak.volume[3], 255, 0, 255),
    TwRangedByte("stage3", MusTweak.volume[4], 255, 0, 255),
    TwRangedByte("boss3", MusTweak.volume[5], 255, 0, 255),
    TwRangedByte("stage4", MusTweak.volume[6], 255, 0, 255),
    TwRangedByte("boss4", MusTweak.volume[7], 255, 0, 255),
    TwRangedByte("stage5", MusTweak.volume[8], 255, 0, 255),
    TwRangedByte("boss5", MusTweak.volume[9], 255, 0, 255),
    TwRangedByte("stage6", MusTweak.volume[10], 255, 0, 255),
    TwRangedByte("boss6", MusTweak.volume[11], 255, 0, 255),
    TwRangedByte("title", MusTweak.volume[12], 255, 0, 255),
    TwRangedByte("highscore", MusTweak.volume[13], 255, 0, 255),
    TwRangedByte("gameover", MusTweak.volume[14], 255, 0, 255),
    TwRangedByte("fanfare", MusTweak.volume[15], 255, 0, 255),
    TwRangedByte("credits", MusTweak.volume[16], 255, 0, 255),
};

const TweakGroupDef kGroup{"mus", kEntries};

} // namespace

void RegisterMusTweak() { RegisterTweakGroup(kGroup); }
