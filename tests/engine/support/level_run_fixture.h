// A level run driven by a script of live button masks, on a fake clock,
// over small level files: levels 1 and 2 are 20,000 px long with a
// checkpoint every 1,000 px.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "levelrun/frame_timer.h"
#include "input/input_script.h"
#include "level/level.h"
#include "level_files.h"
#include "levelrun/level_run.h"
#include "spine_fixture.h"

class FakeClock final : public FrameClock {
public:
    double t = 1000.0;
    double stepPerRead = 1.0 / 60.0;
    int sleeps = 0;
    double Now() override
    {
        const double now = t;
        t += stepPerRead;
        return now;
    }
    void SleepMs(int ms) override
    {
        ++sleeps;
        t += ms / 1000.0;
    }
};

// The script: frame -> live mask; frames past its end press Escape.
inline std::vector<uint32_t> g_script;
// Optional per-frame action run when the frame's input is read.
inline std::function<void(uint32_t)> g_frameAction;
// The scroll x of every start and restart: read in the first frame after
// the set-up, before its logic step (for scripts where every frame steps).
inline std::vector<int32_t> g_starts;

inline uint32_t ScriptedMask(uint32_t frame)
{
    if (StepCounter == 0) {
        g_starts.push_back(ActiveLevel.scrollX);
    }
    if (g_frameAction) {
        g_frameAction(frame);
    }
    return frame < g_script.size() ? g_script[frame] : ButtonEscape;
}

class LevelRunTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        SetFrameClock(&clock_);
        InitFrameTimer();
        // The banks levels 1 and 2 load (level 1 requires "bg1b"); the
        // checkpoints draw from the permanent "standard2".
        spine_banks::WriteLevelBankFiles(files_.prog(), 0);
        spine_banks::WriteLevelBankFiles(files_.prog(), 1);
        levelLoadsBanks_ = true;
        ActiveLevel = Level{};
        files_.Write(0, 20000, spine_levels::Checkpoints(1000, 9));
        files_.Write(1, 20000, spine_levels::Checkpoints(1000, 9));
        g_script.clear();
        g_frameAction = nullptr;
        g_starts.clear();
        SetInputScript(ScriptedMask);
        Modules.devKeysAndDebugMenu.fn = DefaultGameModules().devKeysAndDebugMenu.fn;
        SetStepObserver(nullptr);
        Modules.pauseMenu.fn = [] { return 0; };
        Ship.lives = 2;
        Ship.continues = 1;
        BossScrollStop = 0;
    }
    void TearDown() override
    {
        SetInputScript(nullptr);
        Modules.devKeysAndDebugMenu.fn = DefaultGameModules().devKeysAndDebugMenu.fn;
        SetStepObserver(nullptr);
        g_frameAction = nullptr;
        SetFrameClock(nullptr);
        SpineTest::TearDown();
    }

    LevelSession Run(uint8_t level = 0, uint32_t checkpoint = 0)
    {
        LevelSession s;
        s.level = level;
        s.checkpoint = checkpoint;
        SetInputScript(ScriptedMask); // the script starts at frame 0 again
        PlayLevel(s);
        return s;
    }

    static int Count(const std::vector<std::string>& trace, const std::string& name)
    {
        return static_cast<int>(std::count(trace.begin(), trace.end(), name));
    }

    FakeClock clock_;
    spine_levels::LevelFiles files_;
};
