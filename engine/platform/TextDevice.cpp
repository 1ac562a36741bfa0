/*
 * Turns Windows-1252 text into blended pixels on a surface. Creating a font matches a request to
 * an installed face, measures it once per size and puts the result in a shared Sized record, whose
 * glyph bitmaps are rendered when first drawn. PieceFor places and clips one character, and both
 * ways of drawing are built on it: Font::Draw blends characters one after another, while
 * TextCoverage merges an unchanging text into runs it can replay. TextDevice adds the selected
 * font, colours and background fill on top. FreeType keeps an active size and a transform on each
 * face, so the code that loads glyphs takes the library lock and activates its own size first.
 */
#include "engine/platform/TextDevice.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/platform/CoverageBlend.h"
#include "engine/platform/FontMatcher.h"
#include "engine/platform/TextEncoding.h"

namespace platform {

// Zeroes the array first and copies at most 31 bytes, so the last byte always stays a terminator.
// A null name leaves the array empty, which Create takes as "sans-serif".
void FontDescription::SetFaceName(const char* name) {
    std::memset(faceName, 0, sizeof faceName);
    if (name) std::strncpy(faceName, name, sizeof faceName - 1);
}

// One rendered character, kept in Sized::glyphs. A glyph with zero width and rows is also a valid
// entry: it marks a character with nothing to draw or one that failed to render, so it is not
// tried again.
struct Font::Glyph {
    std::int32_t left = 0;  // from the pen to the bitmap's left edge
    std::int32_t top = 0;   // from the baseline up to the bitmap's top row
    std::int32_t width = 0;
    std::int32_t rows = 0;
    // Rows of stride bytes: the coverage, then zeros up to a multiple of 16,
    // so that whole rows are blended sixteen pixels at a time.
    std::int32_t stride = 0;
    std::vector<std::uint8_t> coverage;
};

namespace {

constexpr std::int32_t kDefaultEmPixels = 16;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t RoundToInt(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Oblique shear for faces that have no italic of their own.
constexpr FT_Fixed kObliqueShear = 0x3800;  // about 0.22

}  // namespace

// Shared by the fonts of one key, by the map in Create and by any TextCoverage that last drew with
// it. The measurements are fixed after Create; only the glyph table fills up later.
struct Font::Sized {
    std::shared_ptr<FontFace> face;
    FT_Size size = nullptr;
    bool emboldenSynthetic = false;
    bool obliqueSynthetic = false;
    std::int32_t ascent = 0, descent = 0;
    std::int32_t underlinePos = 0, underlineThickness = 1;
    std::int32_t strikePos = 0, strikeThickness = 1;
    std::array<std::int32_t, 256> advances{};
    // Filled by GlyphFor on first use. Each glyph has its own allocation that is not replaced, so
    // a Piece may point at it while this record lives.
    std::array<std::unique_ptr<Glyph>, 256> glyphs;

