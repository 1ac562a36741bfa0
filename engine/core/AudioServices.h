#pragma once
// What the engine's world, frame and text effects use of the audio objects,
// as one narrow service. The engine's audio (engine/audio/EngineAudio) is the
// default the program runs with; tests may install their own, and installing
// none goes back to that default. A program built without the audio objects
// gets the null service: a working, silent device with no sounds.
#include <cstdint>

class node;
class GameNode;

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
    // Plays a sound that FindSoundByName returned (nothing once it is gone).
    virtual void PlaySound(node* /*sound*/) {}
    // Stops a sound that FindSoundByName returned; its next play starts from
    // the start.
    virtual void StopSound(node* /*sound*/) {}
    // The name of a sound that FindSoundByName returned ("" for none).
    virtual const char* SoundName(const node* /*sound*/) { return ""; }

    // A level's sounds, made from its scene file: a sound (in `level`), a
    // streamed sound or a MIDI piece (in the current level), each added when
    // its resource or file exists (false, nothing made, otherwise).
    virtual bool CreateSound(GameNode* /*level*/, const char* /*name*/, const char* /*fileName*/,
                             std::uint8_t /*loop*/, std::uint32_t /*restartPercentage*/) {
        return false;
    }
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

// The installed service (never null). Not owned.
AudioServices& Audio();
// Installs a service; null goes back to the default.
void SetAudioServices(AudioServices* services);
// The service used while none is installed (set once, at start-up, by the
// engine's audio).
void SetDefaultAudioServices(AudioServices* services);
