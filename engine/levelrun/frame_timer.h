// The frame timer every frame loop of the game uses, on an injectable clock.
#pragma once

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds on a monotonic clock.
    virtual double Now() = 0;
    virtual void SleepMs(int ms) = 0;
};

// The real clock (monotonic time, real sleeps).
FrameClock& SystemFrameClock();

// Installs a clock (nullptr restores the real one); returns the previous one.
FrameClock* SetFrameClock(FrameClock* clock);
FrameClock& CurrentFrameClock();

// Stores the current time as the time of the previous frame.
void InitFrameTimer();

constexpr double kMinFramePeriod = 0.01661;

// Measures the time since the last call, sleeps in 10 ms steps until at
// least kMinFramePeriod has passed (each sleep counts as 0.01 s, the clock is
// not read again), then clears the depth buffer.
void LimitFrameRate();