    // This can run while Create already holds the lock, when the map is emptied or sizing fails,
    // so the same thread must be able to take it twice. The size goes before the face member is
    // released, because it belongs to that face.
    ~Sized() {
        FontLibraryLock lock;
        if (size) FT_Done_Size(size);
    }
};

namespace {

// The sizes measured so far, by face file, face index, em and horizontal em
// and the synthetic styles: texts make their fonts again at every setter, and
// levels make the same ones again.
using SizeKey = std::tuple<std::string, std::int32_t, double, double, bool, bool>;
// On reaching this count Create empties the whole map. Fonts still in use keep their records
// through their own shared pointers.
constexpr std::size_t kSizesKept = 256;

}  // namespace

Font::~Font() = default;

const std::string& Font::FamilyName() const { return sized_->face->Match().family; }
const std::string& Font::FilePath() const { return sized_->face->Match().path; }

// Works in three steps: find a face, turn the requested height and width into em sizes in pixels,
// then reuse or measure the Sized record for that key. The lock is held throughout, which also
// guards the static map.
std::unique_ptr<Font> Font::Create(const FontDescription& d) {
    const std::int32_t weight = d.weight <= 0 ? 400 : std::min(d.weight, 1000);
    char name[32];
    // The description may have been filled without SetFaceName, so the copy is terminated here
    // before it is read as a string.
    std::memcpy(name, d.faceName, sizeof name);
    name[31] = 0;
    const char* family = name[0] ? name : "sans-serif";

    FontLibraryLock lock;
    static auto* sizes = new std::map<SizeKey, std::shared_ptr<Sized>>();
    std::shared_ptr<FontFace> face;
    std::optional<FontMatch> match = MatchFont(family, weight, d.italic != 0);
    if (match) face = FontFace::Load(*match);
    // The second attempt covers both a failed match and a matched file that does not load. It
    // replaces match as well, so match always describes the face that is used.
    if (!face) {
        match = MatchFont("sans-serif", weight, d.italic != 0);
        if (match) face = FontFace::Load(*match);
    }
    if (!face) return nullptr;

    FT_Face ft = static_cast<FT_Face>(face->Face());
    // A face without scalable outlines can report zero units per em; the substitute keeps the
    // divisions below valid.
    const double upem = ft->units_per_EM > 0 ? ft->units_per_EM : 2048.0;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF, and its fields must not be used
    // then.
    const bool haveOs2 = os2 && os2->version != 0xFFFF;
    // The descender is negative below the baseline, so subtracting it adds its depth.
    double cellUnits = haveOs2 && os2->usWinAscent + os2->usWinDescent > 0
                           ? static_cast<double>(os2->usWinAscent + os2->usWinDescent)
                           : static_cast<double>(ft->ascender - ft->descender);
    if (cellUnits <= 0) cellUnits = upem;

    // A positive height is a cell height and is scaled down to the em. With 2048 units per em and
    // a cell of 2560 units, height 20 gives an em of 20 * 2048 / 2560 = 16, while height -20 gives
    // an em of 20.
    double em = kDefaultEmPixels;
    if (d.height < 0)
        em = -static_cast<double>(d.height);
    else if (d.height > 0)
        em = d.height * upem / cellUnits;
    // Nothing larger than a screen is useful; the clamp bounds the glyph cache.
    em = std::clamp(em, 1.0, 512.0);

    // The horizontal em follows the vertical one unless a width is asked for. Width 8 with an
    // average of 1024 units in a 2048-unit em gives 8 * 2048 / 1024 = 16, whatever the height is.
    double emX = em;
    if (d.width != 0) {
        const double avgUnits = haveOs2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2.0;
        emX = std::clamp(std::abs(static_cast<double>(d.width)) * upem / avgUnits, 1.0, 1024.0);
    }
    // Bold is imitated only when the match is lighter than 600: a request for 700 met by a 400
    // face is thickened, one met by a 600 face is not.
    const bool embolden = weight >= 600 && match->weight < 600;
    const bool oblique = d.italic && !match->italic;

    std::unique_ptr<Font> font(new Font());
    font->description_ = d;
    // Underline, strike-out and the requested weight are not part of the key, so fonts that differ
    // only in these share a record when the match and synthetic styles agree.
    SizeKey key{match->path, match->index, em, emX, embolden, oblique};
    std::shared_ptr<Sized> sized;
    if (auto it = sizes->find(key); it != sizes->end()) sized = it->second;
    if (!sized) {
        FT_Size size = nullptr;
        // A size object of its own lets several sizes live on one face without resizing each
        // other.
        if (FT_New_Size(ft, &size) != 0) return nullptr;
        // The record takes ownership of the size before anything else can fail, so the early
        // return below still frees it.
        sized = std::make_shared<Sized>();
        sized->face = face;
        sized->size = size;
        // FT_Set_Char_Size changes the face's active size, so the new one has to be activated
        // first.
        FT_Activate_Size(size);
        // At 72 dots per inch a point is a pixel, so the em goes in as pixels in 26.6 fixed point:
        // 16 becomes 1024.
        if (FT_Set_Char_Size(ft, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                             static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
            return nullptr;
        Sized& z = *sized;
        const double px = em / upem;
        // Uses the same choice of metrics as cellUnits, so that the cell agrees with the requested
        // height. An ascent of 2048 and descent of 512 units at an em of 16 out of 2048 give 16 +
        // 4 = 20.
        if (haveOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
            z.ascent = RoundToInt(os2->usWinAscent * px);
            z.descent = RoundToInt(os2->usWinDescent * px);
        } else {
            z.ascent = RoundToInt(ft->ascender * px);
            z.descent = RoundToInt(-ft->descender * px);
        }
        // The face gives the position as negative below the baseline; it is negated and kept at
        // least one pixel down. Thicknesses are kept at one pixel or more so that small sizes
        // still show a line.
        z.underlinePos = std::max(1, RoundToInt(-ft->underline_position * px));
        z.underlineThickness = std::max(1, RoundToInt(ft->underline_thickness * px));
        if (haveOs2 && os2->yStrikeoutSize > 0) {
            z.strikePos = RoundToInt(os2->yStrikeoutPosition * px);
            z.strikeThickness = std::max(1, RoundToInt(os2->yStrikeoutSize * px));
        } else {
            z.strikePos = z.ascent / 3;
            z.strikeThickness = z.underlineThickness;
        }
        z.emboldenSynthetic = embolden;
        z.obliqueSynthetic = oblique;
        for (int c = 0; c < 256; ++c) {
            if (c < 0x20) continue;
            // A character the face lacks gets index 0, the face's missing-character glyph, and is
            // measured like any other.
            const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
            if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            // Unhinted advances are fractional, in 64ths of a pixel, and are rounded here: 608
            // (9.5 pixels) plus 32, shifted by 6, gives 10. A glyph that fails to load keeps
            // advance 0.
            std::int32_t advance = static_cast<std::int32_t>((ft->glyph->advance.x + 32) >> 6);
            // Makes room for the pixel of thickness that GlyphFor adds.
            if (embolden) advance += 1;
            z.advances[c] = advance;
        }
        if (sizes->size() >= kSizesKept) sizes->clear();
        sizes->emplace(std::move(key), sized);
    }
    // The measurements are copied into the font because the header's inline accessors cannot see
    // inside Sized.
    font->sized_ = sized;
    font->ascent_ = sized->ascent;
    font->descent_ = sized->descent;
    font->underlinePos_ = sized->underlinePos;
    font->underlineThickness_ = sized->underlineThickness;
    font->strikePos_ = sized->strikePos;
    font->strikeThickness_ = sized->strikeThickness;
    font->advances_ = sized->advances;
    return font;
}

// Bytes are cast to unsigned because a signed char of 0xE9 would index before the table. The sum
// is 64 bits wide and capped, so a very long text cannot wrap to a negative width.
TextSize Font::Extent(const char* text, std::int32_t count) const {
    std::int64_t cx = 0;
    for (std::int32_t i = 0; i < count; ++i) cx += advances_[static_cast<unsigned char>(text[i])];
    return TextSize{static_cast<std::int32_t>(std::min<std::int64_t>(cx, 0x7FFFFFFF)), CellHeight()};
}

// Const for the caller, yet it fills the shared cache, so one rendering serves each font with the
// same record.
const Font::Glyph& Font::GlyphFor(unsigned char c) const {
    Sized& z = *sized_;
    if (z.glyphs[c]) return *z.glyphs[c];
    auto glyph = std::make_unique<Glyph>();
    FontLibraryLock lock;
    FT_Face ft = static_cast<FT_Face>(z.face->Face());
    // Another size may have been active on this face since Create.
    FT_Activate_Size(z.size);
    if (z.obliqueSynthetic) {
        // In 16.16 fixed point this moves each point right by 0x3800 / 0x10000 = 0.21875 of its
        // height: a point 16 pixels up shifts by 3.5.
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Set_Transform(ft, &shear, nullptr);
    }
    const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(c));
    if (c >= 0x20 && FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        // A strength of 64 is one pixel. The outline must be thickened before rendering, which
        // turns it into a bitmap.
        if (z.emboldenSynthetic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 64);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->width = static_cast<std::int32_t>(b.width);
            glyph->rows = static_cast<std::int32_t>(b.rows);
            // Rounds up to a multiple of 16: width 17 gives a stride of 32.
            glyph->stride = (glyph->width + 15) / 16 * 16;
            glyph->coverage.assign(static_cast<std::size_t>(glyph->stride) * glyph->rows, 0);
            // The sign of the pitch tells the row order; with a negative one, rows are read from
            // the end of the buffer so that the copy is always top row first. Only width bytes are
            // copied, which leaves the padding at zero.
            const int pitch = std::abs(b.pitch);
            for (std::int32_t y = 0; y < glyph->rows; ++y) {
                const unsigned char* row =
                    b.pitch >= 0 ? b.buffer + y * pitch : b.buffer + (glyph->rows - 1 - y) * pitch;
                std::memcpy(glyph->coverage.data() + static_cast<std::size_t>(y) * glyph->stride, row,
                            static_cast<std::size_t>(glyph->width));
            }
        }
    }
    // The transform stays on the face until it is changed, so leaving it set would slant glyphs
    // loaded later for upright fonts.
    if (z.obliqueSynthetic) FT_Set_Transform(ft, nullptr, nullptr);
    z.glyphs[c] = std::move(glyph);
    return *z.glyphs[c];
}

namespace {
// Rows of coverage over rows of pixels.
void BlendRows(std::uint32_t* d, std::ptrdiff_t pitch, const std::uint8_t* coverage, std::ptrdiff_t stride,
               std::int32_t rows, std::int32_t n, std::uint32_t pixel) {
    // The pixel pitch counts pixels and the coverage stride counts bytes.
    for (std::int32_t r = 0; r < rows; ++r, d += pitch, coverage += stride) BlendCoverage(d, coverage, n, pixel);
}

// One pixel under one coverage value.
std::uint32_t BlendPixel(std::uint32_t p, std::uint8_t a, std::uint32_t pixel) {
    BlendCoverage(&p, &a, 1, pixel);
    return p;
}
}  // namespace

bool Font::PieceFor(unsigned char c, std::int64_t pen, std::int32_t y, std::int32_t width, std::int32_t height,
                    Piece* piece) const {
    // The test below allows one cell height beyond the advance on the left, for shapes that reach
    // past it: at pen -12 with advance 8 and cell 20 the sum is 16, so the character is kept. Sums
    // are 64-bit because the pen can run far beyond the surface.
    const std::int64_t cell = CellHeight();
    const std::int32_t advance = advances_[c];
    // Characters wholly off the surface are not rasterised at all.
    const bool offSurface =
        pen >= width || y >= height || static_cast<std::int64_t>(y) + cell <= 0 || pen + advance + cell <= 0;
    if (c < 0x20 || offSurface) return false;
    const std::int32_t px = static_cast<std::int32_t>(pen);  // within the surface's reach here
    const Glyph& g = GlyphFor(c);
    Piece& p = *piece;
    p.glyph = &g;
    p.gx = std::int64_t{px} + g.left;
    p.gy = std::int64_t{y} + ascent_ - g.top;
    // Clips in glyph coordinates. A 10-wide glyph at gx -3 on a surface 100 wide gets c0 = 3 and
    // c1 = 10; at gx 95 it gets 0 and 5.
    p.c0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-p.gx, 0, g.width));
    p.c1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(width - p.gx, 0, g.width));
    p.r0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-p.gy, 0, g.rows));
    p.r1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(height - p.gy, 0, g.rows));
    p.lineCount = 0;
    // The lines do not depend on the glyph having any pixels, so spaces are underlined too. They
    // are left unclipped here for the callers to deal with.
    const std::int32_t baseline = y + ascent_;
    if (description_.underline) {
        const std::int32_t top = baseline + underlinePos_ - underlineThickness_ / 2;
        p.lines[p.lineCount++] = Rect{px, top, px + advance, top + underlineThickness_};
    }
    if (description_.strikeOut) {
        const std::int32_t top = baseline - strikePos_ - strikeThickness_ / 2;
        p.lines[p.lineCount++] = Rect{px, top, px + advance, top + strikeThickness_};
    }
    return true;
}

