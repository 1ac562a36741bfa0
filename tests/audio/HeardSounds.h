#pragma once
// Reading the headless output: where a known sound starts in it (a sound of
// the game's 8-bit mono 22,050 Hz format, played alone at full volume, gives
// every second output frame exactly), whether everything else is silent,
// and how loud a stretch is.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/WaveFile.h"
#include "engine/platform/headless/HeadlessAudio.h"

namespace audio_test {

// The data of a "WAVE" resource.
inline std::vector<std::uint8_t> WaveSamples(const char* resource) {
    WaveFile wave;
    if (!wave.Open(resource, "")) return {};
    std::vector<std::uint8_t> data(wave.DataBytes());
    wave.Read(data.data(), static_cast<std::uint32_t>(data.size()));
    return data;
}

inline std::int16_t OutputOf(std::uint8_t sample) {
    return static_cast<std::int16_t>(std::lrint((static_cast<int>(sample) - 128) / 128.0f * 32767.0f));
}

// Output frames in [from, to) at which the sound starts.
inline std::vector<std::uint64_t> Onsets(const platform::HeadlessAudio& audio, const std::vector<std::uint8_t>& sound,
                                         std::uint64_t from, std::uint64_t to) {
    std::vector<std::uint64_t> found;
    const std::size_t checked = std::min<std::size_t>(sound.size(), 400);
    std::vector<std::int16_t> out;
    if (to <= from || !audio.Output(from, to - from, &out)) return found;
    const std::uint64_t frames = to - from;
    for (std::uint64_t s = 0; s + 2 * checked <= frames; ++s) {
        bool match = true;
        for (std::size_t k = 0; k < checked && match; ++k) {
            const std::int16_t want = OutputOf(sound[k]);
            match = out[2 * (s + 2 * k)] == want && out[2 * (s + 2 * k) + 1] == want;
        }
        if (match) {
            found.push_back(from + s);
            s += 2 * sound.size() - 1;
        }
    }
    return found;
}

// Whether every output frame of [from, to) outside the spans is silent.
inline bool SilentOutside(const platform::HeadlessAudio& audio, std::uint64_t from, std::uint64_t to,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& spans) {
    std::vector<std::int16_t> out;
    if (to <= from || !audio.Output(from, to - from, &out)) return false;
    for (std::uint64_t f = from; f < to; ++f) {
        bool inSpan = false;
        for (const auto& [a, b] : spans) inSpan = inSpan || (f >= a && f < b);
        if (!inSpan && (out[2 * (f - from)] != 0 || out[2 * (f - from) + 1] != 0)) return false;
    }
    return true;
}

// Root mean square of the output over [from, from + frames), full scale 32767.
inline double Loudness(const platform::HeadlessAudio& audio, std::uint64_t from, std::uint64_t frames) {
    std::vector<std::int16_t> out;
    if (frames == 0 || !audio.Output(from, frames, &out)) return -1;
    double sum = 0;
    for (std::int16_t s : out) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(out.size()));
}

}  // namespace audio_test
