/*
 * Ties an open WAVE to one mixer buffer and carries out what whole and streamed sounds share:
 * making the buffer, restoring it after a loss, pausing, and the common part of the save record.
 * Work on the buffer goes through Mixer(), whose null result turns an operation into nothing.
 * Restoring only gives the buffer back, so its contents must be written again, by FillWholeBuffer
 * or the subclass's RefillAfterLoss. startPosition_ links pause, save and play: the first two
 * record the cursor there and the subclasses' Play starts from it.
 */
#include "engine/audio/SoundBase.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/audio/SoundDevice.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/platform/AudioMixer.h"
#include "engine/platform/Clock.h"

KEL_DEFINE_CLASS(SoundBase, "SoundBase")

namespace {

// Restore is tried this often, 10 ms apart, before a buffer is left lost.
constexpr int kRestoreTries = 20;

// Every sound that exists. Never destroyed: static sounds leave it at exit.
std::unordered_set<const node*>& LiveSounds() {
    static auto* live = new std::unordered_set<const node*>();
    return *live;
}

bool ReadFlag(Stream& s, std::uint8_t* out) {
    bool b = false;
    if (!s.ReadBool(&b)) return false;
    *out = b ? 1 : 0;
    return true;
}

}  // namespace

// The pointer is looked up, not followed, so one whose sound has been destroyed gives false,
// unless a new sound now has the same address.
bool IsLiveSound(const node* object) { return object && LiveSounds().count(object) != 0; }

SoundBase::SoundBase() { LiveSounds().insert(this); }

SoundBase::SoundBase(const char* name, const char* file, std::uint8_t loop, std::uint8_t streamed)
    : streamed_(streamed ? 1 : 0), name_(name ? name : ""), file_(file ? file : ""), loop_(loop ? 1 : 0) {
    LiveSounds().insert(this);
    if (!OpenWave()) return;
    RewindData();
    MakeBuffer();
    RewindData();
    // FillWholeBuffer reads from where the WAVE stands, hence the rewind before it. A streamed
    // buffer is left to the subclass, whose constructor body runs after this one.
    if (!streamed_ && RestoreIfLost()) FillWholeBuffer();
}

SoundBase::~SoundBase() {
    if (platform::AudioMixer* m = Mixer()) {
        m->Stop(buffer_);
        m->DestroyBuffer(buffer_);
    }
    LiveSounds().erase(this);
}

// Callers test this one pointer for both a missing buffer and a device that is not open.
platform::AudioMixer* SoundBase::Mixer() const { return buffer_ ? GetSoundDevice().Mixer() : nullptr; }

bool SoundBase::OpenWave() {
    return wave_.Open(file_.c_str(), streamed_ ? MusicFolder.c_str() : SfxFolder.c_str());
}

bool SoundBase::MakeBuffer() {
    if (!wave_.IsOpen()) return false;
    // Asked of the device directly, because Mixer() gives null while buffer_ is still 0.
    platform::AudioMixer* m = GetSoundDevice().Mixer();
    if (!m) return false;
    // A sound holds all of its data; a stream two seconds, refilled by halves.
    const std::uint64_t bytes =
        streamed_ ? 2ull * wave_.Format().averageBytesPerSecond : static_cast<std::uint64_t>(wave_.DataBytes());
    // Compared in 64 bits, before the cast below could cut the size short. A stream of 176400
    // bytes a second asks for 352800.
    if (bytes == 0 || bytes > platform::AudioMixer::kMaxBufferBytes) return false;
    buffer_ = m->CreateBuffer(wave_.Format(), static_cast<std::uint32_t>(bytes));
    return buffer_ != 0;
}

void SoundBase::RewindData() {
    wave_.Rewind();
    dataPosition_ = 0;
}

// Reading and skipping move the WAVE's own position but not dataPosition_; StreamedSound updates
// that itself.
std::uint32_t SoundBase::ReadData(void* out, std::uint32_t n) { return wave_.Read(out, n); }

std::uint32_t SoundBase::SkipData(std::uint32_t n) { return wave_.Skip(n); }

bool SoundBase::IsPlaying() const {
    platform::AudioMixer* m = Mixer();
    return m && (m->Status(buffer_) & platform::kBufferPlaying);
}

// Without a mixer the answer is true, so RefillIfLost checks HasBuffer first.
bool SoundBase::IsLost() const {
    platform::AudioMixer* m = Mixer();
    return !m || (m->Status(buffer_) & platform::kBufferLost);
}

std::uint32_t SoundBase::BufferBytes() const {
    platform::AudioMixer* m = Mixer();
    return m ? m->BufferBytes(buffer_) : 0;
}

std::uint32_t SoundBase::PlayCursor() const {
    platform::AudioMixer* m = Mixer();
    std::uint32_t play = 0;
    if (m) m->GetPosition(buffer_, &play, nullptr);
    return play;
}

std::uint32_t SoundBase::Clamped(std::uint32_t offset) const {
    const std::uint32_t size = BufferBytes();
    // Without a buffer there is nothing to fit: the value is kept as it is.
    if (size == 0) return offset;
    // A block size of 0, as in a format not filled in, would divide by zero below. With 1000 bytes
    // and blocks of 4, offset 1001 becomes 999, then 996, the last whole block.
    const std::uint32_t block = std::max<std::uint32_t>(wave_.Format().blockAlign, 1);
    offset = std::min(offset, size - 1);
    return offset - offset % block;
}

void SoundBase::StopKeepingCursor() {
    platform::AudioMixer* m = Mixer();
    if (!m || !(m->Status(buffer_) & platform::kBufferPlaying)) return;
    startPosition_ = PlayCursor();
    m->Stop(buffer_);
}

