// Variable texts on the screen: frames, the line layout rules, drawing
// character by character on the back buffer, borders and the layout measures.
#include <cmath>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"

namespace {

// Nearest integer, an exact half going toward zero.
std::int32_t RoundHalfTowardZero(double v) {
    return static_cast<std::int32_t>(v >= 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

bool IsUnset(const Rect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

bool Variable::Wraps() const {
    return displayType == RespectingWords || displayType == ConsecutiveCharacters || displayType == VerticalScrolling;
}

std::int32_t Variable::ComputeLinesPerPage() const {
    const std::int32_t h = charExtents['x'].cy + lineSpacing;
    if (h == 0) return 0;
    switch (displayType) {
        case RespectingWords:
        case ConsecutiveCharacters: return (frame.bottom - topMargin - frame.top) / h;
        case HorizontalScrolling:
        case VerticalScrolling:
        case HVScrolling: return (frame.bottom - arrowSize - topMargin - frame.top) / h;
        default: return 0;
    }
}

Variable::LayoutResult Variable::Layout(const LayoutRules& r, const PlaceFunction* place) {
    LayoutResult result;
    if (!text) return result;
    const char* t = text;
    const std::int32_t m = leftMargin, s = charSpacing, w = frameWidth - 1;
    auto width = [this](char c) { return charExtents[static_cast<unsigned char>(c)].cx; };

    std::int32_t i = r.start, line = 0;
    pen = m;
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
        if (skip > 0) {
            --skip;
            ++i;
            continue;
        }
        if (clipped) {
            ++i;
            continue;
        }
        if (r.wordTest && c != ' ' && (i == 0 || t[i - 1] == ' ') && pen != m) {
            std::int32_t sum = 0, k = 0;
            for (std::int32_t j = i; t[j] != 0 && t[j] != ' ' && t[j] != '\n'; ++j, ++k) sum += width(t[j]);
            if (s * k + pen + sum > w) {
                ++line;
                pen = m;
                continue;
            }
        }
        if (r.skipLeading && pen == m && !keepLeadingSpaces && c == ' ') {
            ++i;
            continue;
        }
        const std::int32_t cw = width(c);
        const std::int32_t next = pen == m ? pen + cw : pen + s + cw;
        if (r.wrap) {
            // A character that does not fit an empty line still takes that
            // line, so every line consumes at least one character.
            if (next > w && pen != m) {
                ++line;
                pen = m;
                continue;
            }
            pen = next;
            if (place) (*place)(line, pen - cw, c);
        } else {
            pen = next;
            if (next <= w) {
                if (place) (*place)(line, pen - cw, c);
            } else {
                clipped = true;
            }
        }
        ++i;
    }
    result.index = i;
    result.line = line;
    return result;
}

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
        std::int32_t index = 0, k = 0, sum = 0;
        for (; *p && *p != '\n'; ++p, ++index) {
            if (index < horizontalScroll) continue;
            ++k;
            sum += charExtents[static_cast<unsigned char>(*p)].cx;
        }
        const std::int32_t wide = leftMargin + charSpacing * k + sum;
        if (wide > widestLine) widestLine = wide;
        if (*p == '\n') ++p;
    }
}

void Variable::MeasureHeightVertical() {
    if (!text) {
        textHeight = 0;
        return;
    }
    const std::int32_t d = lineCount - verticalScroll > 0 ? lineCount - verticalScroll : 0;
    textHeight = arrowSize + topMargin + d * charExtents['x'].cy;
}

void Variable::MeasureHeightHV() {
    if (!text) {
        textHeight = 0;
        return;
    }
    const std::int32_t d = lineCount - verticalScroll > 0 ? lineCount - verticalScroll : 0;
    const std::int32_t h = charExtents['X'].cy;
    textHeight = h + arrowSize + topMargin + d * h;
}

void Variable::PlaceText(const std::function<void(const PlacedCharacter&)>& sink) {
    if (!text || !*text || textLength == 0) return;
    const bool limited = !effectFinished && (effect == CharacterByCharacterEffect || effect == LineByLineEffect);
    LayoutRules r;
    r.wrap = Wraps();
    r.wordTest = displayType == RespectingWords || displayType == VerticalScrolling;
    r.skipLeading = r.wrap;
    r.limit = limited ? revealed : static_cast<std::int32_t>(textLength);
    r.maxLines = linesPerPage;
    if (displayType == HorizontalScrolling || displayType == HVScrolling) r.skipPerLine = horizontalScroll;
    if (displayType == VerticalScrolling && verticalScroll > 0) {
        LayoutRules skip = r;
        skip.maxLines = verticalScroll;
        r.start = Layout(skip, nullptr).index;
    } else if (displayType == HVScrolling && verticalScroll > 0) {
        std::int32_t i = 0, newlines = 0;
        while (text[i] && newlines < verticalScroll) newlines += text[i++] == '\n';
        r.start = i;
    }

    TextWorld& world = GetTextWorld();
    const std::int32_t h = charExtents['x'].cy + lineSpacing;
    const PlaceFunction place = [&](std::int32_t line, std::int32_t left, char c) {
        double x = frame.left + left;
        double y = frame.top + topMargin + static_cast<double>(line) * h;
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

std::vector<Variable::PlacedCharacter> Variable::PlaceCharacters() {
    std::vector<PlacedCharacter> placed;
    if (displayType > HVScrolling) return placed;
    linesPerPage = ComputeLinesPerPage();
    if (displayType >= HorizontalScrolling) CountLines();
    PlaceText([&](const PlacedCharacter& p) { placed.push_back(p); });
    return placed;
}

void Variable::DrawMapText() {
    if (map && !hidden && displayEnabled && displayType != NotAText) DrawText();
}

void Variable::DrawScreenText() {
    if (!map && !hidden && displayEnabled && displayType != NotAText) DrawText();
}

void Variable::DrawText() {
    TextWorld& world = GetTextWorld();
    bool visible = true;
    if (!screenFixed) {
        Rect r = frame;
        if (!worldCoordinates) {
            if (map) {
                const std::int32_t vx = world.MapViewportX(map), vy = world.MapViewportY(map);
                r = Rect{frame.left + vx, frame.top + vy, frame.right + vx, frame.bottom + vy};
            }
        } else {
            const double mx = map ? world.MapWorldX(map) : 0.0, my = map ? world.MapWorldY(map) : 0.0;
            const double vx = world.ViewportX(), vy = world.ViewportY();
            r = Rect{static_cast<std::int32_t>(mx + frame.left - vx), static_cast<std::int32_t>(my + frame.top - vy),
                     static_cast<std::int32_t>(mx + frame.right - vx),
                     static_cast<std::int32_t>(my + frame.bottom - vy)};
        }
        screenFrame = r;
        visible = RectsOverlap(screenFrame, world.ViewRect());
    }

    platform::Surface* surface = visible ? world.BackSurface() : nullptr;
    if (surface) {
        platform::TextDevice dc(*surface);
        const platform::Font* previous = dc.SelectFont(font.get());
        dc.SetBackgroundTransparent(true);
        dc.SetTextColor(color);
        const auto draw = [&](const PlacedCharacter& p) { dc.TextOut(p.x, p.y, &p.c, 1); };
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
        dc.SelectFont(previous);
    }
    if (border) DrawBorder(borderColor);
    if (effectFinished &&
        (displayType == HorizontalScrolling || displayType == VerticalScrolling || displayType == HVScrolling))
        DrawScrollArrows();
}

void Variable::FrameToWorld(std::int32_t x, std::int32_t y, float* wx, float* wy) {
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

void Variable::WorldLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, Colorref colour) {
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

void Variable::SetFrame(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!map) {
        frame = Rect{left, top, right, bottom};
    } else if (IsUnset(frame)) {
        frame = Rect{screenFrame.left + 10, screenFrame.top + 10, screenFrame.right - 10, screenFrame.bottom - 10};
    } else {
        Rect out;
        IntersectRects(&out, Rect{left, top, right, bottom}, screenFrame);
        frame = out;
    }
    frameWidth = frame.right - frame.left - 1;
    frameHeight = frame.bottom - frame.top - 1;
}

void Variable::SetMap(const char* mapName) {
    TextWorld& world = GetTextWorld();
    if (mapName) map = world.FindMapByName(mapName);
    if (!map) return;
    const std::int32_t w = world.MapWidth(map), h = world.MapHeight(map);
    screenFrame = Rect{0, 0, w - 1, h - 1};
    if (IsUnset(frame)) {
        frame = Rect{10, 10, w - 11, h - 11};
        frameWidth = frame.right - frame.left - 1;
        frameHeight = frame.bottom - frame.top - 1;
    }
}

void Variable::CentreOnScreen() {
    if (map) return;
    TextWorld& world = GetTextWorld();
    // Signed arithmetic: a frame wider than the screen gets a negative left edge.
    const std::int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    frame.left = (world.ScreenWidth() - width) / 2;
    frame.top = (world.ScreenHeight() - height) / 2;
    frame.right = frame.left + width;
    frame.bottom = frame.top + height;
}

void Variable::FollowSprite(Sprite* sprite, std::int32_t hotPoint) {
    if (!sprite) return;
    float x = 0, y = 0;
    if (!GetTextWorld().SpriteHotPoint(sprite, hotPoint, &x, &y)) return;
    frame.left = static_cast<std::int32_t>(x);
    frame.top = static_cast<std::int32_t>(y);
    frame.right = static_cast<std::int32_t>(x + static_cast<float>(frameWidth));
    frame.bottom = static_cast<std::int32_t>(y + static_cast<float>(frameHeight));
}

void Variable::SetDisplayType(std::uint32_t type) {
    displayType = type;
    if (type == RespectingWords || type == ConsecutiveCharacters) arrowSize = 0;
    if (type <= HVScrolling) RebuildFontParts(kFontHeight | kFontWidth);
}
