// Variable texts on the screen: frames, the line layout rules, drawing
// character by character on the back buffer, borders and the layout measures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/core/VariableMath.h"

using textmath::Clamp32;
using textmath::RoundHalfTowardZero;
using textmath::Truncate32;

namespace {

// An all-zero rectangle stands for a frame that has not been set, which SetFrame and SetMap
// replace with a default.
bool IsUnset(const Rect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

// In the other types a line ends only at a newline, and Layout cuts off what passes the right
// edge.
bool Variable::Wraps() const {
    return displayType == RespectingWords || displayType == ConsecutiveCharacters || displayType == VerticalScrolling;
}

// The height of 'x' plus the line spacing is one line. With 90 pixels of room and lines of 16 + 2,
// a page has 5 lines; a scrolling type with an arrow size of 18 has 72 / 18 = 4. The zero test
// prevents a division by zero, and a negative result makes Layout stop before its first line.
std::int32_t Variable::ComputeLinesPerPage() const {
    const std::int64_t h = static_cast<std::int64_t>(charExtents['x'].cy) + lineSpacing;
    if (h == 0) return 0;
    const std::int64_t room = static_cast<std::int64_t>(frame.bottom) - topMargin - frame.top;
    switch (displayType) {
        case RespectingWords:
        case ConsecutiveCharacters: return Clamp32(room / h);
        case HorizontalScrolling:
        case VerticalScrolling:
        case HVScrolling: return Clamp32((room - arrowSize) / h);
        default: return 0;
    }
}

// The single source of line breaks: drawing, page counting and line counting all go through it, so
// they agree. It returns the index and line where it stopped, and with a null place function it
// only measures. The local pen hides the member, which is written once at the end, so callers that
// need the old value must save it.
Variable::LayoutResult Variable::Layout(const LayoutRules& r, const PlaceFunction* place) {
    LayoutResult result;
    if (!text) return result;
    const char* t = text;
    // The pen runs in 64 bits: margins and spacings may be anything.
    const std::int64_t m = leftMargin, s = charSpacing, w = static_cast<std::int64_t>(frameWidth) - 1;
    auto width = [this](char c) -> std::int64_t { return charExtents[static_cast<unsigned char>(c)].cx; };

    std::int32_t i = r.start, line = 0;
    // A pen equal to the left margin is the sign of an empty line in the tests below.
    std::int64_t pen = m;
    std::int32_t skip = r.skipPerLine;
    bool clipped = false;  // clipping types: the rest of this line is past the edge
    while (i < r.limit && t[i] != 0 && line < r.maxLines) {
        const char c = t[i];
        if (c == '\n') {
            ++i;
            ++line;
            pen = m;
            skip = r.skipPerLine;
            clipped = false;
            continue;
        }
        // Characters scrolled off to the left are passed over without moving the pen, so the first
        // one left starts at the margin.
        if (skip > 0) {
            --skip;
            ++i;
            continue;
        }
        // The rest of a clipped line is still walked through, because the newline that ends it
        // must be found.
        if (clipped) {
            ++i;
            continue;
        }
        // At the start of a word, the whole word is measured ahead. With the pen at 30, a limit of
        // 50 and three characters of 8 with spacing 1, 3 + 30 + 24 = 57 does not fit and the word
        // moves down. The index stays put, and since the pen is then at the margin the test is not
        // repeated; a word longer than a line is broken by the wrap below.
        if (r.wordTest && c != ' ' && (i == 0 || t[i - 1] == ' ') && pen != m) {
            std::int64_t sum = 0, k = 0;
            for (std::int32_t j = i; t[j] != 0 && t[j] != ' ' && t[j] != '\n'; ++j, ++k) sum += width(t[j]);
            if (s * k + pen + sum > w) {
                ++line;
                pen = m;
                continue;
            }
        }
        // Spaces at the start of a line are consumed but take no room, unless keepLeadingSpaces is
        // set.
        if (r.skipLeading && pen == m && !keepLeadingSpaces && c == ' ') {
            ++i;
            continue;
        }
        const std::int64_t cw = width(c);
        // Spacing goes between characters, not before the first. With margin 0, width 8 and
        // spacing 1, characters start at 0, 9 and 18.
        const std::int64_t next = pen == m ? pen + cw : pen + s + cw;
        if (r.wrap) {
            // A character that does not fit an empty line still takes that
            // line, so every line consumes at least one character.
            if (next > w && pen != m) {
                ++line;
                pen = m;
                continue;
            }
            pen = next;
            if (place) (*place)(line, Clamp32(pen - cw), c);
        } else {
            pen = next;
            if (next <= w) {
                if (place) (*place)(line, Clamp32(pen - cw), c);
            } else {
                clipped = true;
            }
        }
        ++i;
    }
    this->pen = Clamp32(pen);
    result.index = i;
    result.line = line;
    return result;
}

// Counts the lines of the whole text, including those scrolled away. Types that do not wrap count
// newlines plus one, so "a\nb\n" has 3 lines; vertical scrolling needs a dry run of Layout because
// its lines also break at the edge.
void Variable::CountLines() {
    pen = leftMargin;
    lineCount = 0;
    if (!text || !*text) return;
    if (displayType == HorizontalScrolling || displayType == HVScrolling) {
        std::int32_t n = 1;
        for (const char* p = text; *p; ++p) n += *p == '\n';
        lineCount = n;
    } else if (displayType == VerticalScrolling) {
        LayoutRules r;
        r.wrap = r.wordTest = r.skipLeading = true;
        r.limit = static_cast<std::int32_t>(std::strlen(text));
        r.maxLines = 0x7FFFFFFF;
        lineCount = Layout(r, nullptr).line + 1;
    }
    pen = leftMargin;
}

// Measures only what is still to the right of the scroll position, so the value shrinks while
// scrolling and DrawScrollArrows drops the right arrow once the rest fits. With margin 5, spacing
// 1 and three characters of 8 left, a line measures 5 + 3 + 24 = 32.
void Variable::MeasureWidestLine() {
    widestLine = 0;
    if (!text) return;
    std::int32_t lines = 0;
    if (displayType == HorizontalScrolling)
        lines = linesPerPage;
    else if (displayType == HVScrolling)
        lines = lineCount;
    else
        return;
    const char* p = text;
    for (std::int32_t n = 0; n < lines && *p; ++n) {
        std::int64_t index = 0, k = 0, sum = 0;
        for (; *p && *p != '\n'; ++p, ++index) {
            if (index < horizontalScroll) continue;
            ++k;
            sum += charExtents[static_cast<unsigned char>(*p)].cx;
        }
        const std::int32_t wide = Clamp32(leftMargin + static_cast<std::int64_t>(charSpacing) * k + sum);
        if (wide > widestLine) widestLine = wide;
        if (*p == '\n') ++p;
    }
}

void Variable::MeasureHeightVertical() {
    if (!text) {
        textHeight = 0;
        return;
    }
    // Lines scrolled away no longer count, and scrolling past the end gives 0 rather than a
    // negative height. For 20 lines, position 5, line height 16, arrow size 16 and top margin 4,
    // the result is 16 + 4 + 15 * 16 = 260.
    const std::int64_t d = std::max<std::int64_t>(0, static_cast<std::int64_t>(lineCount) - verticalScroll);
    textHeight = Clamp32(static_cast<std::int64_t>(arrowSize) + topMargin + d * charExtents['x'].cy);
}

// Works like MeasureHeightVertical, but takes the height of 'X' and adds one line more.
void Variable::MeasureHeightHV() {
    if (!text) {
        textHeight = 0;
        return;
    }
    const std::int64_t d = std::max<std::int64_t>(0, static_cast<std::int64_t>(lineCount) - verticalScroll);
    const std::int64_t h = charExtents['X'].cy;
    textHeight = Clamp32(h + arrowSize + topMargin + d * h);
}

// Finds the first visible character, lays out one page from there and passes each character to the
// sink in screen coordinates. Both drawing and PlaceCharacters use it.
void Variable::PlaceText(const std::function<void(const PlacedCharacter&)>& sink) {
    if (!text || !*text || textLength == 0) return;
    const bool limited = !effectFinished && (effect == CharacterByCharacterEffect || effect == LineByLineEffect);
    LayoutRules r;
    r.wrap = Wraps();
    r.wordTest = displayType == RespectingWords || displayType == VerticalScrolling;
    r.skipLeading = r.wrap;
    // A reveal in progress stops at revealed. With the scrambling and decoding effects text may be
    // shorter than textLength, and Layout then stops at the terminating zero.
    r.limit = limited ? revealed : static_cast<std::int32_t>(textLength);
    r.maxLines = linesPerPage;
    if (displayType == HorizontalScrolling || displayType == HVScrolling) r.skipPerLine = horizontalScroll;
    if (displayType == VerticalScrolling && verticalScroll > 0) {
        // A dry run with the same rules, stopped after verticalScroll lines, gives the index where
        // the visible part begins. The position therefore counts wrapped lines, not newlines.
        LayoutRules skip = r;
        skip.maxLines = verticalScroll;
        r.start = Layout(skip, nullptr).index;
    } else if (displayType == HVScrolling && verticalScroll > 0) {
        // Lines do not wrap here, so passing over that many newlines is enough.
        std::int32_t i = 0, newlines = 0;
        while (text[i] && newlines < verticalScroll) newlines += text[i++] == '\n';
        r.start = i;
    }

    TextWorld& world = GetTextWorld();
    const double h = static_cast<double>(charExtents['x'].cy) + lineSpacing;
    const PlaceFunction place = [&](std::int32_t line, std::int32_t left, char c) {
        double x = static_cast<double>(frame.left) + left;
        double y = static_cast<double>(frame.top) + topMargin + static_cast<double>(line) * h;
        // A frame on a map is relative to the map, or to its viewport for texts not in world
        // coordinates. World positions become screen positions by subtracting the viewport: 109
        // with a viewport at 40 is drawn at 69. Without a map or world coordinates the frame is
        // already on the screen.
        if (map && !worldCoordinates) {
            world.SetMapParallax(map, 1.0f, 1.0f);
            x += world.MapViewportX(map);
            y += world.MapViewportY(map);
        } else if (map) {
            x += static_cast<double>(world.MapWorldX(map)) - world.ViewportX();
            y += static_cast<double>(world.MapWorldY(map)) - world.ViewportY();
        } else if (worldCoordinates) {
            x -= world.ViewportX();
            y -= world.ViewportY();
        }
        sink(PlacedCharacter{RoundHalfTowardZero(x), RoundHalfTowardZero(y), c, line});
    };
    Layout(r, &place);
}

// Gives the placement DrawText would use for the current state, without stepping an effect or
// reading input. The line measures are refreshed first because PlaceText depends on linesPerPage.
std::vector<Variable::PlacedCharacter> Variable::PlaceCharacters() {
    std::vector<PlacedCharacter> placed;
    if (displayType > HVScrolling) return placed;
    linesPerPage = ComputeLinesPerPage();
    if (displayType >= HorizontalScrolling) CountLines();
    PlaceText([&](const PlacedCharacter& p) { placed.push_back(p); });
    return placed;
}

// Together with DrawScreenText this splits the texts by whether they have a map, so a text is
// drawn by only one of the two.
void Variable::DrawMapText() {
    if (map && !hidden && displayEnabled && displayType != NotAText) DrawText();
}

void Variable::DrawScreenText() {
    if (!map && !hidden && displayEnabled && displayType != NotAText) DrawText();
}

// Keeps a fixed order per frame: line measures, then either an effect step or scroll input, then
// placement. StepEffect compares against linesPerPage, and PlaceText must see the new scroll
// position. A text outside the view neither advances its effect nor reacts to input.
void Variable::DrawText() {
    TextWorld& world = GetTextWorld();
    bool visible = true;
    // A screen-fixed text skips the view test and leaves screenFrame as it is.
    if (!screenFixed) {
        Rect r = frame;
        if (!worldCoordinates) {
            if (map) {
                const std::int64_t vx = world.MapViewportX(map), vy = world.MapViewportY(map);
                r = Rect{Clamp32(frame.left + vx), Clamp32(frame.top + vy), Clamp32(frame.right + vx),
                         Clamp32(frame.bottom + vy)};
            }
        } else {
            const double mx = map ? world.MapWorldX(map) : 0.0, my = map ? world.MapWorldY(map) : 0.0;
            const double vx = world.ViewportX(), vy = world.ViewportY();
            r = Rect{Truncate32(mx + frame.left - vx), Truncate32(my + frame.top - vy), Truncate32(mx + frame.right - vx),
                     Truncate32(my + frame.bottom - vy)};
        }
        screenFrame = r;
        visible = RectsOverlap(screenFrame, world.ViewRect());
    }

    platform::Surface* surface = visible ? world.BackSurface() : nullptr;
    if (surface) {
        coverage.Begin();
        const auto draw = [&](const PlacedCharacter& p) { coverage.Place(p.x, p.y, p.c); };
        // Decided before the step, so scrolling begins on the frame after the effect has finished.
        const bool stepEffect = !effectFinished && !paused;
        switch (displayType) {
            case RespectingWords:
            case ConsecutiveCharacters:
                linesPerPage = ComputeLinesPerPage();
                if (stepEffect) StepEffect();
                PlaceText(draw);
                break;
            case HorizontalScrolling:
                linesPerPage = ComputeLinesPerPage();
                CountLines();
                MeasureWidestLine();
                if (stepEffect) {
                    StepEffect();
                } else {
                    ScrollWithMouse();
                    ScrollHorizontallyWithKeys();
                }
                PlaceText(draw);
                break;
            case VerticalScrolling:
                linesPerPage = ComputeLinesPerPage();
                CountLines();
                if (stepEffect) {
                    StepEffect();
                } else {
                    ScrollWithMouse();
                    ScrollVerticallyWithKeys();
                }
                PlaceText(draw);
                // Measured after the input, so the down arrow reflects the new scroll position.
                MeasureHeightVertical();
                break;
            case HVScrolling:
                linesPerPage = ComputeLinesPerPage();
                CountLines();
                MeasureWidestLine();
                if (stepEffect) {
                    StepEffect();
                } else {
                    ScrollWithMouse();
                    ScrollHorizontallyWithKeys();
                    ScrollVerticallyWithKeys();
                }
                PlaceText(draw);
                MeasureHeightHV();
                break;
            default: break;
        }
        // Composed again only when the characters or their places change.
        if (const platform::Font* f = font ? font.get() : platform::TextDevice::DefaultFont())
            coverage.Draw(*surface, *f, color & 0x00FFFFFFu);
    }
    // Border and arrows are world lines and do not depend on the surface, so they are also issued
    // when the text itself was skipped.
    if (border) DrawBorder(borderColor);
    if (effectFinished &&
        (displayType == HorizontalScrolling || displayType == VerticalScrolling || displayType == HVScrolling))
        DrawScrollArrows();
}

// Adds the map's position for texts on a map and the viewport for screen texts; a frame in world
// coordinates without a map passes unchanged.
void Variable::FrameToWorld(std::int64_t x, std::int64_t y, float* wx, float* wy) {
    TextWorld& world = GetTextWorld();
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (map) {
        fx += world.MapWorldX(map);
        fy += world.MapWorldY(map);
    } else if (!worldCoordinates) {
        fx += world.ViewportX();
        fy += world.ViewportY();
    }
    *wx = fx;
    *wy = fy;
}

void Variable::WorldLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, Colorref colour) {
    float ax, ay, bx, by;
    FrameToWorld(x0, y0, &ax, &ay);
    FrameToWorld(x1, y1, &bx, &by);
    GetTextWorld().DrawWorldLine(ax, ay, bx, by, colour);
}

void Variable::DrawBorder(Colorref colour) {
    WorldLine(frame.left, frame.top, frame.right, frame.top, colour);
    WorldLine(frame.right, frame.top, frame.right, frame.bottom, colour);
    WorldLine(frame.right, frame.bottom, frame.left, frame.bottom, colour);
    WorldLine(frame.left, frame.bottom, frame.left, frame.top, colour);
}

// Without a map the frame is taken as given. On a map, an unset frame becomes screenFrame drawn in
// by 10 on each side, and a set one is replaced by the part of the new rectangle that lies inside
// screenFrame.
void Variable::SetFrame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!map) {
        frame = Rect{left, top, right, bottom};
    } else if (IsUnset(frame)) {
        frame = Rect{Clamp32(screenFrame.left + 10LL), Clamp32(screenFrame.top + 10LL),
                     Clamp32(screenFrame.right - 10LL), Clamp32(screenFrame.bottom - 10LL)};
    } else {
        Rect out;
        IntersectRects(&out, Rect{left, top, right, bottom}, screenFrame);
        frame = out;
    }
    // One less than the distance between the edges: left 10 and right 110 give 99. Code that moves
    // these edges by hand must keep the two measures in step.
    frameWidth = Clamp32(static_cast<std::int64_t>(frame.right) - frame.left - 1);
    frameHeight = Clamp32(static_cast<std::int64_t>(frame.bottom) - frame.top - 1);
}

