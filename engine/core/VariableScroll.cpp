// Scrolling texts: key and mouse input and the four scroll arrows with their
// hit rectangles.
#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/core/VariableMath.h"

namespace {

// A step forward reaches the maximum at most; a step back stops at 0.
void StepForward(std::int32_t& position, std::int32_t step, std::int32_t maximum) {
    // The distance left is compared in 64 bits. From 3 with a maximum of 7, a step of 2 gives 5
    // and a step of 5 gives 7.
    if (position >= maximum || static_cast<std::int64_t>(maximum) - position < step)
        position = maximum;
    else
        position = textmath::Clamp32(static_cast<std::int64_t>(position) + step);
}

void StepBack(std::int32_t& position, std::int32_t step) {
    // From 3, a step of 2 gives 1 and a step of 5 gives 0.
    if (position < 1 || position < step)
        position = 0;
    else
        position = textmath::Clamp32(static_cast<std::int64_t>(position) - step);
}

// The right and bottom edges are outside, so a rectangle without width or height contains no
// point.
bool Inside(const Rect& r, float x, float y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

}  // namespace

// Tests the pointer against the rectangles stored when the arrows were last drawn, in world
// coordinates like the pointer. An arrow that is no longer drawn keeps its old rectangle, but a
// click there moves nothing: the position is already 0 or at the maximum.
void Variable::ScrollWithMouse() {
    TextWorld& world = GetTextWorld();
    if (paused || !world.IsCursorVisible()) return;
    const float x = world.MouseWorldX(), y = world.MouseWorldY();
    // In per-press mode one click gives one step; otherwise the text moves on every call while the
    // button is held.
    const bool horizontalButton =
        horizontalScrollPerPress ? world.WasMouseButtonPressed(0) : world.IsMouseButtonDown(0);
    const bool verticalButton = verticalScrollPerPress ? world.WasMouseButtonPressed(0) : world.IsMouseButtonDown(0);
    const bool horizontal = displayType == HorizontalScrolling || displayType == HVScrolling;
    const bool vertical = displayType == VerticalScrolling || displayType == HVScrolling;
    if (horizontal && Inside(rightArrowRect, x, y)) {
        if (horizontalButton) StepForward(horizontalScroll, horizontalScrollStep, maxHorizontalScroll);
    } else if (horizontal && Inside(leftArrowRect, x, y)) {
        if (horizontalButton) StepBack(horizontalScroll, horizontalScrollStep);
    } else if (vertical && Inside(upArrowRect, x, y)) {
        if (verticalButton) StepBack(verticalScroll, verticalScrollStep);
    } else if (vertical && Inside(downArrowRect, x, y)) {
        if (verticalButton) StepForward(verticalScroll, verticalScrollStep, maxVerticalScroll);
    }
}

void Variable::ScrollHorizontallyWithKeys() {
    if (paused) return;
    if (displayType != HorizontalScrolling && displayType != HVScrolling) return;
    TextWorld& world = GetTextWorld();
    const auto right = static_cast<std::uint8_t>(scrollRightKey), left = static_cast<std::uint8_t>(scrollLeftKey);
    // With one step per press, the right key wins if both were pressed. With held keys both steps
    // are applied, and away from the limits they cancel out.
    if (horizontalScrollPerPress) {
        if (world.WasKeyPressed(right))
            StepForward(horizontalScroll, horizontalScrollStep, maxHorizontalScroll);
        else if (world.WasKeyPressed(left))
            StepBack(horizontalScroll, horizontalScrollStep);
    } else {
        if (world.IsKeyDown(right)) StepForward(horizontalScroll, horizontalScrollStep, maxHorizontalScroll);
        if (world.IsKeyDown(left)) StepBack(horizontalScroll, horizontalScrollStep);
    }
}

void Variable::ScrollVerticallyWithKeys() {
    if (paused) return;
    if (displayType != VerticalScrolling && displayType != HVScrolling) return;
    TextWorld& world = GetTextWorld();
    const auto down = static_cast<std::uint8_t>(scrollDownKey), up = static_cast<std::uint8_t>(scrollUpKey);
    // Both keys are tested in either mode, so pressing them together steps forward and then back.
    const auto counts = [&](std::uint8_t key) {
        return verticalScrollPerPress ? world.WasKeyPressed(key) : world.IsKeyDown(key);
    };
    if (counts(down)) StepForward(verticalScroll, verticalScrollStep, maxVerticalScroll);
    if (counts(up)) StepBack(verticalScroll, verticalScrollStep);
}

// Uses widestLine and textHeight as DrawText has measured them, and sets the limits that the next
// scroll input obeys.
void Variable::DrawScrollArrows() {
    if (displayType != HorizontalScrolling && displayType != VerticalScrolling && displayType != HVScrolling) return;
    if (horizontalScroll != 0) DrawLeftArrow(arrowColor);
    if (verticalScroll != 0) DrawUpArrow(arrowColor);
    // The maximum is just one step ahead of the position and moves along with it. At position 4
    // with a step of 2 it is 6, so mouse and key together still advance by only one step until the
    // arrows are drawn again.
    maxHorizontalScroll = textmath::Clamp32(static_cast<std::int64_t>(horizontalScroll) + horizontalScrollStep);
    maxVerticalScroll = textmath::Clamp32(static_cast<std::int64_t>(verticalScroll) + verticalScrollStep);
    if (widestLine > frameWidth)
        DrawRightArrow(arrowColor);
    else
        maxHorizontalScroll = horizontalScroll;
    if (textHeight > frameHeight)
        DrawDownArrow(arrowColor);
    else
        maxVerticalScroll = verticalScroll;
}

// The arrow square's measures, wide so that no corner overflows.
#define QUORVEL_ARROW_BOX                                                                   \
    const std::int64_t s = arrowSize, q = s / 4, h = s / 2, t = (3 * s) / 4;                \
    const std::int64_t R = static_cast<std::int64_t>(frame.right) - arrowInsetX;            \
    const std::int64_t B = static_cast<std::int64_t>(frame.bottom) - arrowInsetY

// Goes through the same conversion as WorldLine, so the hit area lies where the arrow is drawn.
Rect Variable::WorldRectOf(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    // Hit rectangles are kept in world coordinates, truncated toward zero.
    float wl, wt, wr, wb;
    FrameToWorld(l, t, &wl, &wt);
    FrameToWorld(r, b, &wr, &wb);
    return Rect{textmath::Truncate32(wl), textmath::Truncate32(wt), textmath::Truncate32(wr),
                textmath::Truncate32(wb)};
}

// The arrows share a square of side arrowSize whose lower right corner is (R, B), each taking the
// middle of one side. For size 16, q is 4, h is 8 and t is 12: this tip is at (R, B - 8), and its
// base runs from B - 12 to B - 4 at R - 4.
void Variable::DrawRightArrow(Colorref colour) {
    QUORVEL_ARROW_BOX;
    (void)s;
    WorldLine(R, B - h, R - q, B - t, colour);
    WorldLine(R - q, B - t, R - q, B - q, colour);
    WorldLine(R - q, B - q, R, B - h, colour);
    rightArrowRect = WorldRectOf(R - q, B - t, R, B - q);
}

// The mirror image on the left side: for size 16 the tip is at R - 16 and the base at R - 12.
void Variable::DrawLeftArrow(Colorref colour) {
    QUORVEL_ARROW_BOX;
    (void)s;
    WorldLine(R - s, B - h, R - t, B - t, colour);
    WorldLine(R - t, B - t, R - t, B - q, colour);
    WorldLine(R - t, B - q, R - s, B - h, colour);
    leftArrowRect = WorldRectOf(R - s, B - t, R - t, B - q);
}

// The tip touches the top of the square. The hit rectangle takes the middle half of the width and
// the top quarter of the height.
void Variable::DrawUpArrow(Colorref colour) {
    QUORVEL_ARROW_BOX;
    (void)s;
    WorldLine(R - h, B - s, R - t, B - t, colour);
    WorldLine(R - t, B - t, R - q, B - t, colour);
    WorldLine(R - q, B - t, R - h, B - s, colour);
    upArrowRect = WorldRectOf(R - t, B - s, R - q, B - t);
}

// The tip is at B, the bottom of the square, and the base one quarter above it.
void Variable::DrawDownArrow(Colorref colour) {
    QUORVEL_ARROW_BOX;
    (void)s;
    WorldLine(R - h, B, R - t, B - q, colour);
    WorldLine(R - t, B - q, R - q, B - q, colour);
    WorldLine(R - q, B - q, R - h, B, colour);
    downArrowRect = WorldRectOf(R - t, B - q, R - q, B);
}
