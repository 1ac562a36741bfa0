#pragma once
// Text on software surfaces: fonts described as the engine's data describes
// them (face name, height, width, weight, italic, underline, strike-out, at a
// logical 96 dots per inch), matched to installed faces through fontconfig and
// rasterised with FreeType. Text bytes are Windows-1252. Both backends draw
// through this one rasteriser, so headless images equal windowed ones.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Surface.h"

namespace platform {

// A font request. height < 0: the em height in pixels is -height; height > 0:
// the cell height (ascent + descent) in pixels; 0: a default of 16 pixels.
// width != 0: the average character width in pixels is |width| (the glyphs are
// scaled horizontally to give it); 0 keeps the face's own proportions.
// weight: 0 to 1000, 400 normal and 700 bold; 0 counts as normal.
struct FontDescription {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[32] = {};  // at most 31 characters and the terminator

    void SetFaceName(const char* name);
};

struct TextSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

class FontFace;

// One created font: a face at one size. Immutable once created. Fonts of the
// same face and size share their measurements and rendered glyphs.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A font for the description, or null when no face at all can be loaded.
    // A face name that is not installed falls back to the closest face that
    // fontconfig offers (in the end any sans-serif face).
    static std::unique_ptr<Font> Create(const FontDescription& description);

    const FontDescription& Description() const { return description_; }
    // The family and file of the face that was matched.
    const std::string& FamilyName() const;
    const std::string& FilePath() const;

    std::int32_t Ascent() const { return ascent_; }
    std::int32_t Descent() const { return descent_; }
    // The cell height of every character: ascent + descent.
    std::int32_t CellHeight() const { return ascent_ + descent_; }
    // The advance of one Windows-1252 byte in whole pixels. Control codes
    // (below 0x20) advance 0 and draw nothing.
    std::int32_t Advance(unsigned char c) const { return advances_[c]; }

    // The extent of count bytes: {sum of advances, cell height}.
    TextSize Extent(const char* text, std::int32_t count) const;

    // Draws count bytes with the cell's top-left at (x, y), blended onto the
    // surface in colour (anti-aliased), clipped to the surface; underline and
    // strike-out are drawn across each character's advance.
    void Draw(Surface& target, std::int32_t x, std::int32_t y, const char* text, std::int32_t count,
              Colorref colour) const;

private:
    friend class TextCoverage;
    Font() = default;
    struct Glyph;
    // What every font of one face at one size shares (measured once).
    struct Sized;
    // What one character with its cell's top-left at (pen, y) draws on a
    // surface of width x height: the glyph's columns c0 to c1 and rows r0 to
    // r1 that land on it (none when c0 >= c1 or r0 >= r1) with its top-left
    // at (gx, gy), and its underline and strike-out.
    struct Piece {
        const Glyph* glyph = nullptr;
        std::int64_t gx = 0, gy = 0;
        std::int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
        Rect lines[2];
        std::int32_t lineCount = 0;
    };
    // False when the character draws nothing at all.
    bool PieceFor(unsigned char c, std::int64_t pen, std::int32_t y, std::int32_t width, std::int32_t height,
                  Piece* piece) const;
    const Glyph& GlyphFor(unsigned char c) const;

    FontDescription description_;
    std::shared_ptr<Sized> sized_;
    std::int32_t ascent_ = 0;
    std::int32_t descent_ = 0;
    std::int32_t underlinePos_ = 0;  // below the baseline, pixels
    std::int32_t underlineThickness_ = 1;
    std::int32_t strikePos_ = 0;  // above the baseline, pixels
    std::int32_t strikeThickness_ = 1;
    std::array<std::int32_t, 256> advances_{};
};

// Characters placed one by one in one font, composed into the coverage they
// give together once they come again at the same places, and kept while they
// do: a text that stays as it is costs a fill of its solid runs and a blend
// of its edges each frame instead of a blend of every glyph. The picture
// equals drawing each character in turn on a transparent background.
class TextCoverage {
public:
    // Starts the characters of the next draw.
    void Begin() { placing_.clear(); }
    void Place(std::int32_t x, std::int32_t y, char c) {
        placing_.push_back(Placed{x, y, static_cast<unsigned char>(c)});
    }
    // Draws the characters placed since Begin with the cell of each at its
    // place, in the font and colour, clipped to the surface.
    void Draw(Surface& target, const Font& font, Colorref colour);

private:
    struct Placed {
        std::int32_t x = 0;
        std::int32_t y = 0;
        unsigned char c = 0;
        bool operator==(const Placed&) const = default;
    };
    // Pixels of one row from offset on: set (cover < 0) or blended under
    // coverage from cover_ at cover.
    struct Run {
        std::size_t offset = 0;
        std::int32_t length = 0;
        std::int32_t cover = -1;
    };
    // A pixel that more than one character covers in part, blended again in
    // the order the characters came.
    struct Again {
        std::size_t offset = 0;
        std::uint8_t cover = 0;
    };
    bool SameAsBefore(const Font& font, const Surface& target) const;
    // Offsets into the target's pixels step rows by pitch.
    void Compose(const Font& font, std::int32_t width, std::int32_t height, std::int32_t pitch);
    static void DrawRuns(std::uint32_t* pixels, const Run* runs, std::size_t count, const std::uint8_t* cover,
                         std::uint32_t pixel);

    std::vector<Placed> placing_, placed_;
    std::shared_ptr<Font::Sized> sized_;
    bool underline_ = false, strikeOut_ = false;
    std::int32_t width_ = -1, height_ = -1, pitch_ = -1;
    bool composed_ = false;  // runs_, cover_ and again_ hold placed_
    std::vector<Run> runs_;
    std::vector<std::uint8_t> cover_;
    std::vector<Again> again_;
    Rect box_;  // where runs_ and again_ draw
    std::uint64_t drawing_ = 0;
};

// A drawing context on one surface, for the span of one drawing: the selected
// font, the background mode and the text colour. Like a window-system device
// context, it starts with the device's default font selected.
class TextDevice {
public:
    static constexpr std::int32_t kLogPixels = 96;

    explicit TextDevice(Surface& target);

    std::int32_t LogPixelsX() const { return kLogPixels; }
    std::int32_t LogPixelsY() const { return kLogPixels; }

    // Selects a font (not owned; null selects the default font) and returns
    // the one selected before (null for the default font).
    const Font* SelectFont(const Font* font);
    const Font* SelectedFont() const { return font_; }

    // Transparent (the default here): only the glyphs are drawn. Opaque: each
    // character's cell is first filled with the background colour.
    void SetBackgroundTransparent(bool transparent) { transparent_ = transparent; }
    void SetBackgroundColor(Colorref c) { background_ = c; }
    // Returns the previous colour.
    Colorref SetTextColor(Colorref c);
    Colorref TextColor() const { return colour_; }

    // Draws count bytes with the first cell's top-left at (x, y).
    void TextOut(std::int32_t x, std::int32_t y, const char* text, std::int32_t count);
    // The extent of count bytes in the selected font; false when count < 0 or
    // text is null with a positive count.
    bool GetTextExtent(const char* text, std::int32_t count, TextSize* size) const;

    // The default font: the device's stock face at 16 pixels.
    static const Font* DefaultFont();

private:

    Surface& target_;
    const Font* font_ = nullptr;
    bool transparent_ = true;
    Colorref background_ = 0x00FFFFFF;
    Colorref colour_ = 0;
};

}  // namespace platform
