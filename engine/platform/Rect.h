#pragma once
// The one rectangle type of the program, shared by the drawing code below the
// engine and everything above it.
#include <cstdint>

// Four i32 in the order left, top, right, bottom (the Windows RECT layout).
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};
