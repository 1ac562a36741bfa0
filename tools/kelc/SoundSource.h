#pragma once
// Recipes for the sounds the content names (content/sounds.yaml), synthesised
// into WAVE files in the game's format: PCM, mono, 22,050 Hz, 8-bit unsigned.
// A sound is a length and a list of voices mixed together; each voice is a
// waveform sweeping from one pitch to another over its own stretch of time,
// shaped by an attack and a release. Noise comes from a fixed-seed generator,
// so the same recipe always gives the same bytes.
//
//   sounds:
//     - name: MOUSECLICK
//       length_ms: 40
//       voices:
//         - {wave: square, from_hz: 1800, to_hz: 1200, start_ms: 0, length_ms: 25,
//            volume: 0.5, attack_ms: 1, release_ms: 20}
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/SourcePlace.h"
#include "tools/kelc/Diagnostics.h"

namespace kelc {

inline constexpr std::uint32_t kWaveRate = 22050;

struct Voice {
    enum Wave { kSine, kSquare, kTriangle, kSaw, kNoise } wave = kSine;
    double fromHz = 440, toHz = 440;
    double startMs = 0, lengthMs = 0;
    double volume = 0.5;
    double attackMs = 2, releaseMs = 10;
};

struct SoundRecipe {
    std::string name;
    double lengthMs = 0;
    std::uint32_t seed = 1;
    std::vector<Voice> voices;
    SourcePlace at;
};

struct SoundSource {
    std::vector<SoundRecipe> sounds;
    bool Has(const std::string& name) const;  // without regard to case
};

SoundSource ReadSoundSource(const std::string& path, Diagnostics& diagnostics);

// The 8-bit samples (128 is silence).
std::vector<std::uint8_t> Synthesise(const SoundRecipe& recipe);
// A RIFF WAVE file around the samples.
std::vector<std::uint8_t> EncodeWave(const std::vector<std::uint8_t>& samples);
bool WriteWaveFile(const SoundRecipe& recipe, const std::string& path, std::string* error);

}  // namespace kelc
