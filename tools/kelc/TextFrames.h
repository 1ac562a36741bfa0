#pragma once
// The check that every text's frame holds at least one line of its font, as
// the engine lays it out: the font height in points at 96 dots per inch, a
// line as high as the matched face's cell plus the line spacing, and the
// frame's usable height one pixel less than its edges give (a text that
// follows a sprite keeps only that much).
#include <cstdint>

#include "tools/kelc/Diagnostics.h"

namespace kelc {

struct TextRecord;
struct SceneSource;
struct SceneContext;

// The pixels one line of the text takes: the cell height of its font as the
// game's text device makes it, plus the line spacing; 0 when no face loads.
std::int32_t TextLineHeight(const TextRecord& text);

// A text whose frame is too short for one line is reported at its record.
void CheckTextFrames(const SceneSource& scene, const SceneContext& context, Diagnostics& diagnostics);

}  // namespace kelc
