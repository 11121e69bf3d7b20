/*
 * Paces the frame loops on a replaceable clock and clears the depth buffer for each frame.
 * InitFrameTimer must run before the first LimitFrameRate, which measures against the stored time.
 */
#include "levelrun/frame_timer.h"

#include <chrono>
#include <thread>

#include "levelrun/call_trace.h"
#include "vantrel_qvd.h"

namespace {

class SteadyFrameClock final : public FrameClock {
public:
    double Now() override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

FrameClock* g_clock = nullptr;
double g_lastFrameTime = 0.0;

} // namespace

FrameClock& SystemFrameClock()
{
    static SteadyFrameClock clock;
    return clock;
}

FrameClock* SetFrameClock(FrameClock* clock)
{
    FrameClock* old = g_clock;
    g_clock = clock;
    return old;
}

FrameClock& CurrentFrameClock() { return g_clock ? *g_clock : SystemFrameClock(); }

void InitFrameTimer()
{
    TraceCall("InitFrameTimer");
    g_lastFrameTime = CurrentFrameClock().Now();
}

void LimitFrameRate()
{
    TraceCall("LimitFrameRate");
    FrameClock& clock = CurrentFrameClock();
    const double now = clock.Now();
    double elapsed = now - g_lastFrameTime;
    // Stored before the sleeps, so the time slept counts towards the next frame's elapsed time.
    // With 0.005 s elapsed the loop sleeps twice: 0.015 is still below 0.01661, 0.025 is not.
    g_lastFrameTime = now;
    while (elapsed < kMinFramePeriod) {
        clock.SleepMs(10);
        elapsed += 0.01;
    }
    TraceCall("QVD_ClearBuffers");
    QVD_ClearBuffers(QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
}
