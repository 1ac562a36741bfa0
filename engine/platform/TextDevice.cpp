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

#include "engine/platform/FontMatcher.h"
#include "engine/platform/TextEncoding.h"

namespace platform {

void FontDescription::SetFaceName(const char* name) {
    std::memset(faceName, 0, sizeof faceName);
    if (name) std::strncpy(faceName, name, sizeof faceName - 1);
}

struct Font::Glyph {
    std::int32_t left = 0;  // from the pen to the bitmap's left edge
    std::int32_t top = 0;   // from the baseline up to the bitmap's top row
    std::int32_t width = 0;
    std::int32_t rows = 0;
    // Rows of stride bytes: the coverage, then zeros up to a multiple of 8,
    // so that whole rows are blended eight pixels at a time.
    std::int32_t stride = 0;
    std::vector<std::uint8_t> coverage;
};

namespace {

constexpr std::int32_t kDefaultEmPixels = 16;

std::int32_t RoundToInt(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Oblique shear for faces that have no italic of their own.
constexpr FT_Fixed kObliqueShear = 0x3800;  // about 0.22

}  // namespace

struct Font::Sized {
    std::shared_ptr<FontFace> face;
    FT_Size size = nullptr;
    bool emboldenSynthetic = false;
    bool obliqueSynthetic = false;
    std::int32_t ascent = 0, descent = 0;
    std::int32_t underlinePos = 0, underlineThickness = 1;
    std::int32_t strikePos = 0, strikeThickness = 1;
    std::array<std::int32_t, 256> advances{};
    std::array<std::unique_ptr<Glyph>, 256> glyphs;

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
constexpr std::size_t kSizesKept = 256;

}  // namespace

Font::~Font() = default;

const std::string& Font::FamilyName() const { return sized_->face->Match().family; }
const std::string& Font::FilePath() const { return sized_->face->Match().path; }

std::unique_ptr<Font> Font::Create(const FontDescription& d) {
    const std::int32_t weight = d.weight <= 0 ? 400 : std::min(d.weight, 1000);
    char name[32];
    std::memcpy(name, d.faceName, sizeof name);
    name[31] = 0;
    const char* family = name[0] ? name : "sans-serif";

    FontLibraryLock lock;
    static auto* sizes = new std::map<SizeKey, std::shared_ptr<Sized>>();
    std::shared_ptr<FontFace> face;
    std::optional<FontMatch> match = MatchFont(family, weight, d.italic != 0);
    if (match) face = FontFace::Load(*match);
    if (!face) {
        match = MatchFont("sans-serif", weight, d.italic != 0);
        if (match) face = FontFace::Load(*match);
    }
    if (!face) return nullptr;

    FT_Face ft = static_cast<FT_Face>(face->Face());
    const double upem = ft->units_per_EM > 0 ? ft->units_per_EM : 2048.0;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const bool haveOs2 = os2 && os2->version != 0xFFFF;
    double cellUnits = haveOs2 && os2->usWinAscent + os2->usWinDescent > 0
                           ? static_cast<double>(os2->usWinAscent + os2->usWinDescent)
                           : static_cast<double>(ft->ascender - ft->descender);
    if (cellUnits <= 0) cellUnits = upem;

    double em = kDefaultEmPixels;
    if (d.height < 0)
        em = -static_cast<double>(d.height);
    else if (d.height > 0)
        em = d.height * upem / cellUnits;
    // Nothing larger than a screen is useful; the clamp bounds the glyph cache.
    em = std::clamp(em, 1.0, 512.0);

    double emX = em;
    if (d.width != 0) {
        const double avgUnits = haveOs2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2.0;
        emX = std::clamp(std::abs(static_cast<double>(d.width)) * upem / avgUnits, 1.0, 1024.0);
    }
    const bool embolden = weight >= 600 && match->weight < 600;
    const bool oblique = d.italic && !match->italic;

    std::unique_ptr<Font> font(new Font());
    font->description_ = d;
    SizeKey key{match->path, match->index, em, emX, embolden, oblique};
    std::shared_ptr<Sized> sized;
    if (auto it = sizes->find(key); it != sizes->end()) sized = it->second;
    if (!sized) {
        FT_Size size = nullptr;
        if (FT_New_Size(ft, &size) != 0) return nullptr;
        sized = std::make_shared<Sized>();
        sized->face = face;
        sized->size = size;
        FT_Activate_Size(size);
        if (FT_Set_Char_Size(ft, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                             static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
            return nullptr;
        Sized& z = *sized;
        const double px = em / upem;
        if (haveOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
            z.ascent = RoundToInt(os2->usWinAscent * px);
            z.descent = RoundToInt(os2->usWinDescent * px);
        } else {
            z.ascent = RoundToInt(ft->ascender * px);
            z.descent = RoundToInt(-ft->descender * px);
        }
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
            const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
            if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            std::int32_t advance = static_cast<std::int32_t>((ft->glyph->advance.x + 32) >> 6);
            if (embolden) advance += 1;
            z.advances[c] = advance;
        }
        if (sizes->size() >= kSizesKept) sizes->clear();
        sizes->emplace(std::move(key), sized);
    }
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

TextSize Font::Extent(const char* text, std::int32_t count) const {
    std::int64_t cx = 0;
    for (std::int32_t i = 0; i < count; ++i) cx += advances_[static_cast<unsigned char>(text[i])];
    return TextSize{static_cast<std::int32_t>(std::min<std::int64_t>(cx, 0x7FFFFFFF)), CellHeight()};
}

const Font::Glyph& Font::GlyphFor(unsigned char c) const {
    Sized& z = *sized_;
    if (z.glyphs[c]) return *z.glyphs[c];
    auto glyph = std::make_unique<Glyph>();
    FontLibraryLock lock;
    FT_Face ft = static_cast<FT_Face>(z.face->Face());
    FT_Activate_Size(z.size);
    if (z.obliqueSynthetic) {
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Set_Transform(ft, &shear, nullptr);
    }
    const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(c));
    if (c >= 0x20 && FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        if (z.emboldenSynthetic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 64);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->width = static_cast<std::int32_t>(b.width);
            glyph->rows = static_cast<std::int32_t>(b.rows);
            glyph->stride = (glyph->width + 7) / 8 * 8;
            glyph->coverage.assign(static_cast<std::size_t>(glyph->stride) * glyph->rows, 0);
            const int pitch = std::abs(b.pitch);
            for (std::int32_t y = 0; y < glyph->rows; ++y) {
                const unsigned char* row =
                    b.pitch >= 0 ? b.buffer + y * pitch : b.buffer + (glyph->rows - 1 - y) * pitch;
                std::memcpy(glyph->coverage.data() + static_cast<std::size_t>(y) * glyph->stride, row,
                            static_cast<std::size_t>(glyph->width));
            }
        }
    }
    if (z.obliqueSynthetic) FT_Set_Transform(ft, nullptr, nullptr);
    z.glyphs[c] = std::move(glyph);
    return *z.glyphs[c];
}

namespace {
// One channel of the colour laid over the pixel at the glyph's coverage a (1
// to 254 of 255): dc + (sc - dc) x a / 255, rounded by adding 127 and cut
// toward zero, in unsigned steps the compiler can run on many pixels at once.
__attribute__((always_inline)) inline std::uint32_t BlendChannel(std::uint32_t dc, std::uint32_t sc, std::uint32_t a) {
    const bool up = sc >= dc;
    std::uint32_t m = (up ? sc - dc : dc - sc) * a;
    m = up ? m + 127 : (m > 127 ? m - 127 : 0);
    const std::uint32_t q = (m * 0x8081u) >> 23;  // m / 255 for every m up to 255 x 254 + 127
    return up ? dc + q : dc - q;
}

// Eight pixels under eight coverage values: 0 leaves a pixel, 255 sets it.
__attribute__((always_inline)) inline void BlendEight(std::uint32_t* __restrict d, const std::uint8_t* __restrict coverage, std::uint32_t pixel) {
    const std::uint32_t sr = (pixel >> 16) & 0xFF, sg = (pixel >> 8) & 0xFF, sb = pixel & 0xFF;
    std::uint32_t alpha[8];
    for (int i = 0; i < 8; ++i) alpha[i] = coverage[i];
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t a = alpha[i];
        const std::uint32_t p = d[i];
        const std::uint32_t blended = (BlendChannel((p >> 16) & 0xFF, sr, a) << 16) |
                                      (BlendChannel((p >> 8) & 0xFF, sg, a) << 8) | BlendChannel(p & 0xFF, sb, a);
        d[i] = a == 0 ? p : (a >= 255 ? pixel : blended);
    }
}

// Rows of coverage over rows of pixels, eight at a time (the last few of a
// row through a padded copy), in the machine's widest registers.
__attribute__((target_clones("avx2", "default"))) void BlendRows(std::uint32_t* d, std::ptrdiff_t pitch,
                                                                  const std::uint8_t* coverage, std::ptrdiff_t stride,
                                                                  std::int32_t rows, std::int32_t n,
                                                                  std::uint32_t pixel) {
    for (std::int32_t r = 0; r < rows; ++r, d += pitch, coverage += stride) {
        std::int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            // Most of a glyph's eights are empty or solid.
            std::uint64_t eight;
            std::memcpy(&eight, coverage + i, sizeof eight);
            if (eight == 0) continue;
            if (eight == ~std::uint64_t{0}) {
                for (int k = 0; k < 8; ++k) d[i + k] = pixel;
                continue;
            }
            BlendEight(d + i, coverage + i, pixel);
        }
        if (i == n) continue;
        std::uint32_t pixels[8] = {};
        std::uint8_t cover[8] = {};
        const std::size_t rest = static_cast<std::size_t>(n - i);
        std::memcpy(pixels, d + i, rest * sizeof(std::uint32_t));
        std::memcpy(cover, coverage + i, rest);
        BlendEight(pixels, cover, pixel);
        std::memcpy(d + i, pixels, rest * sizeof(std::uint32_t));
    }
}
}  // namespace

