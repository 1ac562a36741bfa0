/*
 * Measures whether a text record's frame can show one line of its font, and reports an error at
 * the record when it cannot. A record becomes a font description, the description is looked up or
 * measured for its cell height, and that height plus line spacing is compared with the room left
 * in the frame. A cell height of 0 means the font could not be created, and it has to be tested
 * before spacing is added. Measured heights stay in an unlocked static map, so calls must not
 * overlap across threads.
 */
#include "tools/kelc/TextFrames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/VariableMath.h"
#include "engine/platform/TextDevice.h"
#include "tools/formats/SceneFile.h"
#include "tools/kelc/ArtSource.h"
#include "tools/kelc/SceneSource.h"

namespace kelc {
namespace {

// The font the engine makes for a text record: the height and width given in
// points, the weight in whole hundreds up to 900.
platform::FontDescription DescribeFont(const TextRecord& t) {
    // The minus sign makes heights negative, and the error message negates them again to print
    // pixels to the em. At 96 dots per inch, 10 points gives -13.33, truncated to -13.
    constexpr double kPerPoint = -1.0 / 72.0;
    platform::FontDescription d;
    d.height = textmath::Truncate32(platform::TextDevice::kLogPixels * static_cast<double>(t.fontHeight) * kPerPoint);
    d.width = textmath::Truncate32(platform::TextDevice::kLogPixels * static_cast<double>(t.fontWidth) * kPerPoint);
    // Integer division rounds down before the cap: 450 becomes 400, 1000 becomes 900 and 99
    // becomes 0.
    d.weight = static_cast<std::int32_t>(std::min<std::uint32_t>(t.fontWeight / 100 * 100, 900));
    d.italic = t.italic;
    d.underline = t.underline;
    d.strikeOut = t.strikeOut;
    d.SetFaceName(t.font.c_str());
    return d;
}

std::int32_t CellHeight(const platform::FontDescription& d) {
    // Many texts share a font; each is made once.
    using Key = std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t, int, int, int>;
    static std::map<Key, std::int32_t> cells;
    // Must cover every field DescribeFont sets, or two different fonts would share one height.
    const Key key{d.faceName, d.height, d.width, d.weight, d.italic, d.underline, d.strikeOut};
    auto it = cells.find(key);
    if (it != cells.end()) return it->second;
    const std::unique_ptr<platform::Font> font = platform::Font::Create(d);
    // A failed creation is stored as 0 too, so it is not tried again.
    return cells[key] = font ? font->CellHeight() : 0;
}

std::string Points(float p) {
    std::string s = std::to_string(p);
    // The decimal point stops the stripping, so "10.000000" becomes "10." and then "10", not "1".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

std::int32_t TextLineHeight(const TextRecord& t) {
    const std::int32_t cell = CellHeight(DescribeFont(t));
    return cell == 0 ? 0 : cell + t.lineSpacing;
}

void CheckTextFrames(const SceneSource& source, const SceneContext& context, Diagnostics& diag) {
    const SceneFile& s = source.scene;
    for (const TextRecord& t : s.texts) {
        std::array<std::int32_t, 4> frame = t.frame;
        const bool unset = frame == std::array<std::int32_t, 4>{};
        if (unset && t.hasMap) {
            // The engine gives such a text its map's rectangle, inset by 10.
            const std::string mapName = t.map.empty() ? t.name : t.map;
            auto m = std::find_if(s.maps.begin(), s.maps.end(), [&](const MapRecord& r) { return r.name == mapName; });
            const BitmapRecipe* b = m != s.maps.end() && context.art ? context.art->Find(m->bitmap) : nullptr;
            // With no bitmap there is no rectangle to measure, so the text is passed over without
            // a report here.
            if (!b) continue;
            frame = {10, 10, b->width - 11, b->height - 11};
        }
        const platform::FontDescription d = DescribeFont(t);
        // Tested apart from the line height, which negative spacing can also bring to 0.
        if (CellHeight(d) == 0) {
            diag.Error(t.at, "text \"" + t.name + "\": no face can be loaded for the font \"" + t.font + "\"");
            continue;
        }
        const std::int32_t line = TextLineHeight(t);
        if (line <= 0) {
            diag.Error(t.at, "text \"" + t.name + "\": the line spacing " + std::to_string(t.lineSpacing) +
                                 " leaves its lines no height");
            continue;
        }
        // The mask clears the sign bit and rounds down to a multiple of 4, so 18 counts as 16.
        const std::int32_t arrows = t.HasArrows() ? static_cast<std::int32_t>(t.arrowSize & 0x7FFFFFFCu) : 0;
        // Widened first so that extreme edges cannot overflow. Edges 10 and 40 with a margin of 2
        // and arrows of 16 leave 11.
        const std::int64_t room = static_cast<std::int64_t>(frame[3]) - frame[1] - 1 - t.topMargin - arrows;
        if (room >= line) continue;
        diag.Error(t.at, "text \"" + t.name + "\": its frame [" + std::to_string(frame[0]) + ", " +
                             std::to_string(frame[1]) + ", " + std::to_string(frame[2]) + ", " +
                             std::to_string(frame[3]) + "] leaves " + std::to_string(std::max<std::int64_t>(room, 0)) +
                             " pixels for a line, but a line of " + t.font + " at " + Points(t.fontHeight) +
                             " points (" + std::to_string(-d.height) + " pixels to the em) is " +
                             std::to_string(line) + " pixels high");
    }
}

}  // namespace kelc
