/*
 * Finds a level's sounds, streams and MIDI pieces by walking the list of each kind with one shared
 * template. Without a current level a search gives null, and LevelSoundRef then puts in the null
 * object made here.
 */
#include "engine/audio/SoundRefs.h"

#include <cstring>

#include "engine/world/GameNode.h"

namespace {

// A null list or name finds nothing. The cast passes over nodes that are not a T, so getName is
// called on a T alone.
template <class T, class GetName>
T* FindIn(const NodeList* list, const char* name, GetName getName) {
    if (!list || !name) return nullptr;
    for (node* n = list->First(); n != list->End(); n = n->next)
        if (T* t = dynamic_cast<T*>(n); t && std::strcmp(getName(*t), name) == 0) return t;
    return nullptr;
}

}  // namespace

Sound* FindSoundByName(const char* name) {
    return FindIn<Sound>(CurrentLevel ? &CurrentLevel->sounds : nullptr, name,
                         [](const Sound& s) { return s.GetName(); });
}

StreamedSound* FindStreamedSoundByName(const char* name) {
    return FindIn<StreamedSound>(CurrentLevel ? &CurrentLevel->streamedSounds : nullptr, name,
                                 [](const StreamedSound& s) { return s.GetName(); });
}

MidiFile* FindMidiFileByName(const char* name) {
    return FindIn<MidiFile>(CurrentLevel ? &CurrentLevel->midiFiles : nullptr, name,
                            [](const MidiFile& m) { return m.GetName(); });
}

// Made on first use and kept to the end of the process.
Sound& NullSound() {
    static Sound* null = new Sound();
    return *null;
}

// One shared object, because IsNull in LevelSoundRef compares addresses.
StreamedSound& NullStreamedSound() {
    static StreamedSound* null = new StreamedSound();
    return *null;
}

MidiFile& NullMidiFile() {
    static MidiFile* null = new MidiFile();
    return *null;
}
