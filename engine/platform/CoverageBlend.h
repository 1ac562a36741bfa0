#pragma once
// One colour laid over a row of pixels (0x00RRGGBB) under 8-bit coverage, as
// anti-aliased text is drawn: coverage 0 leaves a pixel, 255 sets it to the
// colour, and a (1 to 254) takes each channel dc toward the colour's sc by
// (sc - dc) x a / 255, rounded by adding 127 and cut toward zero. The same
// arithmetic runs on every path; the widest one the machine has is used.
#include <cstdint>

namespace platform {

void BlendCoverage(std::uint32_t* pixels, const std::uint8_t* coverage, std::int32_t count, std::uint32_t pixel);

// The paths, for tests that hold them to one another.
enum class BlendPath { Portable, Avx2, Avx512 };
// Whether this machine runs the path (the portable one always).
bool RunsBlendPath(BlendPath path);
// Only for a path the machine runs.
void BlendCoverageOn(BlendPath path, std::uint32_t* pixels, const std::uint8_t* coverage, std::int32_t count,
                     std::uint32_t pixel);

}  // namespace platform
