/*
 * Describes the loops override to the tweak registry as a byte from 0 to 4, whose default of 4
 * means no override.
 */
#include "startup/save_data_overwrite_tweak.h"

#include "tweak/tweak_registry.h"

SaveDataOverwriteTweakVars SaveDataOverwriteTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwRangedByte("num_loops", SaveDataOverwriteTweak.num_loops, 4, 0, 4, "Anzahl geschaffter Loops ueberschreiben. (Auf 4 setzen fuer nicht-ueberschreiben)"),
};

const TweakGroupDef kGroup{"save_data_overwrite", kEntries};

} // namespace

void RegisterSaveDataOverwriteTweak() { RegisterTweakGroup(kGroup); }
