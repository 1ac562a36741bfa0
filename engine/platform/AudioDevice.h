#pragma once
// The sound output: one mixer (AudioMixer) whose 44,100 Hz 16-bit stereo mix
// goes somewhere. Two backends: "sdl" feeds SDL2's audio device from its
// audio thread; "headless" mixes into memory as its clock moves on, so that
// tests read exactly what would have been heard.
#include <memory>

#include "engine/platform/AudioMixer.h"

namespace platform {

class AudioDevice {
public:
    AudioDevice() = default;
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual const char* BackendName() const = 0;

    // Starts the output; true when it runs. A later call answers as the
    // first did without trying again.
    virtual bool Open() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Brings the mix up to what the output has played by now (the headless
    // device mixes up to its clock; the sdl device's thread needs nothing).
    virtual void Sync() {}

    AudioMixer& Mixer() { return mixer_; }

protected:
    AudioMixer mixer_;
};

// True when the environment asks for the headless sound output:
// QUORVEL_AUDIO=headless, or no QUORVEL_AUDIO=sdl and a headless video
// backend (QUORVEL_VIDEO=headless or QUORVEL_HEADLESS=1).
bool HeadlessAudioRequested();

// The sound output in use, made on first use from the environment (not yet
// opened). Tests may install their own; the device is owned.
AudioDevice& AudioOutput();
void SetAudioDevice(std::unique_ptr<AudioDevice> device);
// The installed device, or null when none has been made yet.
AudioDevice* CurrentAudioDevice();

}  // namespace platform
