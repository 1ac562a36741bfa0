#include "engine/audio/EngineAudio.h"

#include "engine/audio/LevelSounds.h"
#include "engine/audio/SoundDevice.h"
#include "engine/audio/SoundRefs.h"
#include "engine/world/GameNode.h"

bool EngineAudio::ProbeDevice() { return GetSoundDevice().Mixer() != nullptr; }

void EngineAudio::UpdateStreamedSounds() { ::UpdateStreamedSounds(); }

bool EngineAudio::PauseAllSounds(bool resume) { return ::PauseAllSounds(resume); }

node* EngineAudio::FindSoundByName(const char* name) { return ::FindSoundByName(name); }

void EngineAudio::PlaySound(node* sound) {
    // A text or an animation may keep the handle longer than its level keeps the sound.
    if (IsLiveSound(sound)) static_cast<SoundBase*>(sound)->Play();
}

void EngineAudio::StopSound(node* sound) {
    if (IsLiveSound(sound)) static_cast<SoundBase*>(sound)->Stop();
}

const char* EngineAudio::SoundName(const node* sound) {
    return IsLiveSound(sound) ? static_cast<const SoundBase*>(sound)->GetName() : "";
}

bool EngineAudio::CreateSound(GameNode* level, const char* name, const char* fileName, std::uint8_t loop,
                              std::uint32_t restartPercentage) {
    return CreateLevelSound(level, name, fileName, loop, restartPercentage);
}

bool EngineAudio::CreateStreamedSound(const char* name, const char* fileName, std::uint8_t loop) {
    return CreateLevelStreamedSound(CurrentLevel, name, fileName, loop);
}

bool EngineAudio::CreateMidiFile(const char* name, const char* fileName, std::uint8_t flag) {
    return CreateLevelMidiFile(CurrentLevel, name, fileName, flag);
}

void EngineAudio::PlayStreamedSound(const char* name) { StreamedSoundRef(name)->Play(); }

void EngineAudio::PlayMidiFile(const char* name) { MidiFileRef(name)->Play(); }

void EngineAudio::RestartStoppedMidiFiles() { ::RestartStoppedMidiFiles(); }

EngineAudio& TheEngineAudio() {
    // Never destroyed: the service is reached until the last static goes.
    static EngineAudio* audio = new EngineAudio();
    return *audio;
}

namespace {
// The program plays its sounds through the engine's audio from the start.
[[maybe_unused]] const bool installed = (SetDefaultAudioServices(&TheEngineAudio()), true);
}  // namespace
