#pragma once
// The audio service the program runs with: the engine's sounds, streamed
// sounds and MIDI pieces in the current level's lists, on the sound device.
#include "engine/core/AudioServices.h"

class EngineAudio final : public AudioServices {
public:
    bool ProbeDevice() override;
    void UpdateStreamedSounds() override;
    bool PauseAllSounds(bool resume) override;
    node* FindSoundByName(const char* name) override;
    void PlaySound(node* sound) override;
    void StopSound(node* sound) override;
    const char* SoundName(const node* sound) override;
    bool CreateSound(GameNode* level, const char* name, const char* fileName, std::uint8_t loop,
                     std::uint32_t restartPercentage) override;
    bool CreateStreamedSound(const char* name, const char* fileName, std::uint8_t loop) override;
    bool CreateMidiFile(const char* name, const char* fileName, std::uint8_t flag) override;
    void PlayStreamedSound(const char* name) override;
    void PlayMidiFile(const char* name) override;
    void RestartStoppedMidiFiles() override;
};

// The one instance, which the program's start-up makes the default service.
EngineAudio& TheEngineAudio();
