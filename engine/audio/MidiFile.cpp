/*
 * Plays a MIDI piece that the audio mixer owns; the object keeps only its source id, where 0 means
 * no piece. Calls on the piece go through WithPiece, so an object without a device or a piece
 * stays usable and silent. playing_ records that the piece should play, which can differ from what
 * the mixer reports. startTick_ is where the next Play begins, and resumeTime_ is the position
 * that Save writes and Load turns back into a start tick.
 */
#include "engine/audio/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/SoundDevice.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Stream.h"
#include "engine/core/FatalError.h"
#include "engine/platform/AudioMixer.h"
#include "engine/platform/Files.h"
#include "engine/platform/MidiPiece.h"
#include "engine/platform/ResourcePack.h"

KEL_DEFINE_CLASS(MidiFile, "MidiFile")

namespace {

// The loudest a master volume is heard: 20 dB above the piece's own level.
constexpr std::int32_t kLoudestHeard = 2000;

// An empty result means the name was refused; callers test for it before touching the disk.
std::string MusicPath(const char* file) {
    if (!file || !*file || !platform::IsPlainFileName(file)) return {};
    return std::string(MusicFolder.c_str()) + file;
}

// The piece's bytes: the "midi" resource, else the file (no larger than a
// MIDI file may be).
bool ReadPieceBytes(const char* file, std::vector<std::uint8_t>* out) {
    platform::Resource r;
    // The resource is tried first, so it wins over a file of the same name.
    if (file && *file && platform::FindResource("midi", file, &r)) {
        out->assign(r.data, r.data + r.size);
        return true;
    }
    const std::string path = MusicPath(file);
    if (path.empty() || !platform::FileExists(path)) return false;
    std::ifstream in(platform::ResolvePath(path), std::ios::binary);
    if (!in) return false;
    out->clear();
    char chunk[65536];
    // The last read usually comes up short and fails, yet its bytes count. A file of 70000 bytes
    // gives 65536, then 4464 from a failed read, and the next read of 0 ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        out->insert(out->end(), chunk, chunk + in.gcount());
        if (out->size() > platform::kMaxMidiFileBytes) return false;
    }
    return true;
}

bool ReadFlag(Stream& s, std::uint8_t* out) {
    bool b = false;
    if (!s.ReadBool(&b)) return false;
    *out = b ? 1 : 0;
    return true;
}

// Calls f on the piece of that source id, when the device and the piece are there.
template <class F>
bool WithPiece(std::uint32_t id, F&& f) {
    if (id == 0) return false;
    platform::AudioMixer* m = GetSoundDevice().Mixer();
    return m && m->WithSource<platform::MidiPiece>(id, std::forward<F>(f));
}

}  // namespace

// Tells only that the data is there, not that it can be parsed; the constructor may still find it
// unreadable.
bool MidiExists(const char* file) {
    if (!file || !*file) return false;
    if (platform::HasResource("midi", file)) return true;
    const std::string path = MusicPath(file);
    return !path.empty() && platform::FileExists(path);
}

MidiFile::MidiFile(const char* name, const char* file, std::uint8_t loop)
    : loop_(loop ? 1 : 0), name_(name ? name : ""), file_(file ? file : "") {
    String why;
    // Only unreadable data is fatal. Without a device the object is still made, with no piece
    // behind it.
    if (!LoadPiece(&why) && why.Equals("unreadable"))
        FatalError(EngineMessage(kMsgMidiFile), file_.c_str());
}

MidiFile::~MidiFile() {
    if (!piece_) return;
    if (IsPlaying()) Stop();
    if (platform::AudioMixer* m = GetSoundDevice().Mixer()) m->RemoveSource(piece_);
}

