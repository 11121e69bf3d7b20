/*
 * Plays a level from a script instead of the keyboard and gathers a state hash per logic step.
 * RunHeadlessLevel installs a stepping clock, an input script and a step observer, calls PlayLevel
 * and takes the hooks out again. The hooks are plain functions, so they reach their data through
 * the file's globals, which makes runs impossible to nest.
 */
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
        // Two reads in a row lie 1/60 s apart, about 0.01667, which is above kMinFramePeriod
        // (0.01661), so LimitFrameRate has no need to sleep.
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
HeadlessOptions g_options;

uint32_t ScriptMask(uint32_t frame)
{
    if (g_options.liveMask) {
        return g_options.liveMask(frame);
    }
    // With 100 masks, frame 100 is the first to get Escape, which makes the level run quit.
    return frame < g_masks->size() ? (*g_masks)[frame] : static_cast<uint32_t>(ButtonEscape);
}

void RecordHash()
{
    // The hash is taken before afterStep, so a change made there first shows in the next hash.
    g_hashes->push_back(EngineStateHash());
    if (g_options.afterStep) {
        g_options.afterStep();
    }
}

} // namespace

HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint)
{
    return RunHeadlessLevel(liveMasks, level, checkpoint, HeadlessOptions{});
}

HeadlessRun RunHeadlessLevel(const std::vector<uint32_t>& liveMasks, uint8_t level, uint32_t checkpoint,
                             const HeadlessOptions& options)
{
    HeadlessRun run;
    SteppingClock clock;
    // The hooks are put back however the run ends (a fatal error that a
    // test's handler throws included).
    struct Hooks {
        FrameClock* oldClock;
        ~Hooks()
        {
            SetStepObserver(nullptr);
            SetInputScript(nullptr);
            SetFrameClock(oldClock);
            SetLevelFrameDrawing(true);
            g_options = HeadlessOptions{};
            g_masks = nullptr;
            // The hooks object is declared after the clock and so is destroyed before it; the old
            // clock is back before this one goes away.
            g_hashes = nullptr;
        }
    } hooks{SetFrameClock(&clock)};
    g_options = options;
    SetLevelFrameDrawing(options.draw);
    InitFrameTimer();
    g_masks = &liveMasks;
    g_hashes = &run.stepHashes;
    SetInputScript(ScriptMask);
    SetStepObserver(RecordHash);
    run.session.level = level;
    run.session.checkpoint = checkpoint;
    PlayLevel(run.session);
    run.frames = LevelRunFrameCount();
    return run;
}
