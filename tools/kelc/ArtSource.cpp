/*
 * Turns the YAML art source into bitmap recipes and paints a recipe into BMP bytes. Reading checks
 * each field, reports faults to the diagnostics and carries on, so one run can show many mistakes.
 * Each drawing step is reduced to a kind and a list of numbers whose length fits that kind, and
 * DrawBitmap relies on this when it indexes the list. Painting applies the steps in source order,
 * so later ones cover earlier ones.
 */
#include "tools/kelc/ArtSource.h"

#include <cctype>
#include <fstream>
#include <set>

#include "tools/kelc/OutlineFont.h"
#include "tools/kelc/OutputFile.h"
#include "tools/kelc/SourceFields.h"

namespace kelc {
namespace {

// At this limit a bitmap holds about 16.8 million pixels, or 48 MiB of 24-bit BMP data.
constexpr int kMaxSide = 4096;

// Compares byte by byte without regard to case. The casts to unsigned char are needed because
// toupper is undefined for negative char values. Names are folded the same way in the duplicate
// check of ReadArtSource, and the two must agree for Find to have a single match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A missing key quietly gives def, while a value of the wrong shape is reported and then also
// gives def, so the caller has a usable colour either way.
Rgb ReadRgb(SourceFields& f, const YAML::Node& map, const char* key, Rgb def) {
    if (!f.Has(map, key)) return def;
    const YAML::Node n = map[key];
    if (!n.IsSequence() || n.size() != 3) {
        f.Error(n, std::string(key) + " is a colour [red, green, blue]");
        return def;
    }
    return Rgb{static_cast<std::uint8_t>(f.IntValue(n[0], 0, 255)), static_cast<std::uint8_t>(f.IntValue(n[1], 0, 255)),
               static_cast<std::uint8_t>(f.IntValue(n[2], 0, 255))};
}

// Returns exactly count values in every case, zeros when the shape is wrong. Callers can therefore
// index the result without checking its length, even after an error.
std::vector<int> ReadNumbers(SourceFields& f, const YAML::Node& n, std::size_t count, const char* what) {
    std::vector<int> out;
    if (!n.IsSequence() || n.size() != count) {
        f.Error(n, std::string(what) + " takes " + std::to_string(count) + " numbers");
        return std::vector<int>(count, 0);
    }
    for (const YAML::Node& v : n) out.push_back(static_cast<int>(f.IntValue(v, -100000, 100000)));
    return out;
}

}  // namespace

// Returns the first match, or null. The pointer refers into the bitmaps vector, so adding or
// removing recipes can leave it dangling.
const BitmapRecipe* ArtSource::Find(const std::string& name) const {
    for (const BitmapRecipe& b : bitmaps)
        if (SameName(b.name, name)) return &b;
    return nullptr;
}

// A recipe with faults still goes into the result, for example one without a size, whose sides
// stay 0. The diagnostics have to be checked before anything is drawn from it.
ArtSource ReadArtSource(const std::string& path, Diagnostics& diag) {
    ArtSource out;
    SourceFields f(path, diag);
    YAML::Node root = f.Load();
    if (!root) return out;
    if (!f.ExpectMap(root, "the art source")) return out;
    f.CheckKeys(root, {"templates", "bitmaps"});
    const Templates templates = ReadTemplates(f, root);
    std::set<std::string> names;
    ForEachRecord(f, templates, root["bitmaps"], "a bitmap", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name", "size", "background", "key", "draw", "for", "use"});
        BitmapRecipe b;
        b.at = f.Place(n);
        b.name = f.Text(n, "name", "");
        if (b.name.empty() || b.name.find_first_of(" \t/\\") != std::string::npos)
            f.Error(n, "a bitmap needs a name without blanks or slashes");
        std::string upper = b.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The set holds upper-case names, so "Logo" and "LOGO" count as the same bitmap; insert
        // reports false for the second one.
        if (!names.insert(upper).second) f.Error(n, "the bitmap \"" + b.name + "\" is made twice");
        if (!f.Has(n, "size"))
            f.Error(n, "a bitmap gives its size [width, height]");
        else {
            std::vector<int> size = ReadNumbers(f, n["size"], 2, "size");
            b.width = size[0], b.height = size[1];
            if (b.width < 1 || b.height < 1 || b.width > kMaxSide || b.height > kMaxSide)
                f.Error(n["size"], "a bitmap is 1 to " + std::to_string(kMaxSide) + " pixels on each side");
        }
        // The key has to be read before the background, which falls back to it. A recipe that
        // gives neither starts out filled with 208, 208, 208.
        b.key = ReadRgb(f, n, "key", b.key);
        b.background = ReadRgb(f, n, "background", b.key);
        ForEachRecord(f, templates, n["draw"], "a drawing step", [&](const YAML::Node& s) {
            f.CheckKeys(s, {"rect",     "circle", "line",   "triangle", "gradient",  "checker", "text", "brightness",
                            "color",    "to",     "colors", "fill",     "thickness", "scale",   "at",   "centre",
                            "vertical", "cell",   "font",   "size",     "smooth",    "for",     "use"});
            DrawStep d;
            d.color = ReadRgb(f, s, "color", Rgb{255, 255, 255});
            d.thickness = static_cast<int>(f.Int(s, "thickness", 1, 1, 1000));
            // Giving a thickness switches the default from filled to outlined, and an explicit
            // fill overrides either. So thickness: 4 alone draws a frame, while thickness: 4 with
            // fill: 1 draws a solid shape.
            d.fill = f.Has(s, "thickness") ? f.Flag(s, "fill", 0) != 0 : f.Flag(s, "fill", 1) != 0;
            d.scale = static_cast<int>(f.Int(s, "scale", 1, 1, 64));
            d.centre = f.Flag(s, "centre", 0) != 0;
            d.vertical = f.Flag(s, "vertical", 1) != 0;
            // The kinds are tested one by one rather than as an else chain, so a step that names
            // two of them is counted twice and refused below.
            int kinds = 0;
            if (f.Has(s, "rect")) d.kind = DrawStep::kRect, d.numbers = ReadNumbers(f, s["rect"], 4, "rect"), ++kinds;
            if (f.Has(s, "circle"))
                d.kind = DrawStep::kCircle, d.numbers = ReadNumbers(f, s["circle"], 3, "circle"), ++kinds;
            if (f.Has(s, "line")) d.kind = DrawStep::kLine, d.numbers = ReadNumbers(f, s["line"], 4, "line"), ++kinds;
            if (f.Has(s, "triangle"))
                d.kind = DrawStep::kTriangle, d.numbers = ReadNumbers(f, s["triangle"], 6, "triangle"), ++kinds;
            if (f.Has(s, "gradient")) {
                d.kind = DrawStep::kGradient, d.numbers = ReadNumbers(f, s["gradient"], 4, "gradient"), ++kinds;
                d.color2 = ReadRgb(f, s, "to", Rgb{});
            }
            if (f.Has(s, "checker")) {
                d.kind = DrawStep::kChecker, d.numbers = ReadNumbers(f, s["checker"], 4, "checker"), ++kinds;
                // The cell size becomes the fifth number, after the four corners, and DrawBitmap
                // reads it as v[4].
                d.numbers.push_back(static_cast<int>(f.Int(s, "cell", 8, 1, 4096)));
                if (f.Has(s, "colors") && s["colors"].IsSequence() && s["colors"].size() == 2) {
                    // ReadRgb looks colours up by key, so the two list items are put into a small
                    // map under made-up keys to reuse its checks.
                    YAML::Node pair;
                    pair["a"] = s["colors"][0];
                    pair["b"] = s["colors"][1];
                    d.color = ReadRgb(f, pair, "a", d.color);
                    d.color2 = ReadRgb(f, pair, "b", Rgb{});
                } else {
                    f.Error(s, "a checker gives colors: [[r, g, b], [r, g, b]]");
                }
            }
            if (f.Has(s, "text")) {
                d.kind = DrawStep::kText, d.text = f.Text(s, "text", ""), ++kinds;
                // Text without a position starts at the top left corner.
                d.numbers = f.Has(s, "at") ? ReadNumbers(f, s["at"], 2, "at") : std::vector<int>{0, 0};
                d.font = f.Text(s, "font", "");
                d.size = static_cast<int>(f.Int(s, "size", 16, 4, 512));
                d.smooth = f.Flag(s, "smooth", 1) != 0;
                std::string error;
                // An empty font selects the built-in pixel font, which has no face to check.
                if (!d.font.empty() && !CheckFace(d.font, &error)) f.Error(s["font"], error);
            }
            if (f.Has(s, "brightness")) {
                d.kind = DrawStep::kBrightness, ++kinds;
                // The range stops at 100, so this step can darken the picture but not brighten it.
                d.numbers = {static_cast<int>(f.IntValue(s["brightness"], 0, 100))};
            }
            // Only a step with exactly one kind is kept; a step with rect and text reaches 2 and
            // is reported instead.
            if (kinds != 1)
                f.Error(s,
                        "a drawing step is exactly one of rect, circle, line, triangle, gradient, checker, text or "
                        "brightness");
            else
                b.steps.push_back(d);
        });
        out.bitmaps.push_back(std::move(b));
    });
    return out;
}

