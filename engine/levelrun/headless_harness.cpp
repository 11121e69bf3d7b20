#include "levelrun/headless_harness.h"
#include "input/input_script.h"

#include "input/button_mask.h"
#include "levelrun/frame_timer.h"
#include "levelrun/level_run.h"
#include "levelrun/state_hash.h"

namespace {

// Every read of the clock is one frame later; sleeps only move it on.
class SteppingClock final : public FrameClock {
public:
    double Now() override
    {
        const double now = t_;
        t_ += 1.0 / 60.0;
        return now;
    }
    void SleepMs(int ms) override { t_ += ms / 1000.0; }

private:
    double t_ = 0.0;
};

const std::vector<uint32_t>* g_masks = nullptr;
std::vector<uint64_t>* g_hashes = nullptr;

uint32_t ScriptMask(uint32_t frame)
{
    return frame < g_masks->size() ? (*g_masks)[frame] : static_cast<uint32_t>(ButtonEscape);
}

void RecordHash() { g_hashes->push_back(EngineStateHash()); }

} // namespace

HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint)
{
    HeadlessRun run;
    SteppingClock clock;
    FrameClock* oldClock = SetFrameClock(&clock);
    InitFrameTimer();
    g_masks = &liveMasks;
    g_hashes = &run.stepHashes;
    SetInputScript(ScriptMask);
    SetStepObserver(RecordHash);
    run.session.level = level;
    run.session.checkpoint = checkpoint;
    PlayLevel(run.session);
    run.frames = LevelRunFrameCount();
    SetStepObserver(nullptr);
    SetInputScript(nullptr);
    SetFrameClock(oldClock);
    g_masks = nullptr;
    g_hashes = nullptr;
    return run;
}
