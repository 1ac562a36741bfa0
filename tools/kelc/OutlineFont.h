#pragma once
// Captions in the project's own fonts (the Liberation faces the game's texts
// use), rasterised with FreeType into a Canvas. Faces are named "sans",
// "serif" or "mono", with "-bold" for the bold weight.
#include <string>

#include "tools/kelc/Canvas.h"

namespace kelc {

// Whether the face name is known and its file can be loaded; otherwise a
// message says why.
bool CheckFace(const std::string& face, std::string* error);

// Draws text with its top-left corner at (x, y), pixelSize pixels high (the
// em size), blending the glyph coverage over the canvas unless smooth is
// false (then each pixel is either the colour or untouched). Pixels that
// would come out as the key colour are nudged off it.
void DrawOutlineText(Canvas& canvas, const std::string& face, int x, int y, const std::string& text, int pixelSize,
                     Rgb color, bool smooth, Rgb key);

// The advance width and the line height of a text in a face.
void MeasureOutlineText(const std::string& face, const std::string& text, int pixelSize, int* width, int* height);

}  // namespace kelc
