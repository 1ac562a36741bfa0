/*
 * Turns the music source into Standard MIDI File bytes. ReadMusicSource loads the YAML, expands
 * its templates and hands each track's line of notes to ParseNotes, which uses ParsePitch and
 * ParseBeats to make MIDI note numbers and tick counts. Faults go to the diagnostics while reading
 * continues, so the pieces are fit for use only when none were reported. EncodeMidi then builds
 * each track in a Bytes buffer of its own and appends it behind its length, and WriteMidiFile
 * stores the result.
 */
#include "tools/kelc/MusicSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "tools/kelc/OutputFile.h"
#include "tools/kelc/SourceFields.h"

namespace kelc {
namespace {

// A piece lasts at most ten minutes at its tempo.
constexpr double kMaxMinutes = 10;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Tries the text as a plain number first, then as letter, optional sign and octave. The flat sign
// is looked for only from the second character, so "b4" is the note B and "bb4" is B flat.
bool ParsePitch(const std::string& text, std::uint8_t* out) {
    std::int64_t number = 0;
    if (ParseWholeNumber(text, &number)) {
        if (number < 0 || number > 127) return false;
        *out = static_cast<std::uint8_t>(number);
        return true;
    }
    // Semitones above the C that starts the octave. The table is indexed from A, yet A and B lie
    // at the top of their octave, hence 9 and 11 come first.
    static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2) return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return false;
    int pitch = kSemitones[letter - 'A'];
    std::size_t at = 1;
    if (text[at] == '#') {
        ++pitch;
        ++at;
    } else if (text[at] == 'b') {
        --pitch;
        ++at;
    }
    std::int64_t octave = 0;
    if (at >= text.size() || !ParseWholeNumber(text.substr(at), &octave) || octave < -1 || octave > 9) return false;
    // Octave -1 starts at note 0, so "Bb4" gives 12 * 5 + 10 = 70. The range is tested after the
    // sign is applied: "G9" is 127 and passes, while "G#9" is 128 and "Cb-1" is -1, and both are
    // refused.
    const std::int64_t midi = 12 * (octave + 1) + pitch;
    if (midi < 0 || midi > 127) return false;
    *out = static_cast<std::uint8_t>(midi);
    return true;
}

// Beats as ticks: a whole number of them.
bool ParseBeats(const std::string& text, std::uint32_t* ticks) {
    double beats = 0;
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        std::int64_t num = 0, den = 0;
        if (!ParseWholeNumber(text.substr(0, slash), &num) || !ParseWholeNumber(text.substr(slash + 1), &den) ||
            den <= 0)
            return false;
        beats = static_cast<double>(num) / static_cast<double>(den);
    } else {
        char* end = nullptr;
        beats = std::strtod(text.c_str(), &end);
        // The whole text must be consumed, so a number with trailing characters such as "1x" is
        // refused.
        if (text.empty() || end != text.c_str() + text.size()) return false;
    }
    const double t = beats * kMidiDivision;
    // Written as a negated comparison so that a NaN from strtod fails too. The upper bound keeps
    // the cast within 32 bits. "1/3" gives 160 ticks, while "1/7" gives about 68.57 and is
    // refused.
    if (!(t >= 1) || t > 1e9 || std::fabs(t - std::round(t)) > 1e-6) return false;
    *ticks = static_cast<std::uint32_t>(std::lround(t));
    return true;
}

