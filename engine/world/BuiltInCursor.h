#pragma once
// The engine cursor's own bitmap, "TEXTSCURSOR": a 10 x 19 arrow on white
// (the colour key). It is drawn here rather than shipped, and registered as a
// bitmap resource when the executable holds none of that name.
#include <cstdint>
#include <vector>

constexpr const char* kBuiltInCursorBitmap = "TEXTSCURSOR";
constexpr std::int32_t kBuiltInCursorWidth = 10;
constexpr std::int32_t kBuiltInCursorHeight = 19;
constexpr std::uint32_t kBuiltInCursorKey = 0x00FFFFFF;

// The bitmap as a resource holds it: a 24-bit bottom-up DIB without a file header.
std::vector<std::uint8_t> BuiltInCursorDib();
// Registers it as the BITMAP resource "TEXTSCURSOR" unless one exists.
void EnsureBuiltInCursorBitmap();
