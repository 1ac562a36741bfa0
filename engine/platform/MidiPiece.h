#pragma once
// One MIDI piece played by a General MIDI synthesiser of its own (fluidsynth
// with the TimGM6mb bank), as a source of the sound output's mixer. The
// engine reaches it through AudioMixer::WithSource, so every call below runs
// with the mixer locked, between two renders.
//
// The piece's position is its tick: Stop pauses at it, Seek moves it, Play
// goes on from it. The synthesiser's clock is the samples it renders, so a
// piece plays the same on the headless clock as on a sound card.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/AudioMixer.h"
#include "engine/platform/StandardMidiFile.h"

namespace platform {

class MidiPiece final : public MixerSource {
public:
    // The piece in the bytes, stopped at tick 0; null (the reason in *why)
    // when they are not a Standard MIDI File that CheckStandardMidiFile
    // passes or no synthesiser could be made.
    static std::unique_ptr<MidiPiece> Load(std::span<const std::uint8_t> smf, std::string* why);
    ~MidiPiece() override;
    MidiPiece(const MidiPiece&) = delete;
    MidiPiece& operator=(const MidiPiece&) = delete;

    // Plays on from the current tick (from 0 when the piece had ended).
    void Play();
    // Stops at once and silences what sounded; the tick stays.
    void Stop();
    bool IsPlaying() const;
    // Moves the position; false for a tick after the piece's end.
    bool Seek(std::uint32_t tick);
    std::uint32_t Tick() const;
    std::uint32_t LastTick() const { return info_.lastTick; }
    // After its end the piece starts again this many times (0: it plays once).
    void SetRepeats(std::uint32_t repeats);
    // A factor on the synthesiser's normal level (1), at most 10.
    void SetGain(double factor);
    double Gain() const { return gain_; }

    void RenderAdd(float* out, std::uint32_t frames) override;
    bool IsAudible() const override;

    // Whether a General MIDI bank was found (without one pieces play silent).
    static bool HasSoundFont();

private:
    struct Fluid;
    MidiPiece() = default;

    std::unique_ptr<Fluid> fluid_;
    std::vector<std::uint8_t> bytes_;
    MidiFileInfo info_;
    std::int64_t pendingSeek_ = -1;  // a seek the player has not made yet
    double gain_ = 1.0;
    std::vector<float> left_, right_;
};

}  // namespace platform
