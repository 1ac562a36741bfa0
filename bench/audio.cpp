// The software mixer: a second of 44,100 Hz stereo output from 8, 32 and 128
// sounds playing at once, and from one MIDI piece. Each iteration mixes one
// second, so the "realtime" counter (iterations a second) is how many times
// faster than real time the mixing runs.
//   scripts/build bench && build/bench/bench/bench_audio
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AudioMixer.h"
#include "engine/platform/MidiPiece.h"

namespace {

constexpr std::uint32_t kSecond = 44100;

std::vector<std::uint8_t> Tone(std::size_t bytes, int seed) {
    std::vector<std::uint8_t> b(bytes);
    for (std::size_t i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(128 + static_cast<int>((i * (7 + seed)) % 61) - 30);
    return b;
}

// Mixes a second per iteration; the "realtime" counter is iterations a second.
void MixSeconds(benchmark::State& state, platform::AudioMixer& mixer) {
    std::vector<std::int16_t> out(2 * kSecond);
    for (auto _ : state) {
        mixer.Render(out.data(), kSecond);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// state.range(0) looping sounds of that format and length, at volumes and
// pans of their own when `spread`.
void PlaySounds(benchmark::State& state, platform::AudioMixer& mixer, const platform::PcmFormat& format,
                std::size_t bytes, bool spread) {
    for (int i = 0; i < state.range(0); ++i) {
        const std::vector<std::uint8_t> tone = Tone(bytes, i);
        const auto id = mixer.CreateBuffer(format, static_cast<std::uint32_t>(tone.size()));
        mixer.Write(id, 0, tone.data(), static_cast<std::uint32_t>(tone.size()));
        if (spread) {
            mixer.SetVolume(id, -100 * (i % 10));
            mixer.SetPan(id, (i % 5 - 2) * 1000);
        }
        mixer.Play(id, true);
    }
}

// The game's own format: 8-bit mono at 22,050 Hz, half-second sounds.
void BM_MixGameSounds(benchmark::State& state) {
    platform::AudioMixer mixer;
    PlaySounds(state, mixer, platform::PcmFormat{1, 8, 22050, 22050, 1}, 11025, true);
    MixSeconds(state, mixer);
}
BENCHMARK(BM_MixGameSounds)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// 16-bit stereo at 44,100 Hz, the heaviest format per sample.
void BM_MixStereoSounds(benchmark::State& state) {
    platform::AudioMixer mixer;
    PlaySounds(state, mixer, platform::PcmFormat{2, 16, 44100, 176400, 4}, 88200, false);
    MixSeconds(state, mixer);
}
BENCHMARK(BM_MixStereoSounds)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

// One MIDI piece of four voices of chords, looping.
void BM_MixMidiPiece(benchmark::State& state) {
    if (!platform::MidiPiece::HasSoundFont()) {
        state.SkipWithError("no General MIDI bank installed");
        return;
    }
    std::vector<std::uint8_t> track = {0, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0, 0xC0, 0};
    for (int bar = 0; bar < 16; ++bar) {
        for (std::uint8_t p : {60, 64, 67, 72}) track.insert(track.end(), {0, 0x90, static_cast<std::uint8_t>(p + bar % 5), 90});
        track.insert(track.end(), {0x83, 0x60, 0x80, static_cast<std::uint8_t>(60 + bar % 5), 0});
        for (std::uint8_t p : {64, 67, 72}) track.insert(track.end(), {0, 0x80, static_cast<std::uint8_t>(p + bar % 5), 0});
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    std::vector<std::uint8_t> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<std::uint32_t>(track.size());
    smf.insert(smf.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    smf.insert(smf.end(), track.begin(), track.end());
    platform::AudioMixer mixer;
    std::string why;
    auto piece = platform::MidiPiece::Load(smf, &why);
    if (!piece) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto id = mixer.AddSource(std::move(piece));
    mixer.WithSource<platform::MidiPiece>(id, [](platform::MidiPiece& p) {
        p.SetRepeats(1000000);
        p.Play();
    });
    MixSeconds(state, mixer);
}
BENCHMARK(BM_MixMidiPiece)->Unit(benchmark::kMillisecond);

}  // namespace
