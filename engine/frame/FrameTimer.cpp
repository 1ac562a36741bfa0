/*
 * Times each pass of the loop and pads it to the frame period; BeginFrameTime, EndFrameTime and
 * LimitFrameRate must run in that order, as each uses what the one before stored.
 */
#include "engine/frame/FrameTimer.h"

#include <thread>

#include "engine/platform/Clock.h"

void FrameTimer::SetFrameRate(std::uint32_t framesPerSecond) {
    if (framesPerSecond == 0) framesPerSecond = 1;  // a rate of 0 would divide by zero
    nominalFrameRate_ = framesPerSecond;
    // Whole division: 60 gives 16 ms; a rate above 1000 gives 0, so no pass waits.
    framePeriod_ = 1000 / framesPerSecond;
    frameRate_ = framesPerSecond;
}

void FrameTimer::BeginFrameTime() { frameStartTime = platform::Milliseconds(); }

void FrameTimer::EndFrameTime() {
    frameEndTime = platform::Milliseconds();
    elapsed_ = frameEndTime - frameStartTime;
}

void FrameTimer::LimitFrameRate() {
    if (elapsed_ == framePeriod_) {
        frameRate_ = nominalFrameRate_;
    } else if (elapsed_ < framePeriod_) {
        WaitFrameTime(framePeriod_ - elapsed_);
        frameRate_ = nominalFrameRate_;
    } else {
        // Elapsed exceeds the period here, so the divisor is never 0; 40 ms gives 25.
        frameRate_ = 1000 / elapsed_;
    }
}

void WaitFrameTime(std::uint32_t ms) {
    platform::Clock& clock = platform::GetClock();
    if (dynamic_cast<platform::FakeClock*>(&clock)) {
        clock.Sleep(ms);
        return;
    }
    const std::uint32_t start = clock.Milliseconds();
    for (;;) {
        // Unsigned subtraction stays right when the millisecond counter wraps.
        const std::uint32_t passed = clock.Milliseconds() - start;
        if (passed >= ms) return;
        const std::uint32_t left = ms - passed;
        // A sleep may overrun, so the last 2 ms are spent yielding.
        if (left > 2)
            clock.Sleep(left - 2);
        else
            std::this_thread::yield();
    }
}
