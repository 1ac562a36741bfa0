#include "engine/audio/SoundDevice.h"

#include "engine/platform/AudioDevice.h"

platform::AudioMixer* SoundDevice::Mixer() {
    // The output in use now: a test may have installed another.
    platform::AudioDevice& output = platform::AudioOutput();
    if (!output.Open()) return nullptr;
    return &output.Mixer();
}

void SoundDevice::Sync() {
    if (platform::AudioDevice* output = platform::CurrentAudioDevice(); output && output->IsOpen()) output->Sync();
}

SoundDevice& GetSoundDevice() {
    // Never destroyed: sounds may be released late in the process's exit.
    static SoundDevice* device = new SoundDevice();
    return *device;
}