// Also true when the buffer was not lost at all. The sleeps block the caller, up to about 200 ms
// when each try fails.
bool SoundBase::RestoreIfLost() {
    platform::AudioMixer* m = Mixer();
    if (!m) return false;
    for (int attempt = 0; attempt < kRestoreTries; ++attempt) {
        if (!(m->Status(buffer_) & platform::kBufferLost)) return true;
        if (m->Restore(buffer_)) return true;
        platform::SleepMs(10);
    }
    return false;
}

void SoundBase::RefillIfLost() {
    if (HasBuffer() && IsLost() && RestoreIfLost()) RefillAfterLoss();
}

void SoundBase::PlayRestoring(bool looping) {
    // A buffer lost again at once is given up after a few plays.
    constexpr int kPlayTries = 3;
    platform::AudioMixer* m = Mixer();
    for (int attempt = 0; m && attempt < kPlayTries; ++attempt) {
        // Any result but Lost ends the loop, a failure of another kind included.
        if (m->Play(buffer_, looping) != platform::BufferResult::Lost) return;
        if (!RestoreIfLost()) return;
        RefillAfterLoss();
    }
}

void SoundBase::FillWholeBuffer() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    const std::uint32_t size = m->BufferBytes(buffer_);
    std::vector<std::uint8_t> bytes(size, platform::SilenceByte(wave_.Format()));
    ReadData(bytes.data(), size);
    m->Write(buffer_, 0, bytes.data(), size);
}

// Const so that Save can call it; startPosition_ is mutable for this.
void SoundBase::ForgetFinishedStart() const {
    platform::AudioMixer* m = Mixer();
    if (m && (m->Status(buffer_) & platform::kBufferEnded)) startPosition_ = 0;
}

void SoundBase::SetVolume(std::int32_t v) {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    volume_ = std::clamp(v, -10000, 0);
    m->SetVolume(buffer_, volume_);
}

void SoundBase::SetPan(std::int32_t pan) {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    pan_ = std::clamp(pan, -10000, 10000);
    m->SetPan(buffer_, pan_);
}

// Only a sound that was playing gets the mark, so resuming does not start one that was already
// stopped.
void SoundBase::PauseIfPlaying() {
    if (!IsPlaying()) return;
    StopKeepingCursor();
    pausedWhilePlaying_ = 1;
}

void SoundBase::ResumeIfPaused() {
    if (!pausedWhilePlaying_) return;
    Play();
    pausedWhilePlaying_ = 0;
}

void SoundBase::Save(Stream& s) const {
    ForgetFinishedStart();
    // A playing sound records where it is now, not where an earlier save or
    // pause left it.
    if (IsPlaying() || startPosition_ == 0) startPosition_ = PlayCursor();
    // LoadBase reads these fields in this same order, and subclasses append theirs after them; a
    // change here needs the same change there.
    name_.Save(s);
    file_.Save(s);
    s.WriteU32(static_cast<std::uint32_t>(volume_));
    s.WriteU32(static_cast<std::uint32_t>(pan_));
    s.WriteU32(dataPosition_);
    s.WriteU32(id_);
    s.WriteU32(startPosition_);
    s.WriteU8(loop_);
    s.WriteU8(pausedWhilePlaying_);
    s.WriteU8(streamed_);
}

// Most values go into locals first, so a record that breaks off leaves the volume, pan, start and
// flags as they were; the name, file and id may already have changed.
bool SoundBase::LoadBase(Stream& s, std::uint8_t streamed, std::uint32_t* keptDataPosition) {
    name_.Clear();
    name_.Load(s);
    file_.Clear();
    file_.Load(s);
    std::uint32_t volume = 0, pan = 0, dataPosition = 0, start = 0;
    std::uint8_t loop = 0, paused = 0, kind = 0;
    if (s.Failed() || !s.ReadU32(&volume) || !s.ReadU32(&pan) || !s.ReadU32(&dataPosition) || !s.ReadU32(&id_) ||
        !s.ReadU32(&start) || !ReadFlag(s, &loop) || !ReadFlag(s, &paused) || !ReadFlag(s, &kind))
        return false;
    // A record of the other kind is not this sound's.
    if (kind != streamed) {
        s.MarkFailed();
        return false;
    }
    streamed_ = kind;
    loop_ = loop;
    pausedWhilePlaying_ = paused;
    *keptDataPosition = dataPosition;
    // A file that does not open leaves the sound silent; the level loads on.
    if (OpenWave()) {
        RewindData();
        MakeBuffer();
        RewindData();
    }
    // Comes after MakeBuffer because Clamped needs the new buffer's size and the WAVE's block
    // size.
    startPosition_ = Clamped(start);
    volume_ = std::clamp(static_cast<std::int32_t>(volume), -10000, 0);
    pan_ = std::clamp(static_cast<std::int32_t>(pan), -10000, 10000);
    // volume_ and pan_ are set even without a buffer, unlike in SetVolume and SetPan, so a silent
    // sound still passes them on to its next save.
    if (platform::AudioMixer* m = Mixer()) {
        m->SetVolume(buffer_, volume_);
        m->SetPan(buffer_, pan_);
    }
    return true;
}

void SoundBase::Load(Stream& s) {
    std::uint32_t kept = 0;
    if (!LoadBase(s, 0, &kept)) return;
    // Sets where FillWholeBuffer starts reading, so it must precede the fill.
    if (kept != 0) SkipData(kept);
    if (RestoreIfLost()) FillWholeBuffer();
}
