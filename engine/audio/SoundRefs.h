#pragma once
// The current level's sounds, streamed sounds and MIDI pieces by name, and
// the handles the game plays them through. A name is compared exactly (with
// case); the first match of the level's list wins, and the lists hold the
// most recently added first. A name that matches nothing gives the null
// object of the kind, whose operations do nothing.
#include "engine/audio/MidiFile.h"
#include "engine/audio/Sound.h"
#include "engine/audio/StreamedSound.h"

Sound* FindSoundByName(const char* name);
StreamedSound* FindStreamedSoundByName(const char* name);
MidiFile* FindMidiFileByName(const char* name);

// The null objects: no WAVE, no buffer, no synthesiser.
Sound& NullSound();
StreamedSound& NullStreamedSound();
MidiFile& NullMidiFile();

// A one-pointer handle, never null.
template <class T, T* (*Find)(const char*), T& (*Null)()>
class LevelSoundRef {
public:
    explicit LevelSoundRef(const char* name) : object_(Find(name)) {
        if (!object_) object_ = &Null();
    }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    T* get() const { return object_; }
    bool IsNull() const { return object_ == &Null(); }

private:
    T* object_;
};

using SoundRef = LevelSoundRef<Sound, &FindSoundByName, &NullSound>;
using StreamedSoundRef = LevelSoundRef<StreamedSound, &FindStreamedSoundByName, &NullStreamedSound>;
using MidiFileRef = LevelSoundRef<MidiFile, &FindMidiFileByName, &NullMidiFile>;
