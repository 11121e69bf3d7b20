/*
 * Ties the bounds of five scroll ranges to the fields of Level3Tweak and registers them as group
 * "level3".
 */
#include "levelrun/level3_tweak.h"

#include "tweak/tweak_registry.h"

Level3TweakVars Level3Tweak;

namespace {

// Both bounds belong to the zone. By default zones 1, 3 and 5 share 4000..6000, and RestartSetUp
// takes the first match, so scroll x 5000 gives index 0.
constexpr TweakEntry kEntries[] = {
    TwInt("dunkelheit1_lx", Level3Tweak.dunkelheit1_lx, 4000),
    TwInt("dunkelheit1_rx", Level3Tweak.dunkelheit1_rx, 6000),
    TwInt("dunkelheit2_lx", Level3Tweak.dunkelheit2_lx, 8000),
    TwInt("dunkelheit2_rx", Level3Tweak.dunkelheit2_rx, 9000),
    TwInt("dunkelheit3_lx", Level3Tweak.dunkelheit3_lx, 4000),
    TwInt("dunkelheit3_rx", Level3Tweak.dunkelheit3_rx, 6000),
    TwInt("dunkelheit4_lx", Level3Tweak.dunkelheit4_lx, 8000),
    TwInt("dunkelheit4_rx", Level3Tweak.dunkelheit4_rx, 9000),
    TwInt("dunkelheit5_lx", Level3Tweak.dunkelheit5_lx, 4000),
    TwInt("dunkelheit5_rx", Level3Tweak.dunkelheit5_rx, 6000),
};

const TweakGroupDef kGroup{"level3", kEntries};

} // namespace

void RegisterLevel3Tweak() { RegisterTweakGroup(kGroup); }
