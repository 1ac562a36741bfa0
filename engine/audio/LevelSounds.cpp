/*
 * Makes the sounds of a level and runs the operations that cover all of them. A factory checks the
 * level and the data, builds the object, hands it to the level and then numbers it. The other
 * functions work on CurrentLevel and do nothing to sounds when there is none.
 */
#include "engine/audio/LevelSounds.h"

#include "engine/audio/MidiFile.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundDevice.h"
#include "engine/audio/StreamedSound.h"
#include "engine/core/EngineGlobals.h"
#include "engine/world/GameNode.h"

namespace {

// Calls f on the list's items of type T and passes over others. The next pointer is read after f
// returns, so f must not take its item out of the list.
template <class T, class F>
void ForEach(NodeList& list, F&& f) {
    for (node* n = list.First(); n != list.End(); n = n->next)
        if (T* t = dynamic_cast<T*>(n)) f(*t);
}

}  // namespace

bool CreateLevelSound(GameNode* level, const char* name, const char* file, std::uint8_t loop,
                      std::uint32_t restartPercent) {
    if (!level || !WaveExists(file, SfxFolder.c_str())) return false;
    // The record's bits as a signed percentage, which the sound clamps.
    auto* sound = new Sound(name, file, loop, static_cast<std::int32_t>(restartPercent));
    level->AddSound(sound);
    // Read after the add, so the id is what the counter holds once the level has taken the sound.
    sound->SetId(level->counters[GameNode::kSoundIds]);
    return true;
}

bool CreateLevelStreamedSound(GameNode* level, const char* name, const char* file, std::uint8_t loop) {
    if (!level || !WaveExists(file, MusicFolder.c_str())) return false;
    auto* sound = new StreamedSound(name, file, loop);
    level->AddStreamedSound(sound);
    sound->SetId(level->counters[GameNode::kStreamedSoundIds]);
    return true;
}

bool CreateLevelMidiFile(GameNode* level, const char* name, const char* file, std::uint8_t loop) {
    if (!level || !MidiExists(file)) return false;
    auto* midi = new MidiFile(name, file, loop);
    level->AddMidiFile(midi);
    midi->SetId(level->counters[GameNode::kMidiIds]);
    return true;
}

bool PauseAllSounds(bool resume) {
    if (!CurrentLevel) return true;
    GameNode& level = *CurrentLevel;
    if (!resume) {
        ForEach<StreamedSound>(level.streamedSounds, [](StreamedSound& s) { s.PauseIfPlaying(); });
        ForEach<Sound>(level.sounds, [](Sound& s) { s.PauseIfPlaying(); });
        ForEach<MidiFile>(level.midiFiles, [](MidiFile& m) {
            // Only a piece that is sounding gets the mark, so one that was already stopped stays
            // silent on resume. The test must come before Pause, which stops the piece.
            if (!m.IsPlaying()) return;
            m.Pause();
            m.SetPaused(true);
        });
        return true;
    }
    // Both kinds are refilled before anything resumes, so no sound starts while another still
    // waits for its data.
    ForEach<StreamedSound>(level.streamedSounds, [](StreamedSound& s) { s.RefillIfLost(); });
    ForEach<Sound>(level.sounds, [](Sound& s) { s.RefillIfLost(); });
    ForEach<StreamedSound>(level.streamedSounds, [](StreamedSound& s) { s.ResumeIfPaused(); });
    ForEach<Sound>(level.sounds, [](Sound& s) { s.ResumeIfPaused(); });
    ForEach<MidiFile>(level.midiFiles, [](MidiFile& m) {
        if (!m.IsPaused()) return;
        // Goes on from the tick that Pause stored as the start.
        m.Play();
        m.SetPaused(false);
    });
    return true;
}

void UpdateStreamedSounds() {
    // Comes before the level test, so the device is synced even with no level.
    GetSoundDevice().Sync();
    if (!CurrentLevel) return;
    ForEach<StreamedSound>(CurrentLevel->streamedSounds, [](StreamedSound& s) { s.Update(); });
}

void RestartStoppedMidiFiles() {
    if (!CurrentLevel) return;
    ForEach<MidiFile>(CurrentLevel->midiFiles, [](MidiFile& m) {
        if (m.WantsToPlay() && !m.IsPlaying()) m.Play();
    });
}
