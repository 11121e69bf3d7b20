// The player side through the real level run with the real ship: level 0 of
// a generated level file played from its start on a fake clock, live keys
// scripted per frame, and a log of what each logic step leaves, with the
// test's own events at fixed steps.
#pragma once

#include "player_fixture.h"

#include <functional>

#include "level_files.h"
#include "input/input_recording.h"
#include "input/input_script.h"
#include "levelrun/frame_timer.h"
#include "levelrun/level_run.h"
#include "levelrun/state_hash.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"

namespace player_test {

// A frame clock that moves on a frame at every look and never sleeps.
class StepClock final : public FrameClock {
public:
    double Now() override { return t += 1.0 / 60.0; }
    void SleepMs(int ms) override { t += ms / 1000.0; }
    double t = 100.0;
};

// A run's keys and what it leaves: the keys of each frame come from `script`
// (past its end, Escape ends the run); after each logic step the test's own
// record of it (`Take`) and the engine's state hash are kept, and then the
// test's events for that step run.
template <class Record, Record (*Take)()>
struct RunLog {
    static inline std::vector<uint32_t> script;
    static inline std::function<void(uint32_t step)> onStep;
    static inline std::vector<Record> steps;
    static inline std::vector<uint64_t> hashes;
    static inline uint32_t step = 0;

    static uint32_t Keys(uint32_t frame) { return frame < script.size() ? script[frame] : ButtonEscape; }
    static void Observe()
    {
        steps.push_back(Take());
        hashes.push_back(EngineStateHash());
        if (onStep) {
            onStep(step);
        }
        ++step;
    }
};

// The ship's fixture with the frame clock, the frame timer and the level's
// bank files; the test writes its level file and starts its game.
template <class Log>
class LevelRunTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        SetFrameClock(&clock_);
        InitFrameTimer();
        spine_banks::WriteLevelBankFiles(files_.prog(), 0);
    }
    void TearDown() override
    {
        SetInputScript(nullptr);
        SetStepObserver(nullptr);
        Log::onStep = nullptr;
        SetFrameClock(nullptr);
        InputRecordMode = InputModeOff;
        PlayerTest::TearDown();
    }
    // The game's banks freed and its state reset, before a new game's banks.
    static void ClearGame()
    {
        FreeAllBankResources();
        ResetBankSlots();
        ResetGameState();
    }
    // What a new game of the tests starts with, once its banks and tuning
    // are in: the object types prepared, kind 3 as the test's own object
    // (updated by `update`), speed 1, two lives, no continues, and the
    // call-order log.
    void PrepareNewGame(UpdateFn update)
    {
        PrepareObjectTypes();
        RegisterTypeHandlers(ObjType::Glada, nullptr, update, DefaultHit, nullptr);
        Ship.speedIndex = 1;
        Ship.lives = 2;
        Ship.continues = 0;
        SetCallTraceSink(&trace_);
    }
    // Level 0 played from its start on `script`, with a new log.
    LevelSession Run(const std::vector<uint32_t>& script)
    {
        Log::script = script;
        Log::steps.clear();
        Log::hashes.clear();
        Log::step = 0;
        trace_.clear();
        SetInputScript(Log::Keys);
        SetStepObserver(Log::Observe);
        LevelSession s;
        s.level = 0;
        s.checkpoint = 0;
        PlayLevel(s);
        SetStepObserver(nullptr);
        return s;
    }

    spine_levels::LevelFiles files_;
    StepClock clock_;
};

} // namespace player_test
