// The music source: notes as the content writes them, and the Standard MIDI
// File they become, which the engine's check passes and reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/StandardMidiFile.h"
#include "tools/kelc/Diagnostics.h"
#include "tools/kelc/MusicSource.h"
#include "support/TempDir.h"

namespace {

using namespace kelc;

// Turns the text into bytes one for one, the form in which TempDir takes a file.
void Write(const TempDir& dir, const std::string& name, const std::string& text) {
    dir.Write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

// A note is a pitch, a slash and a length in beats of 480 ticks; the length may be a fraction or a
// decimal. "3/2" is 720 ticks and "0.25" is 120. A plus sign joins pitches into a chord, and "r"
// gives a rest, which is a note without pitches.
TEST(MusicSource, NotesAreReadAsPitchesAndTicks) {
    std::vector<MusicNote> notes;
    std::string error;
    ASSERT_TRUE(ParseNotes("C4/1 F#3/1/2 Bb4+D5/3/2 r/2 60/0.25 c-1/1 G9/1", &notes, &error)) << error;
    ASSERT_EQ(notes.size(), 7u);
    // Middle C, C4, is 60, so octaves start at -1: "c-1" is 0 and "G9" is 127, the two ends of the
    // MIDI range. One semitone higher, "G#9" is refused below, as is the plain number 128.
    EXPECT_EQ(notes[0].pitches, std::vector<std::uint8_t>{60});
    EXPECT_EQ(notes[0].ticks, 480u);
    EXPECT_EQ(notes[1].pitches, std::vector<std::uint8_t>{54});
    EXPECT_EQ(notes[1].ticks, 240u);
    EXPECT_EQ(notes[2].pitches, (std::vector<std::uint8_t>{70, 74}));
    EXPECT_EQ(notes[2].ticks, 720u);
    EXPECT_TRUE(notes[3].pitches.empty());
    EXPECT_EQ(notes[3].ticks, 960u);
    EXPECT_EQ(notes[4].pitches, std::vector<std::uint8_t>{60});
    EXPECT_EQ(notes[4].ticks, 120u);
    EXPECT_EQ(notes[5].pitches, std::vector<std::uint8_t>{0});
    EXPECT_EQ(notes[6].pitches, std::vector<std::uint8_t>{127});
    for (const char* bad : {"C4", "C4/0", "C4/1/7", "H4/1", "C10/1", "128/1", "C4+/1", "C4/x", "/1", "G#9/1"}) {
        EXPECT_FALSE(ParseNotes(bad, &notes, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(MusicSource, APieceBecomesAFileThatTheEngineReadsWhole) {
    TempDir dir;
    Write(dir, "music.yaml",
          "pieces:\n"
          "  - name: TUNE\n"
          "    tempo: 100\n"
          "    tracks:\n"
          "      - {program: 9, notes: \"C5/1 E5/1 r/2 C5+E5+G5/2\"}\n"
          "      - {program: 33, channel: 1, velocity: 70, volume: 90, notes: \"C3/4 G2/4\"}\n");
    Diagnostics diag;
    const MusicSource source = ReadMusicSource(dir / "music.yaml", diag);
    ASSERT_FALSE(diag.HasErrors()) << diag.Text();
    ASSERT_EQ(source.pieces.size(), 1u);
    EXPECT_TRUE(source.Has("tune"));
    const std::vector<std::uint8_t> smf = EncodeMidi(source.pieces[0]);
    platform::MidiFileInfo info;
    std::string why;
    ASSERT_TRUE(platform::CheckStandardMidiFile(smf, &info, &why)) << why;
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.tracks, 3);  // the tempo track and the two voices
    EXPECT_EQ(info.division, kMidiDivision);
    // The first voice lasts 1 + 1 + 2 + 2 = 6 beats and the second 4 + 4 = 8; the longer one sets
    // the end, at tick 3840.
    EXPECT_EQ(info.lastTick, 8u * 480);
    // Tempo: 600,000 microseconds a quarter note.
    EXPECT_EQ(smf[26], 0x09);
    EXPECT_EQ(smf[27], 0x27);
    EXPECT_EQ(smf[28], 0xC0);
    // The same piece makes the same bytes.
    EXPECT_EQ(EncodeMidi(source.pieces[0]), smf);

    Write(dir, "bad.yaml",
          "pieces:\n"
          "  - {name: A, tempo: 5, tracks: [{notes: \"C4/1\"}]}\n"
          "  - {name: a, tracks: [{channel: 16, notes: \"Q/1\"}]}\n"
          "  - {name: B, tracks: []}\n"
          "  - {name: C, tracks: [{notes: \"C4/1\", colour: 3}]}\n");
    Diagnostics bad;
    // One read has to report the faults of all four pieces, so the reader carries on after a bad
    // piece.
    ReadMusicSource(dir / "bad.yaml", bad);
    const std::string text = bad.Text();
    for (const char* expected : {"a tempo is 20 to 300", "made twice", "names no pitch", "at least one track",
                                 "colour"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

}  // namespace
