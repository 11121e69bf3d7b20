#include "sound/sfx_tweak.h"

#include "tweak/tweak_registry.h"

SfxTweakVars SfxTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwHeading("Volumes"),
    TwRangedByte("menu1", SfxTweak.volume[0], 255, 0, 255),
    TwRangedByte("menu2", SfxTweak.volume[1], 255, 0, 255),
    TwRangedByte("charge", SfxTweak.volume[2], 255, 0, 255),
    TwRangedByte("explo_ship", SfxTweak.volume[3], 255, 0, 255),
    TwRangedByte("power_up", SfxTweak.volume[4], 255, 0, 255),
    TwRangedByte("checkpoint", SfxTweak.volume[5], 255, 0, 255),
    TwRangedByte("soak_up", SfxTweak.volume[6], 255, 0, 255),
    TwRangedByte("extra_life", SfxTweak.volume[7], 255, 0, 255),
    TwRangedByte("door_open", SfxTweak.volume[8], 255, 0, 255),
    TwRangedByte("rauschen", SfxTweak.volume[9], 255, 0, 255),
    TwRangedByte("wasserblub", SfxTweak.volume[10], 255, 0, 255),
    TwRangedByte("ehit1", SfxTweak.volume[11], 255, 0, 255),
    TwRangedByte("ehit2", SfxTweak.volume[12], 255, 0, 255),
    TwRangedByte("ehit3", SfxTweak.volume[13], 255, 0, 255),
    TwRangedByte("ehit_boss_norg", SfxTweak.volume[14], 255, 0, 255),
    TwRangedByte("ehit_boss_beam_norg", SfxTweak.volume[15], 255, 0, 255),
    TwRangedByte("ehit_boss_org1", SfxTweak.volume[16], 255, 0, 255),
    TwRangedByte("ehit_boss_org2", SfxTweak.volume[17], 255, 0, 255),
    TwRangedByte("ehit_boss_org3", SfxTweak.volume[18], 255, 0, 255),
    TwRangedByte("ehit_boss_beam_org", SfxTweak.volume[19], 255, 0, 255),
    TwRangedByte("explo_norg1", SfxTweak.volume[20], 255, 0, 255),
    TwRangedByte("explo_norg2", SfxTweak.volume[21], 255, 0, 255),
    TwRangedByte("explo_norg3", SfxTweak.volume[22], 255, 0, 255),
    TwRangedByte("explo_org1", SfxTweak.volume[23], 255, 0, 255),
    TwRangedByte("explo_org2", SfxTweak.volume[24], 255, 0, 255),
    TwRangedByte("explo_org3", SfxTweak.volume[25], 255, 0, 255),
    TwRangedByte("explo_kiste1", SfxTweak.volume[26], 255, 0, 255),
    TwRangedByte("explo_kiste2", SfxTweak.volume[27], 255, 0, 255),
    TwRangedByte("explo_schw_org", SfxTweak.volume[28], 255, 0, 255),
    TwRangedByte("boss_explo34", SfxTweak.volume[29], 255, 0, 255),
    TwRangedByte("boss_explo1256", SfxTweak.volume[30], 255, 0, 255),
    TwRangedByte("alarm", SfxTweak.volume[31], 255, 0, 255),
    TwRangedByte("kamikaze", SfxTweak.volume[32], 255, 0, 255),
    TwRangedByte("emove1b", SfxTweak.volume[33], 255, 0, 255),
    TwRangedByte("emove1e", SfxTweak.volume[34], 255, 0, 255),
    TwRangedByte("boss_beam", SfxTweak.volume[35], 255, 0, 255),
    TwRangedByte("ready", SfxTweak.volume[36], 255, 0, 255),
};

const TweakGroupDef kGroup{"sfx", kEntries};

} // namespace

void RegisterSfxTweak() { RegisterTweakGroup(kGroup); }
