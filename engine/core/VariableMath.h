#pragma once
// Saturating arithmetic for text layout: frames, margins, spacings and scroll
// positions can come from save files, so sums and conversions are made wide
// and clamped back instead of overflowing.
#include <cmath>
#include <cstdint>
#include <limits>

namespace textmath {

inline std::int32_t Clamp32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Truncation toward zero; out-of-range values saturate and NaN gives 0.
inline std::int32_t Truncate32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Nearest integer, an exact half going toward zero.
inline std::int32_t RoundHalfTowardZero(double v) {
    return Truncate32(v >= 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

}  // namespace textmath
