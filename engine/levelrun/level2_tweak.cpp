#include "levelrun/level2_tweak.h"

#include "tweak/tweak_registry.h"

Level2TweakVars Level2Tweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwInt("brocken_color_x1", Level2Tweak.brocken_color_x1, 700),
    TwInt("brocken_color_x2", Level2Tweak.brocken_color_x2, 1300),
};

const TweakGroupDef kGroup{"level2", kEntries};

} // namespace

void RegisterLevel2Tweak() { RegisterTweakGroup(kGroup); }
