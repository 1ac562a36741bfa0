#pragma once
// A level's MIDI piece, played by a synthesiser of its own into the sound
// device's mixer. `playing` records the wish to play (set by Play, cleared by
// Stop and Pause): a piece that ended by itself keeps it, and the display
// switch starts such a piece again. A pause keeps the position in the piece
// (its tick), from which the next Play goes on; Stop goes back to the start.
// A piece without a synthesiser (no device, or a save whose file is gone)
// stays silent and every operation on it does nothing.
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"

class MidiFile : public node {
    KEL_DECLARE_CLASS(MidiFile)

public:
    // The level's repeats of a looping piece.
    static constexpr std::uint32_t kLoopRepeats = 100000;

    MidiFile() = default;
    // Loads the "midi" resource named `file`, else the file of the music
    // folder; a piece that cannot be read ends the program with "The MIDI
    // file %s does not exist or its format is not supported.".
    MidiFile(const char* name, const char* file, std::uint8_t loop);
    MidiFile(const MidiFile&) = delete;
    MidiFile& operator=(const MidiFile&) = delete;
    ~MidiFile() override;

    // A failure to load the piece here is not fatal: it stays silent.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    // Sets the wish to play; starts the piece from its start point unless it plays.
    void Play();
    void Stop();
    void Pause();
    bool IsPlaying() const;
    // Clamped to -5000..5000 (hundredths of a decibel); heard at most 20 dB up.
    void SetVolume(std::int32_t volume);
    void SetId(std::uint32_t id) { id_ = id; }
    std::uint32_t GetId() const { return id_; }
    const char* GetName() const { return name_.c_str(); }
    const char* GetFile() const { return file_.c_str(); }

    bool HasPiece() const { return piece_ != 0; }
    bool WantsToPlay() const { return playing_ != 0; }
    bool IsLooping() const { return loop_ != 0; }
    bool IsPaused() const { return paused_ != 0; }
    void SetPaused(bool paused) { paused_ = paused ? 1 : 0; }
    std::int32_t GetVolume() const { return volume_; }
    // The tick the piece is at, and the one the next Play starts from.
    std::uint32_t Tick() const;
    std::uint32_t StartTick() const { return startTick_; }
    std::uint32_t LastTick() const { return lastTick_; }
    // The piece's own gain factor (1 for volume 0).
    double Gain() const;

private:
    // Loads the piece's bytes into a synthesiser; false (with the reason)
    // when they cannot be had or read.
    bool LoadPiece(String* why);
    void SetStartTick(std::uint32_t tick);

    std::uint32_t piece_ = 0;  // the mixer's source
    std::uint8_t loop_ = 0;
    std::uint8_t paused_ = 0;
    std::uint8_t playing_ = 0;
    std::uint32_t id_ = 0;
    std::int32_t volume_ = 0;
    // Changed by a save too (it records where a playing piece is).
    mutable std::uint32_t resumeTime_ = 0;
    std::uint32_t startTick_ = 0;
    std::uint32_t lastTick_ = 0;
    String name_;
    String file_;
};

// Whether a piece of that file name can be had: a "midi" resource, else the
// file in the music folder.
bool MidiExists(const char* file);