void Font::Draw(Surface& target, std::int32_t x, std::int32_t y, const char* text, std::int32_t count,
                Colorref colour) const {
    if (!text || count <= 0) return;
    const std::uint32_t pixel = PixelFromColorref(colour);
    const std::int32_t width = target.Width(), height = target.Height(), pitch = target.Pitch();
    std::int64_t pen = x;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        Piece p;
        if (PieceFor(c, pen, y, width, height, &p)) {
            const Glyph& g = *p.glyph;
            if (p.c0 < p.c1 && p.r0 < p.r1) {
                // A glyph whose padded rows fit on the surface is blended row
                // by whole row; the padding's zero coverage leaves pixels as they are.
                const bool whole = p.c0 == 0 && p.gx + g.stride <= width;
                // A 10-wide glyph with stride 16 is blended 16 wide at gx 50 on a 100-wide
                // surface. At gx 90 the padded row would end at 106, so just the 10 visible
                // columns are blended.
                const std::int32_t n = whole ? g.stride : p.c1 - p.c0;
                const auto left = static_cast<std::int32_t>(p.gx + p.c0);
                const auto top = static_cast<std::int32_t>(p.gy + p.r0);
                // The rectangle includes the padding because those pixels are passed to the blend
                // as well. The returned pointer is indexed from the surface's first pixel, not
                // from the rectangle's corner.
                std::uint32_t* const pixels = target.PixelsIn(Rect{left, top, left + n, top + (p.r1 - p.r0)});
                BlendRows(pixels + static_cast<std::size_t>(p.gy + p.r0) * pitch + p.gx + p.c0, pitch,
                          g.coverage.data() + static_cast<std::size_t>(p.r0) * g.stride + p.c0, g.stride,
                          p.r1 - p.r0, n, pixel);
            }
            // The lines go over the glyph, an order Compose repeats.
            for (std::int32_t l = 0; l < p.lineCount; ++l) target.FillRect(p.lines[l], pixel);
        }
        // Characters that are not drawn still move the pen.
        pen += advances_[c];
    }
}

