/*
 * Plays, stops and saves a sound whose buffer holds all its data, so nothing has to be topped up
 * while it runs. Both ways of starting go through PlayRestoring, which calls RefillAfterLoss when
 * the buffer turns out to be lost. Load reads the fields in the order Save writes them, after the
 * base's record.
 */
#include "engine/audio/Sound.h"

#include <algorithm>

#include "engine/core/Stream.h"
#include "engine/platform/AudioMixer.h"

KEL_DEFINE_CLASS(Sound, "Sound")

Sound::Sound(const char* name, const char* file, std::uint8_t loop, std::int32_t restartPercent)
    : SoundBase(name, file, loop, 0), restartPercent_(std::clamp(restartPercent, 0, 100)) {}

void Sound::Play() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    if (m->Status(buffer_) & platform::kBufferPlaying) {
        std::uint32_t cursor = 0;
        m->GetPosition(buffer_, &cursor, nullptr);
        // In 64 bits: a large buffer times 100 does not fit 32.
        const std::uint64_t threshold = static_cast<std::uint64_t>(restartPercent_) * m->BufferBytes(buffer_) / 100;
        // With 50 percent of an 88200-byte buffer the threshold is 44100: a cursor at 44000 leaves
        // the sound running, one at 44100 restarts it. At 0 percent each call restarts it.
        if (cursor >= threshold) {
            m->Stop(buffer_);
            m->SetPosition(buffer_, 0);
            PlayRestoring(loop_ != 0);
        }
        return;
    }
    // Has to come before the next line, which reads startPosition_.
    ForgetFinishedStart();
    if (!m->SetPosition(buffer_, startPosition_)) m->SetPosition(buffer_, 0);
    PlayRestoring(loop_ != 0);
}

void Sound::Stop() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    m->Stop(buffer_);
    startPosition_ = 0;
    m->SetPosition(buffer_, 0);
}

void Sound::RefillAfterLoss() {
    RewindData();
    FillWholeBuffer();
}

void Sound::Save(Stream& s) const {
    SoundBase::Save(s);
    s.WriteU32(static_cast<std::uint32_t>(restartPercent_));
    s.WriteU8(IsPlaying() ? 1 : 0);
    s.WriteU32(PlayCursor());
}

void Sound::Load(Stream& s) {
    SoundBase::Load(s);
    if (s.Failed()) return;
    std::int32_t percent = 0;
    bool playing = false;
    std::uint32_t cursor = 0;
    if (!s.ReadI32(&percent) || !s.ReadBool(&playing) || !s.ReadU32(&cursor)) return;
    // Clamped as the constructor clamps: a damaged save cannot make the
    // restart threshold overflow.
    restartPercent_ = std::clamp(percent, 0, 100);
    // Play moves the cursor to startPosition_ anyway; this sets it for a sound that stays stopped.
    if (platform::AudioMixer* m = Mixer()) m->SetPosition(buffer_, Clamped(cursor));
    if (playing) Play();
}
