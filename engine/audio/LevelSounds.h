#pragma once
// What acts on a level's sound lists: the factories the scene reader reaches
// (each makes its object only when its WAVE or MIDI data exists, gives it the
// level's next id of its kind and puts it at the front of the level's list),
// and the operations over all sounds of the current level.
#include <cstdint>

class GameNode;

bool CreateLevelSound(GameNode* level, const char* name, const char* file, std::uint8_t loop,
                      std::uint32_t restartPercent);
bool CreateLevelStreamedSound(GameNode* level, const char* name, const char* file, std::uint8_t loop);
bool CreateLevelMidiFile(GameNode* level, const char* name, const char* file, std::uint8_t loop);

// false: every playing streamed sound and sound keeps its cursor, stops and
// is marked, then every playing MIDI piece pauses and is marked. true: lost
// buffers are restored and refilled, then the marked ones play again and
// lose their marks. Streamed sounds, sounds, then MIDI pieces, each list in
// its order.
bool PauseAllSounds(bool resume);
// One refill step of every streamed sound of the current level, in list order.
void UpdateStreamedSounds();
// Plays every MIDI piece of the current level that should play but does not.
void RestartStoppedMidiFiles();