void TextCoverage::DrawRuns(std::uint32_t* pixels, const Run* runs, std::size_t count, const std::uint8_t* cover,
                            std::uint32_t pixel) {
    for (std::size_t i = 0; i < count; ++i) {
        const Run& run = runs[i];
        std::uint32_t* d = pixels + run.offset;
        if (run.cover < 0)
            std::fill_n(d, run.length, pixel);
        else
            BlendCoverage(d, cover + run.cover, run.length, pixel);
    }
}

// The colour is not compared, because a composition stores only coverage and can be drawn in any
// colour. The pitch counts because the stored offsets are built from it.
bool TextCoverage::SameAsBefore(const Font& font, const Surface& target) const {
    return sized_ == font.sized_ && underline_ == (font.description_.underline != 0) &&
           strikeOut_ == (font.description_.strikeOut != 0) && width_ == target.Width() &&
           height_ == target.Height() && pitch_ == target.Pitch() && placing_ == placed_;
}

// The first draw of a changed text goes straight to the font, the second identical one composes,
// and later ones replay the result. After a change, the swap leaves the old characters in
// placing_, so Begin must be called before placing the next ones.
void TextCoverage::Draw(Surface& target, const Font& font, Colorref colour) {
    if (!SameAsBefore(font, target)) {
        // A text that changes (a clock, a score) is drawn character by
        // character; it is composed once it stays as it is for a frame.
        placed_.swap(placing_);
        // Holding the record also keeps its address from being reused, so the pointer comparison
        // in SameAsBefore cannot mistake a new size for this one.
        sized_ = font.sized_;
        underline_ = font.description_.underline != 0;
        strikeOut_ = font.description_.strikeOut != 0;
        width_ = target.Width();
        height_ = target.Height();
        pitch_ = target.Pitch();
        composed_ = false;
        for (const Placed& p : placed_) {
            const char c = static_cast<char>(p.c);
            font.Draw(target, p.x, p.y, &c, 1, colour);
        }
        return;
    }
    if (!composed_) {
        Compose(font, target.Width(), target.Height(), target.Pitch());
        composed_ = true;
    }
    // When nothing is visible, Compose returns before setting box_ and drawing_, so they must not
    // be used here.
    if (runs_.empty()) return;
    const std::uint32_t pixel = PixelFromColorref(colour);
    std::uint32_t* const pixels = target.PixelsForText(box_, drawing_, pixel);
    if (!pixels) return;
    DrawRuns(pixels, runs_.data(), runs_.size(), cover_.data(), pixel);
    // These come after the runs, which hold the first partial coverage of each such pixel.
    for (const Again& a : again_) pixels[a.offset] = BlendPixel(pixels[a.offset], a.cover, pixel);
}

