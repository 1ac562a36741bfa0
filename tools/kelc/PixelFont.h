#pragma once
// A small built-in font (5 x 7 cells) for the captions the art generator
// draws, so that building the art needs no font library. Lower-case letters
// are drawn as capitals; characters without a glyph are drawn as a box.
#include <cstdint>

namespace kelc {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;  // one blank column between glyphs

// Seven rows of the glyph, the top row first; bit 4 is the leftmost column.
const std::uint8_t* GlyphRows(char c);

}  // namespace kelc
