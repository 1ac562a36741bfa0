#pragma once
// What the engine's world, frame and text effects use of the audio objects,
// as one narrow service. Until the audio subsystem installs its own, the null
// service answers: a working, silent device with no sounds.
#include <cstdint>

class node;

class AudioServices {
public:
    virtual ~AudioServices() = default;
    // The start-up probe for a working sound device.
    virtual bool ProbeDevice() { return true; }
    // Called once per main-loop pass, after the frame.
    virtual void UpdateStreamedSounds() {}
    // false: stop and mark what plays; true: restore lost buffers and play the
    // marked sounds again. Returns whether the resume succeeded.
    virtual bool PauseAllSounds(bool /*resume*/) { return true; }
    // The first sound of the current level with that name (with case), or null.
    virtual node* FindSoundByName(const char* /*name*/) { return nullptr; }
    // Plays a sound that FindSoundByName returned.
    virtual void PlaySound(node* /*sound*/) {}
    // Stops a sound that FindSoundByName returned; its next play starts from
    // the start.
    virtual void StopSound(node* /*sound*/) {}
    // The name of a sound that FindSoundByName returned ("" for none).
    virtual const char* SoundName(const node* /*sound*/) { return ""; }

    // A level's music, made from its scene file: a streamed sound or a MIDI
    // piece added to the current level when its resource or file exists
    // (false, nothing made, otherwise).
    virtual bool CreateStreamedSound(const char* /*name*/, const char* /*fileName*/, std::uint8_t /*loop*/) {
        return false;
    }
    virtual bool CreateMidiFile(const char* /*name*/, const char* /*fileName*/, std::uint8_t /*flag*/) {
        return false;
    }
    // Starts the current level's streamed sound or MIDI piece of that name; a
    // name the level lacks plays nothing.
    virtual void PlayStreamedSound(const char* /*name*/) {}
    virtual void PlayMidiFile(const char* /*name*/) {}
    // Starts again every MIDI piece of the current level that is flagged as
    // playing but has stopped (after a display switch).
    virtual void RestartStoppedMidiFiles() {}
};

// The installed service (never null; the null service by default). Not owned.
AudioServices& Audio();
void SetAudioServices(AudioServices* services);
