#pragma once
// Pieces of music (content/music.yaml), written out as Standard MIDI Files
// (format 1, 480 ticks per quarter note): a tempo, and tracks that each play
// one General MIDI instrument on one channel from a line of notes.
//
//   pieces:
//     - name: THEME
//       tempo: 120                 # quarter notes a minute
//       tracks:
//         - {program: 0, channel: 0, velocity: 90, volume: 100,
//            notes: "C4/1 E4/1 G4/2 r/1 C4+E4+G4/3"}
//
// A note is PITCH/BEATS: the pitch a name with its octave (C4 is middle C,
// 60; sharps "#" and flats "b": "F#3", "Bb4"), a number 0 to 127, several
// joined by "+" for a chord, or "r" for a rest; the beats a number or a
// fraction ("1", "0.5", "3/2"). Notes follow one another.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/SourcePlace.h"
#include "tools/kelc/Diagnostics.h"

namespace kelc {

inline constexpr std::uint16_t kMidiDivision = 480;

struct MusicNote {
    std::vector<std::uint8_t> pitches;  // none for a rest
    std::uint32_t ticks = 0;
};

struct MusicTrack {
    std::uint8_t program = 0;
    std::uint8_t channel = 0;
    std::uint8_t velocity = 90;
    std::uint8_t volume = 100;
    std::vector<MusicNote> notes;
};

struct MusicPiece {
    std::string name;
    double tempo = 120;  // quarter notes a minute
    std::vector<MusicTrack> tracks;
    SourcePlace at;
};

struct MusicSource {
    std::vector<MusicPiece> pieces;
    bool Has(const std::string& name) const;  // without regard to case
};

MusicSource ReadMusicSource(const std::string& path, Diagnostics& diagnostics);

// A line of notes; false with the fault in *error.
bool ParseNotes(const std::string& text, std::vector<MusicNote>* out, std::string* error);
// The piece as a Standard MIDI File.
std::vector<std::uint8_t> EncodeMidi(const MusicPiece& piece);
bool WriteMidiFile(const MusicPiece& piece, const std::string& path, std::string* error);

}  // namespace kelc