class Bytes {
public:
    void U8(std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void Be16(std::uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void Be32(std::uint32_t v) {
        Be16(v >> 16);
        Be16(v & 0xFFFF);
    }
    void Tag(const char* t) { out.insert(out.end(), t, t + 4); }
    // Splits the value into groups of seven bits, lowest first, and writes them in reverse, with
    // the top bit set on each byte but the last. 480 is 3 * 128 + 96 and comes out as 0x83 0x60.
    // Five groups hold any 32-bit value.
    void VarLen(std::uint32_t v) {
        std::uint8_t groups[5];
        int n = 0;
        groups[n++] = v & 0x7F;
        while (v >>= 7) groups[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
        while (n) U8(groups[--n]);
    }
    void Event(std::uint32_t delta, std::initializer_list<std::uint32_t> bytes) {
        VarLen(delta);
        for (std::uint32_t b : bytes) U8(b);
    }
    std::vector<std::uint8_t> out;
};

// The length precedes the events, so a track must be complete before it is appended.
void AppendTrack(Bytes& file, const Bytes& track) {
    file.Tag("MTrk");
    file.Be32(static_cast<std::uint32_t>(track.out.size()));
    file.out.insert(file.out.end(), track.out.begin(), track.out.end());
}

std::uint64_t TrackTicks(const MusicTrack& t) {
    std::uint64_t ticks = 0;
    for (const MusicNote& n : t.notes) ticks += n.ticks;
    return ticks;
}

}  // namespace

bool MusicSource::Has(const std::string& name) const {
    for (const MusicPiece& p : pieces)
        if (Upper(p.name) == Upper(name)) return true;
    return false;
}

bool ParseNotes(const std::string& text, std::vector<MusicNote>* out, std::string* error) {
    out->clear();
    for (const std::string& word : Words(text)) {
        // Only the first slash parts pitch from beats, so "C4/3/2" is C4 for "3/2" beats.
        const std::size_t slash = word.find('/');
        MusicNote note;
        if (slash == std::string::npos || !ParseBeats(word.substr(slash + 1), &note.ticks)) {
            *error = "\"" + word + "\" is not PITCH/BEATS with a whole number of ticks (480 a beat)";
            return false;
        }
        const std::string pitches = word.substr(0, slash);
        // A rest leaves the pitch list empty, which is how EncodeMidi recognises it.
        if (pitches != "r") {
            std::size_t from = 0;
            // The loop also runs with from equal to the size, so "C4+" hands an empty last pitch
            // to ParsePitch instead of dropping it unseen.
            while (from <= pitches.size()) {
                const std::size_t plus = std::min(pitches.find('+', from), pitches.size());
                std::uint8_t p = 0;
                if (!ParsePitch(pitches.substr(from, plus - from), &p)) {
                    *error = "\"" + word + "\" names no pitch (C4 is 60; 0 to 127)";
                    return false;
                }
                note.pitches.push_back(p);
                from = plus + 1;
            }
        }
        out->push_back(std::move(note));
    }
    return true;
}

MusicSource ReadMusicSource(const std::string& path, Diagnostics& diag) {
    MusicSource out;
    SourceFields f(path, diag);
    YAML::Node root = f.Load();
    if (!root) return out;
    if (!f.ExpectMap(root, "the music source")) return out;
    f.CheckKeys(root, {"templates", "pieces"});
    const Templates templates = ReadTemplates(f, root);
    std::set<std::string> names;
    ForEachRecord(f, templates, root["pieces"], "a piece", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name", "tempo", "tracks", "for", "use"});
        MusicPiece p;
        p.at = f.Place(n);
        p.name = f.Text(n, "name", "");
        if (p.name.empty() || p.name.find_first_of(" \t/\\") != std::string::npos)
            f.Error(n, "a piece needs a name without blanks or slashes");
        // Compared in capitals because Has ignores case: "Theme" and "THEME" count as one piece.
        if (!names.insert(Upper(p.name)).second) f.Error(n, "the piece \"" + p.name + "\" is made twice");
        p.tempo = f.Float(n, "tempo", 120);
        if (p.tempo < 20 || p.tempo > 300) f.Error(n, "a tempo is 20 to 300 quarter notes a minute");
        ForEachRecord(f, templates, n["tracks"], "a track", [&](const YAML::Node& tn) {
            f.CheckKeys(tn, {"program", "channel", "velocity", "volume", "notes", "for", "use"});
            MusicTrack t;
            t.program = static_cast<std::uint8_t>(f.Int(tn, "program", 0, 0, 127));
            t.channel = static_cast<std::uint8_t>(f.Int(tn, "channel", 0, 0, 15));
            t.velocity = static_cast<std::uint8_t>(f.Int(tn, "velocity", 90, 1, 127));
            t.volume = static_cast<std::uint8_t>(f.Int(tn, "volume", 100, 0, 127));
            std::string error;
            if (!ParseNotes(f.Text(tn, "notes", ""), &t.notes, &error)) f.Error(tn, error);
            if (t.notes.empty()) f.Error(tn, "a track plays at least one note or rest");
            p.tracks.push_back(std::move(t));
        });
        if (p.tracks.empty()) f.Error(n, "a piece has at least one track");
        std::uint64_t longest = 0;
        for (const MusicTrack& t : p.tracks) longest = std::max(longest, TrackTicks(t));
        // Ticks / 480 gives beats, and beats / tempo gives minutes. At tempo 120 the limit is 1200
        // beats, or 576000 ticks.
        if (static_cast<double>(longest) / kMidiDivision / p.tempo > kMaxMinutes)
            f.Error(n, "a piece lasts at most ten minutes");
        out.pieces.push_back(std::move(p));
    });
    return out;
}

std::vector<std::uint8_t> EncodeMidi(const MusicPiece& piece) {
    std::uint64_t longest = 0;
    for (const MusicTrack& t : piece.tracks) longest = std::max(longest, TrackTicks(t));
    Bytes file;
    file.Tag("MThd");
    file.Be32(6);
    file.Be16(1);
    // One more than the piece's tracks, for the tempo track written first.
    file.Be16(static_cast<std::uint32_t>(piece.tracks.size() + 1));
    file.Be16(kMidiDivision);

    // The tempo track: tempo and 4/4 time, ending with the longest track.
    Bytes tempo;
    // Microseconds per quarter note: tempo 120 gives 500000, sent as the bytes 07 A1 20. The
    // slowest tempo the reader accepts, 20, gives 3000000, which still fits the three bytes.
    const auto micros = static_cast<std::uint32_t>(std::lround(60'000'000.0 / piece.tempo));
    tempo.Event(0, {0xFF, 0x51, 0x03, micros >> 16, (micros >> 8) & 0xFF, micros & 0xFF});
    tempo.Event(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    tempo.Event(static_cast<std::uint32_t>(longest), {0xFF, 0x2F, 0x00});
    AppendTrack(file, tempo);

    for (const MusicTrack& t : piece.tracks) {
        Bytes track;
        const std::uint32_t ch = t.channel;
        track.Event(0, {0xC0 | ch, t.program});
        track.Event(0, {0xB0 | ch, 7, t.volume});
        // Ticks of rest waiting for the next event. "r/1 r/1 C4/1" starts its note with a delta of
        // 960 and ends it 480 later.
        std::uint32_t pending = 0;
        for (const MusicNote& n : t.notes) {
            if (n.pitches.empty()) {
                pending += n.ticks;
                continue;
            }
            for (std::uint8_t p : n.pitches) {
                track.Event(pending, {0x90 | ch, p, t.velocity});
                // Deltas count from the previous event, so only the first note of a chord carries
                // the wait and the others start with it at 0.
                pending = 0;
            }
            // The release works the same way: the first note-off carries the length and the rest
            // of the chord follows at 0.
            std::uint32_t delta = n.ticks;
            for (std::uint8_t p : n.pitches) {
                track.Event(delta, {0x80 | ch, p, 0});
                delta = 0;
            }
        }
        // Rests at the end of the line go into the end-of-track event, so the track keeps its full
        // length.
        track.Event(pending, {0xFF, 0x2F, 0x00});
        AppendTrack(file, track);
    }
    return file.out;
}

bool WriteMidiFile(const MusicPiece& piece, const std::string& path, std::string* error) {
    return WriteFileIfChanged(path, EncodeMidi(piece), error);
}

}  // namespace kelc
