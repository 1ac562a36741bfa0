/*
 * Measures and draws lines of text with FreeType. Both operations fetch a face by name from the
 * process-wide Faces cache, set the pixel size on it and go through the text byte by byte, with
 * CodePoint translating each byte for the glyph lookup. They share the cached face objects, so the
 * size has to be set again on each call. A face that cannot be had makes them return without
 * drawing or with a zero size; CheckFace is the call that gives the reason.
 */
#include "tools/kelc/OutlineFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <mutex>

namespace kelc {
namespace {

struct FaceFile {
    const char* name;
    const char* file;
};

constexpr FaceFile kFaces[] = {
    {"sans", "LiberationSans-Regular.ttf"},   {"sans-bold", "LiberationSans-Bold.ttf"},
    {"serif", "LiberationSerif-Regular.ttf"}, {"serif-bold", "LiberationSerif-Bold.ttf"},
    {"mono", "LiberationMono-Regular.ttf"},   {"mono-bold", "LiberationMono-Bold.ttf"},
};

// The library and the faces, loaded once for the process.
class Faces {
public:
    static Faces& Get() {
        static Faces faces;
        return faces;
    }
    // The cache owns the returned face, so callers must not free it. A failed load is not stored,
    // so the next request tries again. The error pointer may be null.
    FT_Face Face(const std::string& name, std::string* error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!library_) {
            if (error) *error = "the font library cannot start";
            return nullptr;
        }
        auto it = faces_.find(name);
        if (it != faces_.end()) return it->second;
        const FaceFile* known = nullptr;
        for (const FaceFile& f : kFaces)
            if (name == f.name) known = &f;
        if (!known) {
            if (error) *error = "the font \"" + name + "\" is not sans, serif or mono (with -bold)";
            return nullptr;
        }
        const std::string path = std::string(QUORVEL_FONT_DIR) + "/" + known->file;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) {
            if (error) *error = "cannot load the font file " + path;
            return nullptr;
        }
        faces_[name] = face;
        return face;
    }

private:
    Faces() {
        // Null marks a failed start: Face tests it before loading, and the destructor skips the
        // release.
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~Faces() {
        // Faces go before the library, because closing the library would destroy them and leave
        // these handles dangling.
        for (auto& [name, face] : faces_) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }
    std::mutex mutex_;
    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

// Texts are Windows-1252 bytes; FreeType wants code points.
unsigned long CodePoint(unsigned char c) {
    // Only bytes 0x80 to 0x9F differ from their code points; 0x80, the euro sign, becomes 0x20AC.
    // A 0 marks an unassigned byte, which is shown as "?".
    static const unsigned short k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (c >= 0x80 && c < 0xA0) return k80[c - 0x80] ? k80[c - 0x80] : '?';
    return c;
}

}  // namespace

bool CheckFace(const std::string& face, std::string* error) { return Faces::Get().Face(face, error) != nullptr; }

void MeasureOutlineText(const std::string& faceName, const std::string& text, int pixelSize, int* width, int* height) {
    *width = *height = 0;
    FT_Face face = Faces::Get().Face(faceName, nullptr);
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return;
    // FreeType counts advances in 1/64 pixel. They are summed in that unit and cut to pixels once
    // at the end, so fractions do not get lost at each glyph.
    long advance = 0;
    for (char ch : text) {
        if (FT_Load_Char(face, CodePoint(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT) != 0) continue;
        advance += face->glyph->advance.x;
    }
    *width = static_cast<int>(advance >> 6);
    *height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

void DrawOutlineText(Canvas& canvas, const std::string& faceName, int x, int y, const std::string& text, int pixelSize,
                     Rgb color, bool smooth, Rgb key) {
    FT_Face face = Faces::Get().Face(faceName, nullptr);
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return;
    // Glyphs are placed from the baseline, so the ascender is added to turn the given top edge
    // into it.
    const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
    long penX = static_cast<long>(x) << 6;
    for (char ch : text) {
        const FT_Int32 flags = FT_LOAD_RENDER | (smooth ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO);
        if (FT_Load_Char(face, CodePoint(static_cast<unsigned char>(ch)), flags) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int left = static_cast<int>(penX >> 6) + g->bitmap_left;
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // The row step is signed, as FreeType allows a negative pitch for bitmaps stored
            // bottom up.
            const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                int cover;
                // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: column 10
                // is mask 0x20 of byte 1. Otherwise each byte is a coverage from 0 to 255.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    cover = (line[col / 8] & (0x80 >> (col % 8))) ? 255 : 0;
                else
                    cover = line[col];
                if (cover == 0) continue;
                const int px = left + static_cast<int>(col), py = top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= canvas.Width() || py >= canvas.Height()) continue;
                const Rgb under = canvas.At(px, py);
                auto mix = [&](int a, int b) {
                    // Adding 127 rounds to the nearest value. Coverage 255 gives exactly the text
                    // colour, and 128 of 255 over 0 gives 128.
                    return static_cast<std::uint8_t>((a * (255 - cover) + b * cover + 127) / 255);
                };
                Rgb out{mix(under.r, color.r), mix(under.g, color.g), mix(under.b, color.b)};
                // Flipping the lowest blue bit is the smallest step off the key colour. Text that
                // is itself in the key colour is left as it is.
                if (out == key && !(color == key)) out.b = static_cast<std::uint8_t>(out.b ^ 1);
                canvas.Set(px, py, out);
            }
        }
        penX += g->advance.x;
    }
}

}  // namespace kelc