// A null name keeps the current map. An unknown one leaves the text without a map, so
// DrawScreenText takes it over.
void Variable::SetMap(const char* mapName) {
    TextWorld& world = GetTextWorld();
    if (mapName) map = world.FindMapByName(mapName);
    if (!map) return;
    this->mapName.Clear();
    const std::int64_t w = world.MapWidth(map), h = world.MapHeight(map);
    screenFrame = Rect{0, 0, Clamp32(w - 1), Clamp32(h - 1)};
    // Only an unset frame gets the default: on a map 640 wide it runs from 10 to 629.
    if (IsUnset(frame)) {
        frame = Rect{10, 10, Clamp32(w - 11), Clamp32(h - 11)};
        frameWidth = Clamp32(static_cast<std::int64_t>(frame.right) - frame.left - 1);
        frameHeight = Clamp32(static_cast<std::int64_t>(frame.bottom) - frame.top - 1);
    }
}

// Moves the frame but keeps its size: 200 wide on a screen of 800 gives 300 to 500, and 1000 wide
// gives -100 to 900.
void Variable::CentreOnScreen() {
    if (map) return;
    TextWorld& world = GetTextWorld();
    // Signed arithmetic: a frame wider than the screen gets a negative left edge.
    const std::int64_t width = static_cast<std::int64_t>(frame.right) - frame.left;
    const std::int64_t height = static_cast<std::int64_t>(frame.bottom) - frame.top;
    frame.left = Clamp32((world.ScreenWidth() - width) / 2);
    frame.top = Clamp32((world.ScreenHeight() - height) / 2);
    frame.right = Clamp32(frame.left + width);
    frame.bottom = Clamp32(frame.top + height);
}

// Places the top left corner on the sprite's hot point. The size comes from the stored frameWidth
// and frameHeight, not from the current edges, so repeated calls do not change it. If the point
// cannot be found, the frame stays where it was.
void Variable::FollowSprite(Sprite* sprite, std::int32_t hotPoint) {
    if (!sprite) return;
    float x = 0, y = 0;
    if (!GetTextWorld().SpriteHotPoint(sprite, hotPoint, &x, &y)) return;
    frame.left = Truncate32(x);
    frame.top = Truncate32(y);
    frame.right = Truncate32(x + static_cast<float>(frameWidth));
    frame.bottom = Truncate32(y + static_cast<float>(frameHeight));
}

// The paged types draw no arrows, so their arrow size is set to 0. A type beyond HVScrolling is
// stored but leaves the font alone.
void Variable::SetDisplayType(std::uint32_t type) {
    displayType = type;
    if (type == RespectingWords || type == ConsecutiveCharacters) arrowSize = 0;
    if (type <= HVScrolling) RebuildFontParts(kFontHeight | kFontWidth);
}
