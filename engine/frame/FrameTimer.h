#pragma once
// The pace of the main loop: each pass is stretched to the level's frame
// period (1000 / frame rate, whole milliseconds), and the rate achieved is
// measured. Levels own one.
#include <cstdint>

class FrameTimer {
public:
    void SetFrameRate(std::uint32_t framesPerSecond);
    std::uint32_t FramePeriod() const { return framePeriod_; }
    std::uint32_t NominalFrameRate() const { return nominalFrameRate_; }
    // The rate measured over the last pass.
    std::uint32_t FrameRate() const { return frameRate_; }
    std::uint32_t Elapsed() const { return elapsed_; }

    void BeginFrameTime();
    void EndFrameTime();
    // Waits out the rest of the period; a pass that took longer only lowers
    // the measured rate.
    void LimitFrameRate();

    std::uint32_t frameStartTime = 0;
    std::uint32_t frameEndTime = 0;

private:
    std::uint32_t nominalFrameRate_ = 60;
    std::uint32_t framePeriod_ = 16;
    std::uint32_t frameRate_ = 60;
    std::uint32_t elapsed_ = 0;
};

// Waits ms milliseconds of the engine's clock: on the real clock it sleeps
// for most of it and spins the last part, so the pace stays exact; a fake
// clock is advanced.
void WaitFrameTime(std::uint32_t ms);
