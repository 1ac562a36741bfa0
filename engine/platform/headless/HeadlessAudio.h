#pragma once
// The headless sound output: nothing is heard, but the mix is made all the
// same, frame for frame, as the clock (platform::GetClock(), the fake one in
// tests) moves on: every use of the mixer first mixes the time that has
// passed, so play cursors stand where a sound card's would. What was mixed is
// kept (the last minute of it) for tests to read.
#include <cstdint>
#include <vector>

#include "engine/platform/AudioDevice.h"

namespace platform {

class HeadlessAudio final : public AudioDevice {
public:
    HeadlessAudio();
    const char* BackendName() const override { return "headless"; }
    bool Open() override;
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    void Sync() override;

    // Mixes that many frames now, as if that much time had passed.
    void MixFrames(std::uint64_t frames);

    // Frames mixed since the device opened; frame f is heard at f / 44,100
    // seconds after the opening.
    std::uint64_t FramesMixed() const { return mixed_; }
    // The first frame still kept.
    std::uint64_t FirstKeptFrame() const;
    // Frames [first, first + count) as interleaved stereo samples; false when
    // some of them are not kept (too old, or not mixed yet).
    bool Output(std::uint64_t first, std::uint64_t count, std::vector<std::int16_t>* out) const;

    // Configuration for tests.
    bool failOpen = false;
    std::uint64_t keepFrames = 60ull * kMixRate;

private:
    bool open_ = false;
    bool tried_ = false;
    bool haveClock_ = false;
    std::uint32_t lastMs_ = 0;
    std::uint64_t elapsedMs_ = 0;
    std::uint64_t mixed_ = 0;
    std::uint64_t skipped_ = 0;  // frames a clock jump passed over unmixed
    std::vector<std::int16_t> kept_;
    std::vector<std::int16_t> chunk_;
};

}  // namespace platform
