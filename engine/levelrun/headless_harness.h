// Runs a level's logic headless: a script of live button masks per frame
// (Escape after its end), a clock that never sleeps for real, and a
// canonical state hash after every logic step.
#pragma once

#include <cstdint>
#include <vector>

#include "levelrun/level_state.h"

struct HeadlessRun {
    LevelSession session;
    std::vector<uint64_t> stepHashes;
    uint32_t frames = 0;
};

HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint);
