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

struct HeadlessOptions {
    // Off: the frames skip the render passes and the present (logic only).
    bool draw = true;
    // When set, the live mask of each frame comes from here instead of the
    // list of masks (a script that may look at the game's state).
    uint32_t (*liveMask)(uint32_t frame) = nullptr;
    // Runs after every logic step, after its hash is taken.
    void (*afterStep)() = nullptr;
};

HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint);
HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint,
                             const HeadlessOptions& options);
