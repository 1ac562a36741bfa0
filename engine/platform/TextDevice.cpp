#include "engine/platform/TextDevice.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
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
    std::vector<std::uint8_t> coverage;
};

namespace {

constexpr std::int32_t kDefaultEmPixels = 16;

std::int32_t RoundToInt(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Oblique shear for faces that have no italic of their own.
constexpr FT_Fixed kObliqueShear = 0x3800;  // about 0.22

}  // namespace

Font::~Font() {
    FontLibraryLock lock;
    if (size_) FT_Done_Size(static_cast<FT_Size>(size_));
}

const std::string& Font::FamilyName() const { return face_->Match().family; }
const std::string& Font::FilePath() const { return face_->Match().path; }

std::unique_ptr<Font> Font::Create(const FontDescription& d) {
    const std::int32_t weight = d.weight <= 0 ? 400 : std::min(d.weight, 1000);
    char name[32];
    std::memcpy(name, d.faceName, sizeof name);
    name[31] = 0;
    const char* family = name[0] ? name : "sans-serif";

    FontLibraryLock lock;
    std::shared_ptr<FontFace> face;
    std::optional<FontMatch> match = MatchFont(family, weight, d.italic != 0);
    if (match) face = FontFace::Load(*match);
    if (!face) {
        match = MatchFont("sans-serif", weight, d.italic != 0);
        if (match) face = FontFace::Load(*match);
    }
    if (!face) return nullptr;

    FT_Face ft = static_cast<FT_Face>(face->Face());
    FT_Size size = nullptr;
    if (FT_New_Size(ft, &size) != 0) return nullptr;
    std::unique_ptr<Font> font(new Font());
    font->description_ = d;
    font->face_ = face;
    font->size_ = size;
    FT_Activate_Size(size);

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
    font->scaleX_ = emX / em;
    if (FT_Set_Char_Size(ft, static_cast<FT_F26Dot6>(std::lround(emX * 64)),
                         static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
        return nullptr;

    const double px = em / upem;
    if (haveOs2 && os2->usWinAscent + os2->usWinDescent > 0) {
        font->ascent_ = RoundToInt(os2->usWinAscent * px);
        font->descent_ = RoundToInt(os2->usWinDescent * px);
    } else {
        font->ascent_ = RoundToInt(ft->ascender * px);
        font->descent_ = RoundToInt(-ft->descender * px);
    }
    font->underlinePos_ = std::max(1, RoundToInt(-ft->underline_position * px));
    font->underlineThickness_ = std::max(1, RoundToInt(ft->underline_thickness * px));
    if (haveOs2 && os2->yStrikeoutSize > 0) {
        font->strikePos_ = RoundToInt(os2->yStrikeoutPosition * px);
        font->strikeThickness_ = std::max(1, RoundToInt(os2->yStrikeoutSize * px));
    } else {
        font->strikePos_ = font->ascent_ / 3;
        font->strikeThickness_ = font->underlineThickness_;
    }
    font->emboldenSynthetic_ = weight >= 600 && match->weight < 600;
    font->obliqueSynthetic_ = d.italic && !match->italic;

    for (int c = 0; c < 256; ++c) {
        if (c < 0x20) continue;
        const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
        if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
        std::int32_t advance = static_cast<std::int32_t>((ft->glyph->advance.x + 32) >> 6);
        if (font->emboldenSynthetic_) advance += 1;
        font->advances_[c] = advance;
    }
    return font;
}

TextSize Font::Extent(const char* text, std::int32_t count) const {
    std::int64_t cx = 0;
    for (std::int32_t i = 0; i < count; ++i) cx += advances_[static_cast<unsigned char>(text[i])];
    return TextSize{static_cast<std::int32_t>(std::min<std::int64_t>(cx, 0x7FFFFFFF)), CellHeight()};
}

const Font::Glyph& Font::GlyphFor(unsigned char c) const {
    if (glyphs_[c]) return *glyphs_[c];
    auto glyph = std::make_unique<Glyph>();
    FontLibraryLock lock;
    FT_Face ft = static_cast<FT_Face>(face_->Face());
    FT_Activate_Size(static_cast<FT_Size>(size_));
    if (obliqueSynthetic_) {
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Set_Transform(ft, &shear, nullptr);
    }
    const FT_UInt index = FT_Get_Char_Index(ft, Cp1252ToCodePoint(c));
    if (c >= 0x20 && FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        if (emboldenSynthetic_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, 64);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->width = static_cast<std::int32_t>(b.width);
            glyph->rows = static_cast<std::int32_t>(b.rows);
            glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * glyph->rows);
            const int pitch = std::abs(b.pitch);
            for (std::int32_t y = 0; y < glyph->rows; ++y) {
                const unsigned char* row =
                    b.pitch >= 0 ? b.buffer + y * pitch : b.buffer + (glyph->rows - 1 - y) * pitch;
                std::memcpy(glyph->coverage.data() + static_cast<std::size_t>(y) * glyph->width, row,
                            static_cast<std::size_t>(glyph->width));
            }
        }
    }
    if (obliqueSynthetic_) FT_Set_Transform(ft, nullptr, nullptr);
    glyphs_[c] = std::move(glyph);
    return *glyphs_[c];
}

namespace {
void BlendPixel(Surface& s, std::int32_t x, std::int32_t y, std::uint32_t pixel, std::uint32_t alpha) {
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height() || alpha == 0) return;
    std::uint32_t& d = s.Row(y)[x];
    if (alpha >= 255) {
        d = pixel;
        return;
    }
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::int32_t dc = static_cast<std::int32_t>((d >> shift) & 0xFF);
        const std::int32_t sc = static_cast<std::int32_t>((pixel >> shift) & 0xFF);
        const std::int32_t v = dc + ((sc - dc) * static_cast<std::int32_t>(alpha) + 127) / 255;
        out |= static_cast<std::uint32_t>(v & 0xFF) << shift;
    }
    d = out;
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
            const std::int32_t gx = px + g.left, gy = y + ascent_ - g.top;
            for (std::int32_t row = 0; row < g.rows; ++row) {
                const std::int32_t py = gy + row;
                if (py < 0 || py >= target.Height()) continue;
                const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(row) * g.width;
                for (std::int32_t col = 0; col < g.width; ++col) BlendPixel(target, gx + col, py, pixel, cov[col]);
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