// Makes two passes: the first clips the characters and finds their common box, the second lays
// their coverage into it and cuts the rows into runs.
void TextCoverage::Compose(const Font& font, std::int32_t width, std::int32_t height, std::int32_t pitch) {
    runs_.clear();
    cover_.clear();
    again_.clear();
    // The pieces in the order they are drawn, and the box around them.
    std::vector<Font::Piece> pieces;
    pieces.reserve(placed_.size());
    // Starts as an inside-out box, so the first non-empty rectangle sets every edge, and a box
    // that stays inside out means nothing is visible.
    std::int32_t left = width, top = height, right = 0, bottom = 0;
    const auto extend = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        if (l >= r || t >= b) return;
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    };
    for (const Placed& placed : placed_) {
        Font::Piece p;
        if (!font.PieceFor(placed.c, placed.x, placed.y, width, height, &p)) continue;
        if (p.c0 < p.c1 && p.r0 < p.r1)
            extend(static_cast<std::int32_t>(p.gx + p.c0), static_cast<std::int32_t>(p.gy + p.r0),
                   static_cast<std::int32_t>(p.gx + p.c1), static_cast<std::int32_t>(p.gy + p.r1));
        for (std::int32_t l = 0; l < p.lineCount; ++l) {
            // Clipped as a fill clips.
            Rect& r = p.lines[l];
            // The box is plain memory, so lines must be clipped before they are written to it. A
            // line wholly outside ends up with no width or height and is skipped by extend.
            r = Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
            extend(r.left, r.top, r.right, r.bottom);
        }
        pieces.push_back(p);
    }
    if (left >= right || top >= bottom) return;
    box_ = Rect{left, top, right, bottom};
    // Told apart from every other composition, of this text or another.
    static std::uint64_t compositions = 0;
    // Counting starts at 1, so 0 never names a composition.
    drawing_ = ++compositions;

    // The coverage of the box, each piece laid over the ones before: full
    // coverage wins over anything, a part over nothing is kept, and a part
    // over a part is blended again afterwards, in order.
    const std::int32_t boxWidth = right - left;
    std::vector<std::uint8_t> box(static_cast<std::size_t>(boxWidth) * (bottom - top), 0);
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return static_cast<std::size_t>(y - top) * boxWidth + static_cast<std::size_t>(x - left);
    };
    // Maps a box index back to the surface. With the box at left 10, top 5, 20 wide, and a pitch
    // of 100, index 43 is row 2, column 3: (5 + 2) * 100 + 10 + 3 = 713.
    const auto surfaceOffset = [&](std::size_t boxIndex) {
        return static_cast<std::size_t>(top + boxIndex / boxWidth) * pitch + left + boxIndex % boxWidth;
    };
    for (const Font::Piece& p : pieces) {
        const Font::Glyph& g = *p.glyph;
        for (std::int32_t r = p.r0; r < p.r1 && p.c0 < p.c1; ++r) {
            const std::uint8_t* from = g.coverage.data() + static_cast<std::size_t>(r) * g.stride + p.c0;
            std::uint8_t* to = box.data() + at(p.gx + p.c0, p.gy + r);
            for (std::int32_t c = 0; c < p.c1 - p.c0; ++c) {
                const std::uint8_t a = from[c];
                std::uint8_t& b = to[c];
                if (a == 0 || b == 255) continue;
                // If 100 comes first and 60 second, the box keeps 100 and 60 goes into again_. A
                // later 255 replaces the 100; the 60 stays listed but then meets a pixel that
                // already has the text colour.
                if (b == 0 || a == 255)
                    b = a;
                else
                    again_.push_back(Again{surfaceOffset(static_cast<std::size_t>(&b - box.data())), a});
            }
        }
        for (std::int32_t l = 0; l < p.lineCount; ++l) {
            const Rect& line = p.lines[l];
            for (std::int32_t y = line.top; y < line.bottom; ++y)
                if (line.left < line.right) std::memset(box.data() + at(line.left, y), 255, line.right - line.left);
        }
    }

    // Each row as runs: long solid stretches are set, the rest blended, split
    // where a long gap leaves nothing to draw.
    constexpr std::int32_t kSolidRun = 16, kGap = 16;
    // For example, 4 partial pixels, 20 full, 3 partial, 5 empty, 2 partial and then nothing
    // become a blend of [0, 4), a fill of [4, 24) and a blend of [24, 34). The gap of 5 is too
    // short to split the last run.
    for (std::int32_t y = top; y < bottom; ++y) {
        const std::uint8_t* row = box.data() + at(left, y);
        const std::size_t rowOffset = static_cast<std::size_t>(y) * pitch + left;
        std::int32_t x = 0, blendFrom = -1, blendTo = 0;  // the open blend run: [blendFrom, blendTo)
        const auto closeBlend = [&] {
            if (blendFrom < 0) return;
            // The size of cover_ before the insertion is where this run's coverage begins. Since
            // blendTo stops at the last drawn stretch, trailing empty pixels are left out.
            runs_.push_back(Run{rowOffset + blendFrom, blendTo - blendFrom, static_cast<std::int32_t>(cover_.size())});
            cover_.insert(cover_.end(), row + blendFrom, row + blendTo);
            blendFrom = -1;
        };
        while (x < boxWidth) {
            // Extends over neighbours of the same kind: empty, full or partial.
            std::int32_t end = x + 1;
            while (end < boxWidth && (row[end] == 0) == (row[x] == 0) && (row[end] == 255) == (row[x] == 255)) ++end;
            if (row[x] == 0) {
                if (end - x >= kGap || end == boxWidth) closeBlend();
            } else if (row[x] == 255 && end - x >= kSolidRun) {
                closeBlend();
                runs_.push_back(Run{rowOffset + x, end - x, -1});
            } else {
                // Full stretches shorter than kSolidRun also land here and are blended with
                // coverage 255, rather than breaking the run in three.
                if (blendFrom < 0) blendFrom = x;
                blendTo = end;
            }
            x = end;
        }
        // A row that ends in coverage still has its run open, and a run must not continue into the
        // next row.
        closeBlend();
    }
}

