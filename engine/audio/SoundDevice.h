#pragma once
// The engine's one sound device: the platform's sound output opened at
// 44,100 Hz, 16 bits, stereo, on first use, and kept to the end of the
// process. Every sound buffer and MIDI piece lives in its mixer.
#include <cstdint>

namespace platform {
class AudioMixer;
}

class SoundDevice {
public:
    // The mixer of the open output; null when the output cannot be opened
    // (sounds then stay silent).
    platform::AudioMixer* Mixer();
    // Brings the output's mix up to now (the headless output mixes as its
    // clock moves on).
    void Sync();

    std::uint32_t channels = 2;
    std::uint32_t bitsPerSample = 16;
    std::uint32_t samplesPerSecond = 44100;
};

// The device, made on the first call.
SoundDevice& GetSoundDevice();
