#include "frontend/ranking_tweak.h"

#include "tweak/tweak_registry.h"

RankingTweakVars RankingTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwSpeed("music_fade_in_speed", RankingTweak.music_fade_in_speed, 0),
    TwSpeed("music_fade_out_speed", RankingTweak.music_fade_out_speed, 0),
};

const TweakGroupDef kGroup{"ranking", kEntries};

} // namespace

void RegisterRankingTweak() { RegisterTweakGroup(kGroup); }
