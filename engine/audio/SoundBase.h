#pragma once
// The common part of a level's sounds: a WAVE (resource or file) kept open
// for the object's whole life, one buffer of the sound device's mixer in the
// WAVE's format, and the state a save records. A sound whose WAVE cannot be
// opened or whose buffer cannot be made has no buffer: it stays silent and
// every operation on it does nothing.
#include <cstdint>

#include "engine/audio/WaveFile.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"

namespace platform {
class AudioMixer;
}

class SoundBase : public node {
    KEL_DECLARE_CLASS(SoundBase)

public:
    // No WAVE, no buffer (before a Load, and the null sounds).
    SoundBase();
    // Opens the WAVE named `file` (in the music folder for a streamed sound,
    // the sound-effects folder otherwise) and makes its buffer: the whole
    // data for a sound, two seconds for a streamed one. A sound's buffer is
    // filled here; a streamed sound fills its own.
    SoundBase(const char* name, const char* file, std::uint8_t loop, std::uint8_t streamed);
    SoundBase(const SoundBase&) = delete;
    SoundBase& operator=(const SoundBase&) = delete;
    ~SoundBase() override;

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    virtual void Play() {}
    virtual void Stop() {}

    void SetId(std::uint32_t id) { id_ = id; }
    std::uint32_t GetId() const { return id_; }
    const char* GetName() const { return name_.c_str(); }
    const char* GetFile() const { return file_.c_str(); }

    bool HasBuffer() const { return buffer_ != 0; }
    // The sound device's buffer (0 for none).
    std::uint32_t GetBufferId() const { return buffer_; }
    bool IsPlaying() const;
    std::uint32_t BufferBytes() const;
    std::uint32_t PlayCursor() const;
    bool IsLost() const;
    // Clamped to -10000..0 and -10000..10000; nothing without a buffer.
    void SetVolume(std::int32_t hundredthsOfDecibel);
    void SetPan(std::int32_t pan);
    std::int32_t GetVolume() const { return volume_; }
    std::int32_t GetPan() const { return pan_; }
    bool IsLooping() const { return loop_ != 0; }
    std::uint32_t GetStartPosition() const { return startPosition_; }
    std::uint32_t GetDataPosition() const { return dataPosition_; }
    bool WasPausedWhilePlaying() const { return pausedWhilePlaying_ != 0; }

    // ---- what pausing and resuming all sounds does to each ----
    // A playing sound keeps its cursor as its start, stops and is marked.
    void PauseIfPlaying();
    // A lost buffer is restored and refilled.
    void RefillIfLost();
    // A marked sound plays again and loses its mark.
    void ResumeIfPaused();

protected:
    // The mixer, while the sound has a buffer and the device is open.
    platform::AudioMixer* Mixer() const;
    bool OpenWave();
    bool MakeBuffer();
    void RewindData();
    std::uint32_t ReadData(void* out, std::uint32_t n);
    std::uint32_t SkipData(std::uint32_t n);
    // When playing: the play cursor becomes the start position; then stops.
    void StopKeepingCursor();
    // A bounded number of tries; false when the buffer stays lost.
    bool RestoreIfLost();
    // What a restored buffer needs to hold what it held: a sound's whole
    // data, a stream's staging copy.
    virtual void RefillAfterLoss() {}
    // Plays from the buffer's cursor; a buffer lost meanwhile is restored,
    // refilled and played again (a few times at most).
    void PlayRestoring(bool looping);
    // Silence over the whole buffer, then as much data as fits from the
    // current data position.
    void FillWholeBuffer();
    // The offset as a position in this buffer: clamped into it and aligned
    // down to a whole block.
    std::uint32_t Clamped(std::uint32_t offset) const;
    // Before a play or a save: a sound that has played to its end starts
    // again from the start.
    void ForgetFinishedStart() const;

    WaveFile wave_;
    std::uint8_t streamed_ = 0;
    std::uint8_t pausedWhilePlaying_ = 0;
    std::uint32_t id_ = 0;
    String name_;
    String file_;
    std::uint32_t buffer_ = 0;
    // Changed by a save too (it records where a playing sound is).
    mutable std::uint32_t startPosition_ = 0;
    std::uint8_t loop_ = 0;
    std::int32_t volume_ = 0;
    std::int32_t pan_ = 0;
    std::uint32_t dataPosition_ = 0;

    // Loads the record, opens the WAVE and makes the buffer; what the
    // subclass fills comes after. The kept data position is handed back.
    bool LoadBase(Stream& stream, std::uint8_t streamed, std::uint32_t* keptDataPosition);
};

// Whether the object is a sound that exists now (a handle kept by a text or
// an animation may outlive the sound it named).
bool IsLiveSound(const node* object);