// Keeps a reference, so the surface must outlive the device.
TextDevice::TextDevice(Surface& target) : target_(target) {}

// Made on the first call and shared by all devices until the program ends. If creation fails, the
// null is kept and not retried.
const Font* TextDevice::DefaultFont() {
    static const std::unique_ptr<Font> font = [] {
        FontDescription d;
        d.height = -kDefaultEmPixels;
        d.weight = 400;
        d.SetFaceName("Arial");
        return Font::Create(d);
    }();
    return font.get();
}

// The pointer is kept as it is, so the font must stay alive while selected.
const Font* TextDevice::SelectFont(const Font* font) {
    const Font* previous = font_;
    font_ = font;
    return previous;
}

Colorref TextDevice::SetTextColor(Colorref c) {
    const Colorref previous = colour_;
    // Only the low 24 bits are kept, so a value with the top byte set comes back without it.
    colour_ = c & 0x00FFFFFFu;
    return previous;
}

void TextDevice::TextOut(std::int32_t x, std::int32_t y, const char* text, std::int32_t count) {
    if (!text || count <= 0) return;
    const Font* font = font_ ? font_ : DefaultFont();
    if (!font) return;
    if (!transparent_) {
        const TextSize s = font->Extent(text, count);
        // Caps the right and bottom edges, so that a long text starting far to the right cannot
        // wrap to a negative coordinate.
        const auto far = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, 0x7FFFFFFF)); };
        target_.FillRect(Rect{x, y, far(std::int64_t{x} + s.cx), far(std::int64_t{y} + s.cy)},
                         PixelFromColorref(background_));
    }
    font->Draw(target_, x, y, text, count, colour_);
}

// A count of 0 succeeds even with null text and gives width 0 with the full cell height. On
// failure, size is left untouched.
bool TextDevice::GetTextExtent(const char* text, std::int32_t count, TextSize* size) const {
    if (!size || count < 0 || (count > 0 && !text)) return false;
    const Font* font = font_ ? font_ : DefaultFont();
    if (!font) return false;
    *size = font->Extent(text, count);
    return true;
}

}  // namespace platform