void Font::DrawLines(Surface& target, std::int32_t x, std::int32_t y, std::int32_t width, Colorref colour) const {
    const std::uint32_t pixel = PixelFromColorref(colour);
    const std::int32_t baseline = y + ascent_;
    if (description_.underline) {
        const std::int32_t top = baseline + underlinePos_ - underlineThickness_ / 2;
        target.FillRect(Rect{x, top, x + width, top + underlineThickness_}, pixel);
    }
    if (description_.strikeOut) {
        const std::int32_t top = baseline - strikePos_ - strikeThickness_ / 2;
        target.FillRect(Rect{x, top, x + width, top + strikeThickness_}, pixel);
    }
}

void Font::Draw(Surface& target, std::int32_t x, std::int32_t y, const char* text, std::int32_t count,
                Colorref colour) const {
    if (!text || count <= 0) return;
    const std::uint32_t pixel = PixelFromColorref(colour);
    const std::int64_t cell = CellHeight();
    std::int64_t pen = x;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::int32_t advance = advances_[c];
        // Characters wholly off the surface are not rasterised at all.
        const bool offSurface = pen >= target.Width() || y >= target.Height() ||
                                static_cast<std::int64_t>(y) + cell <= 0 || pen + advance + cell <= 0;
        if (c >= 0x20 && !offSurface) {
            const std::int32_t px = static_cast<std::int32_t>(pen);  // within the surface's reach here
            const Glyph& g = GlyphFor(c);
            const std::int64_t gx = std::int64_t{px} + g.left, gy = std::int64_t{y} + ascent_ - g.top;
            // The glyph's columns and rows that land on the surface.
            const std::int32_t width = target.Width(), height = target.Height();
            const std::int32_t c0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-gx, 0, g.width));
            const std::int32_t c1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(width - gx, 0, g.width));
            const std::int32_t r0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(-gy, 0, g.rows));
            const std::int32_t r1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(height - gy, 0, g.rows));
            if (c0 < c1 && r0 < r1) {
                std::uint32_t* const pixels = target.Pixels();
                // A glyph whose padded rows fit on the surface is blended row
                // by whole row; the padding's zero coverage leaves pixels as they are.
                const bool whole = c0 == 0 && gx + g.stride <= width;
                const std::int32_t n = whole ? g.stride : c1 - c0;
                BlendRows(pixels + static_cast<std::size_t>(gy + r0) * width + gx + c0, width,
                          g.coverage.data() + static_cast<std::size_t>(r0) * g.stride + c0, g.stride, r1 - r0, n,
                          pixel);
            }
            DrawLines(target, px, y, advance, colour);
        }
        pen += advance;
    }
}