bool MidiFile::LoadPiece(String* why) {
    platform::AudioMixer* m = GetSoundDevice().Mixer();
    // Without a device the piece is silent, as a sound is.
    if (!m) {
        *why = "no device";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<platform::MidiPiece> piece;
    std::string reason;
    if (ReadPieceBytes(file_.c_str(), &bytes)) piece = platform::MidiPiece::Load(bytes, &reason);
    if (!piece) {
        *why = "unreadable";
        return false;
    }
    // Repeats and the last tick are dealt with before the move: afterwards the mixer owns the
    // piece, and it is reached only by its id.
    piece->SetRepeats(loop_ ? kLoopRepeats : 0);
    lastTick_ = piece->LastTick();
    piece_ = m->AddSource(std::move(piece));
    return piece_ != 0;
}

// With a last tick of 960, 960 is kept and 961 becomes 0. lastTick_ comes from LoadPiece, so the
// piece has to be loaded first.
void MidiFile::SetStartTick(std::uint32_t tick) {
    // A point after the end is no point to go on from.
    startTick_ = tick <= lastTick_ ? tick : 0;
}

std::uint32_t MidiFile::Tick() const {
    std::uint32_t tick = 0;
    WithPiece(piece_, [&](platform::MidiPiece& p) { tick = p.Tick(); });
    return tick;
}

bool MidiFile::IsPlaying() const {
    bool playing = false;
    WithPiece(piece_, [&](platform::MidiPiece& p) { playing = p.IsPlaying(); });
    return playing;
}

double MidiFile::Gain() const {
    double gain = 0;
    WithPiece(piece_, [&](platform::MidiPiece& p) { gain = p.Gain(); });
    return gain;
}

void MidiFile::Play() {
    // Set even when there is no piece to start, as it records the wish to play.
    playing_ = 1;
    const std::uint32_t start = startTick_;
    WithPiece(piece_, [&](platform::MidiPiece& p) {
        // A piece already sounding is left alone and not sent back to its start tick.
        if (p.IsPlaying()) return;
        p.Seek(start);
        p.Play();
    });
}

// The wish to play is dropped in any case, but the stored positions return to 0 only if the piece
// could be reached.
void MidiFile::Stop() {
    playing_ = 0;
    if (WithPiece(piece_, [](platform::MidiPiece& p) {
            p.Stop();
            p.Seek(0);
        })) {
        startTick_ = 0;
        resumeTime_ = 0;
    }
}

void MidiFile::Pause() {
    playing_ = 0;
    std::uint32_t at = 0;
    if (WithPiece(piece_, [&](platform::MidiPiece& p) {
            p.Stop();
            // Read after the stop and within the same call, so the tick is the one the piece
            // really halted at.
            at = p.Tick();
        })) {
        // The position in the piece, which a pause does not move.
        resumeTime_ = at;
        SetStartTick(at);
    }
}

void MidiFile::SetVolume(std::int32_t volume) {
    const std::int32_t v = std::clamp(volume, -5000, 5000);
    // The volume is in hundredths of a decibel: -2000 gives a gain of 0.1, 0 gives 1 and 2000
    // gives 10. A volume of 5000 also sounds at 10, though volume_ keeps 5000.
    const double gain = std::pow(10.0, std::min(v, kLoudestHeard) / 2000.0);
    if (WithPiece(piece_, [&](platform::MidiPiece& p) { p.SetGain(gain); })) volume_ = v;
}

void MidiFile::Save(Stream& s) const {
    // Without a piece the stored position is written as it stands, so a save made with no device
    // does not lose it.
    if (piece_) {
        // Where a playing piece is now; a stopped one keeps the point it
        // stopped at.
        if (IsPlaying() || resumeTime_ == 0) resumeTime_ = std::min(Tick(), lastTick_);
    }
    // Load reads the fields in exactly this order and these widths; change both together.
    name_.Save(s);
    file_.Save(s);
    s.WriteU8(loop_);
    s.WriteU8(paused_);
    s.WriteU32(id_);
    s.WriteU32(static_cast<std::uint32_t>(volume_));
    s.WriteU8(playing_);
    s.WriteU32(resumeTime_);
}

void MidiFile::Load(Stream& s) {
    name_.Clear();
    name_.Load(s);
    file_.Clear();
    file_.Load(s);
    std::uint32_t volume = 0;
    std::uint8_t playing = 0;
    // A short or failed stream ends the load here, before any piece is made. Fields read up to
    // that point keep their new values.
    if (s.Failed() || !ReadFlag(s, &loop_) || !ReadFlag(s, &paused_) || !s.ReadU32(&id_) || !s.ReadU32(&volume) ||
        !ReadFlag(s, &playing) || !s.ReadU32(&resumeTime_))
        return;
    // Save wrote the signed volume as its 32 bits, so the cast brings a negative one back.
    volume_ = static_cast<std::int32_t>(volume);
    String why;
    // The result is not used: unlike in the constructor, an unreadable piece is not fatal here and
    // leaves the object silent.
    LoadPiece(&why);
    if (resumeTime_ != 0) SetStartTick(resumeTime_);
    if (volume_ != 0) SetVolume(volume_);
    // Both flags count, because Pause clears playing_: a piece saved during a general pause has
    // only its mark to show that it was playing. It starts at once, so the mark is then dropped.
    if (paused_ || playing) Play();
    paused_ = 0;
}
