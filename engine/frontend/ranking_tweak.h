// Ranking screen tuning: the music fades of the score-table track.
// The tweak group "ranking"; the table that describes it is in ranking_tweak.cpp.
#pragma once

#include <array>
#include <cstdint>

struct RankingTweakVars {
    int32_t music_fade_in_speed;
    int32_t music_fade_out_speed;
};

extern RankingTweakVars RankingTweak;

// Registers the group with the tweak registry (RegisterEngineTweakGroups calls it).
void RegisterRankingTweak();
