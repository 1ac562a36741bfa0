// Variable fonts: the font description, the font on the back buffer's text
// device, and the extents of every single character.
#include <cmath>
#include <cstring>

#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/core/VariableMath.h"

namespace {
// Whole hundreds up to 900; weights past 2^31 count as heavy, not negative.
std::int32_t RoundedWeight(std::uint32_t weight) {
    // Integer division rounds down, so 650 becomes 600 and 99 becomes 0. The cap is applied while
    // the value is still unsigned, so the cast cannot turn negative.
    const std::uint32_t rounded = weight / 100 * 100;
    return static_cast<std::int32_t>(rounded > 900 ? 900 : rounded);
}
}  // namespace

// Height and width are left out here because they depend on the device resolution;
// RebuildFontParts computes them.
void Variable::FillFontDescription() {
    logFont.escapement = 0;
    logFont.orientation = 0;
    logFont.weight = fontWeight;
    logFont.italic = static_cast<std::uint8_t>(italic);
    logFont.underline = static_cast<std::uint8_t>(underline);
    logFont.strikeOut = static_cast<std::uint8_t>(strikeOut);
    logFont.charSet = 1;
    logFont.outPrecision = 0;
    logFont.clipPrecision = 0;
    logFont.quality = 0;
    logFont.pitchAndFamily = 0;
    logFont.SetFaceName(fontName.c_str());
}

void Variable::RebuildFont() {
    FillFontDescription();
    RebuildFontParts(kAllFontParts);
}

// Copies only the chosen parts into logFont, but then creates the font from the whole description
// and measures its characters again. Without a back surface nothing happens: a value a setter has
// stored stays out of logFont until a later rebuild that includes its part.
void Variable::RebuildFontParts(unsigned parts) {
    platform::Surface* surface = GetTextWorld().BackSurface();
    if (!surface) return;
    platform::TextDevice dc(*surface);
    // Points become pixels with a negative sign: 12 points at 96 pixels per inch give 96 * 12 /
    // -72 = -16.
    constexpr double kPerPoint = -1.0 / 72.0;
    // Sizes from a save file may be anything: the conversions saturate.
    if (parts & kFontHeight)
        logFont.height = textmath::Truncate32(dc.LogPixelsY() * static_cast<double>(fontHeight) * kPerPoint);
    if (parts & kFontWidth)
        logFont.width =
            textmath::Truncate32(static_cast<double>(static_cast<std::int64_t>(dc.LogPixelsX()) * fontWidth) * kPerPoint);
    if (parts & kFontWeight) logFont.weight = fontWeight;
    if (parts & kFontFace) logFont.SetFaceName(fontName.c_str());
    if (parts & kFontItalic) logFont.italic = static_cast<std::uint8_t>(italic);
    if (parts & kFontStrikeOut) logFont.strikeOut = static_cast<std::uint8_t>(strikeOut);
    if (parts & kFontUnderline) logFont.underline = static_cast<std::uint8_t>(underline);

    font = platform::Font::Create(logFont);
    // Without a font the old extents stay, and DrawText falls back to the device's default font.
    if (!font) return;
    const platform::Font* previous = dc.SelectFont(font.get());
    dc.SetBackgroundTransparent(true);
    dc.SetTextColor(color);
    for (int c = 0; c < 256; ++c) {
        // Cleared first, so a character that cannot be measured has no width instead of that of
        // the previous font.
        charExtents[c] = platform::TextSize{};
        const char one = static_cast<char>(c);
        platform::TextSize size;
        if (dc.GetTextExtent(&one, 1, &size)) charExtents[c] = size;
    }
    // The device's earlier font is selected again before the device goes out of scope.
    dc.SelectFont(previous);
}

void Variable::SetColor(Colorref c) {
    color = c;
    RebuildFontParts(kFontHeight | kFontWidth | kFontWeight);
}

void Variable::SetFontName(const char* faceName) {
    // The name is taken only when the font can be rebuilt with it.
    if (!GetTextWorld().BackSurface()) return;
    fontName = faceName ? faceName : "Arial";
    RebuildFontParts(kFontFace);
}

// The colour is kept even without a back surface, while the name is then left as it was. A null
// name means Arial.
void Variable::SetColorAndFontName(Colorref c, const char* faceName) {
    color = c;
    if (!GetTextWorld().BackSurface()) return;
    fontName = faceName ? faceName : "Arial";
    RebuildFontParts(kFontHeight | kFontWidth | kFontWeight | kFontFace);
}

// Sets the three values before a single rebuild, which saves creating the font and measuring 256
// characters three times.
void Variable::SetFontSize(std::uint32_t weight, std::int32_t widthPoints, float heightPoints) {
    fontWeight = RoundedWeight(weight);
    fontWidth = widthPoints;
    fontHeight = heightPoints;
    RebuildFontParts(kFontWeight | kFontWidth | kFontHeight);
}

void Variable::SetFontWidth(std::int32_t points) {
    fontWidth = points;
    RebuildFontParts(kFontWidth);
}

void Variable::SetFontHeight(float points) {
    fontHeight = points;
    RebuildFontParts(kFontHeight);
}

// The weight is stored already rounded, so fontWeight and logFont agree after the rebuild.
void Variable::SetFontWeight(std::uint32_t weight) {
    fontWeight = RoundedWeight(weight);
    RebuildFontParts(kFontWeight);
}

void Variable::SetItalic(std::uint8_t on) {
    italic = on;
    RebuildFontParts(kFontItalic);
}

void Variable::SetStrikeOut(std::uint8_t on) {
    strikeOut = on;
    RebuildFontParts(kFontStrikeOut);
}

void Variable::SetUnderline(std::uint8_t on) {
    underline = on;
    RebuildFontParts(kFontUnderline);
}
