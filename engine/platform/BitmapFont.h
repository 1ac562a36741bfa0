#pragma once
// A small built-in bitmap font for the engine's own texts ("Loading ...", the
// frame-rate text): fixed cells, the same pixels on every machine, so images
// of these texts can be compared exactly.
#include <cstdint>
#include <string>

#include "engine/platform/Surface.h"

namespace platform {

constexpr std::int32_t kBuiltinFontCellWidth = 6;
constexpr std::int32_t kBuiltinFontCellHeight = 10;

// The extent of one line of text in pixels.
void MeasureBuiltinText(const std::string& text, std::int32_t* width, std::int32_t* height);
// Draws one line with its top-left corner at (x, y); with opaque set, the text's
// whole extent is first filled with the background. Characters the font lacks
// are drawn as hollow boxes.
void DrawBuiltinText(Surface& surface, std::int32_t x, std::int32_t y, const std::string& text,
                     std::uint32_t foreground, std::uint32_t background, bool opaque);

}  // namespace platform