// Expects sides that passed the size check and steps built by ReadArtSource, since v is indexed
// without looking at its length. A brightness step changes only what was painted before it.
Canvas DrawBitmap(const BitmapRecipe& b) {
    Canvas c(b.width, b.height, b.background);
    for (const DrawStep& d : b.steps) {
        const std::vector<int>& v = d.numbers;
        switch (d.kind) {
            case DrawStep::kRect:
                if (d.fill)
                    c.FillRect(v[0], v[1], v[2], v[3], d.color);
                else
                    c.FrameRect(v[0], v[1], v[2], v[3], d.thickness, d.color);
                break;
            case DrawStep::kCircle:
                if (d.fill)
                    c.FillCircle(v[0], v[1], v[2], d.color);
                else
                    c.FrameCircle(v[0], v[1], v[2], d.thickness, d.color);
                break;
            case DrawStep::kLine:
                c.Line(v[0], v[1], v[2], v[3], d.thickness, d.color);
                break;
            case DrawStep::kTriangle:
                c.FillTriangle(v[0], v[1], v[2], v[3], v[4], v[5], d.color);
                break;
            case DrawStep::kGradient:
                c.Gradient(v[0], v[1], v[2], v[3], d.color, d.color2, d.vertical);
                break;
            case DrawStep::kChecker:
                c.Checker(v[0], v[1], v[2], v[3], v[4], d.color, d.color2);
                break;
            case DrawStep::kText: {
                int x = v[0], y = v[1];
                if (d.font.empty()) {
                    if (d.centre) {
                        // Moves the start left by half the text width and up, so the given point
                        // becomes the middle. The width must be taken at the scale used for
                        // drawing. At scale 2, y moves up by 7.
                        x -= Canvas::TextWidth(d.text, d.scale) / 2;
                        y -= 7 * d.scale / 2;
                    }
                    c.Text(x, y, d.text, d.scale, d.color);
                } else {
                    if (d.centre) {
                        int w = 0, h = 0;
                        // Measuring uses the same font, text and size as the drawing call below;
                        // otherwise the text would sit off centre.
                        MeasureOutlineText(d.font, d.text, d.size, &w, &h);
                        x -= w / 2;
                        y -= h / 2;
                    }
                    DrawOutlineText(c, d.font, x, y, d.text, d.size, d.color, d.smooth, b.key);
                }
                break;
            }
            case DrawStep::kBrightness:
                // Passing the recipe's key keeps pixels of that colour out of the fade.
                c.Scale(v[0], b.key);
                break;
        }
    }
    return c;
}

// The picture is drawn and encoded in memory before the file helper is called, and the helper's
// result and error text are passed on unchanged.
bool WriteBitmapFile(const BitmapRecipe& recipe, const std::string& path, std::string* error) {
    return WriteFileIfChanged(path, DrawBitmap(recipe).EncodeBmp(), error);
}

}  // namespace kelc