TextDevice::TextDevice(Surface& target) : target_(target) {}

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

const Font* TextDevice::SelectFont(const Font* font) {
    const Font* previous = font_;
    font_ = font;
    return previous;
}

Colorref TextDevice::SetTextColor(Colorref c) {
    const Colorref previous = colour_;
    colour_ = c & 0x00FFFFFFu;
    return previous;
}

void TextDevice::TextOut(std::int32_t x, std::int32_t y, const char* text, std::int32_t count) {
    if (!text || count <= 0) return;
    const Font* font = font_ ? font_ : DefaultFont();
    if (!font) return;
    if (!transparent_) {
        const TextSize s = font->Extent(text, count);
        const auto far = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, 0x7FFFFFFF)); };
        target_.FillRect(Rect{x, y, far(std::int64_t{x} + s.cx), far(std::int64_t{y} + s.cy)},
                         PixelFromColorref(background_));
    }
    font->Draw(target_, x, y, text, count, colour_);
}

bool TextDevice::GetTextExtent(const char* text, std::int32_t count, TextSize* size) const {
    if (!size || count < 0 || (count > 0 && !text)) return false;
    const Font* font = font_ ? font_ : DefaultFont();
    if (!font) return false;
    *size = font->Extent(text, count);
    return true;
}

}  // namespace platform
