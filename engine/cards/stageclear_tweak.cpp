/*
 * Ties the stage-clear timings to text keys and registers them as one group. The tick count goes
 * through the same TwTime entry as the durations, so the registry handles it like a time.
 */
#include "cards/stageclear_tweak.h"

#include "tweak/tweak_registry.h"

StageclearTweakVars StageclearTweak;

namespace {

constexpr TweakEntry kEntries[] = {
    TwTime("fade_in_time", StageclearTweak.fade_in_time, 50),
    TwTime("fade_out_time", StageclearTweak.fade_out_time, 50),
    TwTime("wait_time", StageclearTweak.wait_time, 60),
    TwTime("after_delay", StageclearTweak.after_delay, 10),
    TwTime("music_stop_time", StageclearTweak.music_stop_time, 110),
    TwTime("count_tick_time", StageclearTweak.count_tick_time, 80),
    TwTime("count_num_ticks", StageclearTweak.count_num_ticks, 24),
};

const TweakGroupDef kGroup{"stageclear", kEntries};

} // namespace

void RegisterStageclearTweak() { RegisterTweakGroup(kGroup); }
