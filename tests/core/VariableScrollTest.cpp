/*
 * Checks how a Variable larger than its frame is scrolled by keys and by mouse. Drawing comes
 * first in each path: it sets the arrow hit rectangles and the maximum positions, and DrawText
 * also handles the keys. ScrollWithMouse works from the rectangles of an earlier draw, so a text
 * must be drawn before a click can hit an arrow. FakeTextWorld supplies the input and records the
 * lines drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Variable.h"
#include "support/FakeTextWorld.h"

namespace {

// Gives n numbered lines without a newline at the end, so 3 yields "0\n1\n2".
std::string ManyLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + std::to_string(i);
    return s;
}

}  // namespace

TEST(VariableScroll, ArrowHitRectanglesAndOutlines) {
    FakeTextWorld world;
    Variable v;
    MakeText(v, HVScrolling, Rect{100, 100, 300, 200}, "x");
    v.SetWorldCoordinates(1);
    v.SetArrowColor(0x00ABCDEF);
    v.horizontalScroll = 1;
    v.verticalScroll = 1;
    v.widestLine = 1000;
    v.textHeight = 1000;
    v.DrawScrollArrows();
    // The arrows share a 16-pixel square in the lower right corner, ending at 299 and 199, one
    // less than the frame's edges. Each is 4 deep and 8 wide around the centre lines x = 291 and y
    // = 191.
    EXPECT_EQ(v.rightArrowRect, (Rect{295, 187, 299, 195}));
    EXPECT_EQ(v.leftArrowRect, (Rect{283, 187, 287, 195}));
    EXPECT_EQ(v.upArrowRect, (Rect{287, 183, 295, 187}));
    EXPECT_EQ(v.downArrowRect, (Rect{287, 195, 295, 199}));
    // While text remains beyond the frame, the maximum is one step past the current position, here
    // 1 + 1.
    EXPECT_EQ(v.maxHorizontalScroll, 2);
    EXPECT_EQ(v.maxVerticalScroll, 2);
    // Three lines per arrow: left, up, right, down; the right arrow's tip at (R, B - s/2).
    ASSERT_EQ(world.lines.size(), 12u);
    EXPECT_EQ(world.lines[6], (WorldLine{299, 191, 295, 187, 0x00ABCDEF}));
    EXPECT_EQ(world.lines[8], (WorldLine{295, 195, 299, 191, 0x00ABCDEF}));

    // A screen text keeps its hit rectangles in world coordinates: plus the viewport.
    world.viewportX = 10;
    world.viewportY = 20;
    v.SetWorldCoordinates(0);
    v.DrawScrollArrows();
    // 295 + 10 = 305 across and 187 + 20 = 207 down.
    EXPECT_EQ(v.rightArrowRect, (Rect{305, 207, 309, 215}));

    // Nothing beyond the frame: no arrows, and the maxima stay where the text is.
    world.lines.clear();
    v.horizontalScroll = v.verticalScroll = 0;
    v.widestLine = v.textHeight = 0;
    v.DrawScrollArrows();
    EXPECT_TRUE(world.lines.empty());
    EXPECT_EQ(v.maxHorizontalScroll, 0);
    EXPECT_EQ(v.maxVerticalScroll, 0);

    // Sizes go down to a multiple of 4, also below zero: 18 becomes 16 and -1 becomes -4.
    Variable size;
    size.SetScrollbarSize(18);
    EXPECT_EQ(size.arrowSize, 16);
    size.SetScrollbarSize(-1);
    EXPECT_EQ(size.arrowSize, -4);
}

TEST(VariableScroll, HoldingTheDownKeyScrollsUntilTheTextFits) {
    FakeTextWorld world;
    world.UseBackSurface();
    // Ten lines of 10 pixels in a frame 59 high with a 16-pixel arrow square.
    for (bool perPress : {false, true}) {
        Variable v;
        MakeText(v, VerticalScrolling, Rect{0, 0, 100, 60}, ManyLines(10).c_str());
        v.SetVerticalScrollPerPress(perPress);
        v.DrawText();
        // Drops the lines of the first draw so that the count below covers a single draw.
        world.lines.clear();
        v.DrawText();
        EXPECT_EQ(world.lines.size(), 3u) << "only the down arrow at first";
        world.keysDown = {0x50};
        // Per-press scrolling needs the key in keysPressed as well; with keysDown alone the 20
        // frames below do not move it.
        if (perPress) world.keysPressed = {0x50};
        v.DrawText();
        EXPECT_EQ(v.verticalScroll, 1);
        world.keysPressed.clear();
        for (int frame = 0; frame < 20; ++frame) v.DrawText();
        // Held: one line per frame until 16 + (10 - scroll) * 10 no longer exceeds 59.
        EXPECT_EQ(v.verticalScroll, perPress ? 1 : 6) << perPress;
        world.keysDown.clear();
        // Up again, one step.
        world.keysDown = {0x4C};
        world.keysPressed = {0x4C};
        v.DrawText();
        EXPECT_EQ(v.verticalScroll, perPress ? 0 : 5);
        world.keysDown.clear();
        world.keysPressed.clear();
    }
}

TEST(VariableScroll, FittingTextIgnoresTheDownKey) {
    FakeTextWorld world;
    world.UseBackSurface();
    Variable v;
    MakeText(v, VerticalScrolling, Rect{0, 0, 100, 100}, "short");
    v.DrawText();  // the first draw sets the maximum to the position
    world.keysDown = {0x50};
    for (int i = 0; i < 5; ++i) v.DrawText();
    // The maximum equals the position, 0, so the held key has no step to take.
    EXPECT_EQ(v.verticalScroll, 0);
    EXPECT_TRUE(world.lines.empty());
}

TEST(VariableScroll, BothHorizontalKeysTogether) {
    FakeTextWorld world;
    world.UseBackSurface();
    for (bool perPress : {false, true}) {
        Variable v;
        MakeText(v, HorizontalScrolling, Rect{0, 0, 100, 60}, "abcdefghijklmnopqrstuvwxyz");
        v.SetHorizontalScrollPerPress(perPress);
        v.DrawText();  // the right arrow appears: one step is possible
        world.keysDown = {0x4D, 0x4B};
        world.keysPressed = {0x4D, 0x4B};
        v.DrawText();
        // Held keys leave the position where it was, while two fresh presses in one frame end one
        // step to the right.
        EXPECT_EQ(v.horizontalScroll, perPress ? 1 : 0) << perPress;
        world.keysDown.clear();
        world.keysPressed.clear();
    }
}

// The hit test leaves out the right and bottom edges: for {295, 187, 299, 195}, x = 299 and y =
// 195 already miss. A hidden cursor or a paused text ignores the button.
TEST(VariableScroll, ClicksOnTheArrows) {
    FakeTextWorld world;
    world.UseBackSurface(400, 300);
    Variable v;
    MakeText(v, HorizontalScrolling, Rect{100, 100, 300, 200}, "abcdefghijklmnopqrstuvwxyz0123456789");
    v.SetWorldCoordinates(1);
    v.DrawText();
    ASSERT_EQ(v.rightArrowRect, (Rect{295, 187, 299, 195}));
    world.buttonDown = true;
    const struct {
        const char* what;
        float x, y;
        bool cursor, paused;
        std::int32_t expected;
    } cases[] = {
        {"inside the right arrow", 296, 190, true, false, 1},
        {"on its right edge", 299, 190, true, false, 0},
        {"on its bottom edge", 296, 195, true, false, 0},
        {"cursor hidden", 296, 190, false, false, 0},
        {"paused", 296, 190, true, true, 0},
        {"the down arrow of a horizontal text", 290, 197, true, false, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from 0 with room for exactly one step, so an earlier hit cannot affect
        // the next result.
        v.horizontalScroll = 0;
        v.maxHorizontalScroll = 1;
        world.mouseX = c.x;
        world.mouseY = c.y;
        world.cursorVisible = c.cursor;
        v.SetPaused(c.paused);
        v.ScrollWithMouse();
        EXPECT_EQ(v.horizontalScroll, c.expected) << c.what;
    }
    // The left arrow steps back.
    v.SetPaused(0);
    world.cursorVisible = true;
    v.horizontalScroll = 1;
    // The position must be above 0 before this draw, otherwise there is no left arrow to click.
    v.DrawText();  // draws the left arrow
    world.mouseX = 284;
    world.mouseY = 190;
    v.ScrollWithMouse();
    EXPECT_EQ(v.horizontalScroll, 0);
}
