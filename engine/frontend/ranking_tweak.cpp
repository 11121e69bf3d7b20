/*
 * Binds the two music fade speeds of RankingTweak to keys in a constant table that
 * RegisterRankingTweak passes to the registry.
 */
#include "frontend/ranking_tweak.h"

#include "tweak/tweak_registry.h"

RankingTweakVars RankingTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwSpeed("music_fade_in_speed", RankingTweak.music_fade_in_speed, 16),
    TwSpeed("music_fade_out_speed", RankingTweak.music_fade_out_speed, 32),
};

const TweakGroupDef kGroup{"ranking", kEntries};

} // namespace

void RegisterRankingTweak() { RegisterTweakGroup(kGroup); }
