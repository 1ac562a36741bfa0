#pragma once
// The layout of PCM sound data, as a WAVE file's "fmt " chunk gives it and a
// sound buffer of the mixer holds it.
#include <cstdint>

namespace platform {

struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
};

// What the mixer plays: 1 or 2 channels of 8-bit unsigned or 16-bit signed
// samples at 100 to 200,000 per second, with the block and byte rates that
// follow from them.
inline bool IsPlayablePcm(const PcmFormat& f) {
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSecond < 100 || f.samplesPerSecond > 200000) return false;
    const std::uint32_t block = f.channels * (f.bitsPerSample / 8u);
    return f.blockAlign == block && f.averageBytesPerSecond == block * f.samplesPerSecond;
}

// The byte that fills a buffer with silence: 128 for 8-bit samples, else 0.
inline std::uint8_t SilenceByte(const PcmFormat& f) { return f.bitsPerSample == 8 ? 128 : 0; }

// The format of the mixer's output.
inline constexpr std::uint32_t kMixRate = 44100;
inline PcmFormat OutputFormat() { return PcmFormat{2, 16, kMixRate, kMixRate * 4, 4}; }

}  // namespace platform
