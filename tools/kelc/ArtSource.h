#pragma once
// Recipes for the bitmaps the content names (content/art.yaml): each a size,
// a background and a list of drawing steps, drawn procedurally into an
// uncompressed 24-bit BMP. Recipes may repeat with "for" and share steps
// through templates, like the level sources.
//
//   bitmaps:
//     - name: "SLIDE_{k}"
//       for: {k: 1..10}
//       size: [640, 480]
//       background: [20, 20, 60]
//       draw:
//         - {rect: [0, 0, 639, 479], color: [200, 200, 255], thickness: 4}
//         - {text: "SLIDE {k}", at: [40, 40], scale: 6, color: [255, 255, 255]}
//
// Steps: rect (fill: 1 or thickness), circle [cx, cy, r] (likewise), line
// [x0, y0, x1, y1], triangle [x0, y0, x1, y1, x2, y2], gradient [l, t, r, b]
// from/to (vertical: 1), checker [l, t, r, b] cell/colors, text at [x, y]
// (centre: 1 centres it on the point) in the built-in pixel font (scale) or
// in one of the game's fonts (font: sans, serif or mono, -bold, and size in
// pixels; smooth: 0 for hard edges), and brightness: percent, which scales
// every pixel that is not the recipe's key colour (fades).
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "tools/formats/SourcePlace.h"
#include "tools/kelc/Canvas.h"
#include "tools/kelc/Diagnostics.h"

namespace kelc {

struct DrawStep {
    enum Kind { kRect, kCircle, kLine, kTriangle, kGradient, kChecker, kText, kBrightness } kind = kRect;
    std::vector<int> numbers;
    Rgb color, color2;
    bool fill = true;
    int thickness = 1;
    int scale = 1;
    bool centre = false;
    bool vertical = true;
    bool smooth = true;
    std::string text;
    std::string font;  // empty: the built-in pixel font
    int size = 16;     // outline fonts: pixels to the em
};

struct BitmapRecipe {
    std::string name;
    int width = 0, height = 0;
    Rgb background;
    Rgb key{208, 208, 208};
    std::vector<DrawStep> steps;
    SourcePlace at;
};

struct ArtSource {
    std::vector<BitmapRecipe> bitmaps;
    const BitmapRecipe* Find(const std::string& name) const;  // without regard to case
};

ArtSource ReadArtSource(const std::string& path, Diagnostics& diagnostics);

Canvas DrawBitmap(const BitmapRecipe& recipe);
bool WriteBitmapFile(const BitmapRecipe& recipe, const std::string& path, std::string* error);

}  // namespace kelc
