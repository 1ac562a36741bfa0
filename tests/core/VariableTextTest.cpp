/*
 * Checks where a text's characters land and what is drawn: wrapping, scrolling, margins, frames,
 * measured sizes and pixels. The layout tests use MakeText for a text with fixed character sizes
 * and read PlaceCharacters, which needs no surface to draw on. The drawing test uses a real font
 * and a back surface, while border lines are recorded in the world's list. Setting a string resets
 * the scroll positions, so a test that scrolls does so after the string is in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "support/FakeTextWorld.h"

namespace {

// The drawn characters of each line, in order.
std::vector<std::string> Lines(Variable& v) {
    std::vector<std::string> lines;
    for (const auto& p : v.PlaceCharacters()) {
        // A line without drawn characters has no entry of its own. Growing the list by line number
        // leaves an empty string for it, so "ab\n\ncd" gives three lines.
        if (static_cast<std::size_t>(p.line) >= lines.size()) lines.resize(static_cast<std::size_t>(p.line) + 1);
        lines[static_cast<std::size_t>(p.line)] += p.c;
    }
    return lines;
}

using L = std::vector<std::string>;

}  // namespace

TEST(VariableText, LayoutRulesOnSmallGoldens) {
    FakeTextWorld world;
    // 8-pixel characters in a frame 100 wide: the pen may reach 98, so a line holds 12 characters.
    struct Case {
        const char* what;
        std::uint32_t type;
        const char* text;
        L expected;
        // Cases without a tweak leave this empty, and calling an empty std::function throws, hence
        // the test before the call below.
        std::function<void(Variable&)> tweak = nullptr;
    } cases[] = {
        {"words wrap whole", RespectingWords, "aaaa bbbb cccc", {"aaaa bbbb ", "cccc"}},
        {"a word wider than the frame starts its own line and breaks", RespectingWords, "x abcdefghijklmnop",
         {"x ", "abcdefghijkl", "mnop"}},
        {"leading space of a wrapped line is skipped", RespectingWords, "aaaaaaaaaaaa bbb", {"aaaaaaaaaaaa", "bbb"}},
        {"unless kept", RespectingWords, "aaaaaaaaaaaa bbb", {"aaaaaaaaaaaa", " bbb"},
         [](Variable& v) { v.SetKeepLeadingSpaces(1); }},
        {"leading spaces of the text are skipped too", RespectingWords, "  ab", {"ab"}},
        {"newlines end lines", RespectingWords, "ab\n\ncd", {"ab", "", "cd"}},
        {"consecutive characters wrap anywhere", ConsecutiveCharacters, "aaaa bbbb cccc", {"aaaa bbbb cc", "cc"}},
        {"clipping types stop at the right edge", HorizontalScrolling, "abcdefghijklmnop\nxy",
         {"abcdefghijkl", "xy"}},
        {"clipping types keep leading spaces", HorizontalScrolling, "  ab", {"  ab"}},
        {"horizontal scroll drops characters of every line", HorizontalScrolling, "abcdef\nxy\nghij", {"def", "", "j"},
         [](Variable& v) { v.horizontalScroll = 3; }},
        {"vertical scroll skips laid-out lines", VerticalScrolling, "aaaa bbbb cccc dd\nee", {"cccc dd", "ee"},
         [](Variable& v) { v.verticalScroll = 1; }},
        {"both scrolls skip newlines and characters", HVScrolling, "one\ntwo\nthree", {"o", "ree"},
         [](Variable& v) {
             // The vertical scroll drops the line "one"; the horizontal scroll then drops two
             // characters from each line left, so "two" becomes "o" and "three" becomes "ree".
             v.verticalScroll = 1;
             v.horizontalScroll = 2;
         }},
    };
    for (const auto& c : cases) {
        Variable v;
        MakeText(v, c.type, Rect{0, 0, 100, 100}, nullptr);
        if (c.tweak) c.tweak(v);
        // Kept aside because the tweak has to run before SetString, which clears both positions.
        const std::int32_t h = v.horizontalScroll, vs = v.verticalScroll;
        v.SetString(c.text);  // a value change resets the scroll positions
        v.horizontalScroll = h;
        v.verticalScroll = vs;
        EXPECT_EQ(Lines(v), c.expected) << c.what;
    }
}

TEST(VariableText, MarginsSpacingAndPlacement) {
    FakeTextWorld world;
    Variable v;
    MakeText(v, RespectingWords, Rect{10, 20, 110, 120}, nullptr);
    v.SetLeftMargin(5);
    v.SetTopMargin(3);
    v.SetCharSpacing(2);
    v.SetLineSpacing(4);
    v.SetString("abc defgh");
    const auto placed = v.PlaceCharacters();
    // The first character of a line sits at the margin; the next ones follow
    // after width + spacing; lines are 10 + 4 apart below the top margin.
    // W = 98: "abc " ends with the pen at 5 + 8 + 3*10 = 43; "defgh" needs
    // 5*2 + 43 + 40 = 93, which fits.
    ASSERT_EQ(placed.size(), 9u);
    EXPECT_EQ(placed[0], (Variable::PlacedCharacter{15, 23, 'a', 0}));
    EXPECT_EQ(placed[1], (Variable::PlacedCharacter{25, 23, 'b', 0}));
    // Nine characters were placed, the space included, so index 8 is the last letter: 10 + 5 + 80
    // = 95.
    EXPECT_EQ(placed[8].x, 10 + 5 + 8 * 10);

    // After the first word and the space the pen is at 5 + 8 + 8*10 = 93, so the second word
    // cannot fit within 98 and moves to the next line.
    v.SetString("abcdefgh ijklmnop");
    const auto wrapped = v.PlaceCharacters();
    ASSERT_FALSE(wrapped.empty());
    EXPECT_EQ(wrapped.back().line, 1);
    EXPECT_EQ(wrapped.back().y, 20 + 3 + 14);
    // Lines per page: (bottom - top margin - top) / (line height + spacing).
    EXPECT_EQ(v.linesPerPage, (120 - 3 - 20) / 14);
}

TEST(VariableText, PageEndsTheDrawing) {
    FakeTextWorld world;
    Variable v;
    // The frame is 25 high and a line takes 10, so two lines fit and "three" is not placed.
    MakeText(v, RespectingWords, Rect{0, 0, 100, 25}, "one\ntwo\nthree");
    EXPECT_EQ(Lines(v), (L{"one", "two"}));
    v.SetLineSpacing(-10);  // a zero line height gives no lines at all
    EXPECT_TRUE(v.PlaceCharacters().empty());
    // The line height is a divisor when lines per page are worked out, so 10 - 10 = 0 has to be
    // caught before the division.
    EXPECT_EQ(v.linesPerPage, 0);
}

TEST(VariableText, CoordinatesOfTheFourKindsOfText) {
    FakeTextWorld world;
    FakeMap& map = world.AddMap("m", 400, 300);
    map.worldX = 100;
    map.worldY = 50;
    map.viewportX = -30;
    map.viewportY = 7;
    world.viewportX = 2.5f;
    world.viewportY = -2.5f;
    struct Case {
        const char* what;
        bool onMap, world;
        std::int32_t x, y;
    } cases[] = {
        {"screen text", false, false, 20, 30},
        {"world text without a map: viewport subtracted, halves toward zero", false, true, 17 /*17.5*/, 32 /*32.5*/},
        {"map text: the map's viewport position added", true, false, 20 - 30, 30 + 7},
        {"world text on a map: map position added, viewport subtracted", true, true, 117 /*117.5*/, 82 /*82.5*/},
    };
    for (const auto& c : cases) {
        Variable v;
        if (c.onMap) v.SetMap("m");
        MakeText(v, RespectingWords, Rect{0, 0, 0, 0}, nullptr);
        // Written directly, because SetFrame on a map text clips to the map and may replace the
        // arguments. The size fields must then be set by hand, one less than the distance between
        // the edges.
        v.frame = Rect{20, 30, 220, 130};
        v.frameWidth = 199;
        v.frameHeight = 99;
        v.SetWorldCoordinates(c.world);
        v.SetString("A");
        // Reset for each case, since an earlier one may have pinned it to 1. PlaceCharacters
        // changes the map as well as returning positions.
        map.parallaxX = map.parallaxY = 0.5f;
        const auto placed = v.PlaceCharacters();
        ASSERT_EQ(placed.size(), 1u) << c.what;
        EXPECT_EQ(placed[0].x, c.x) << c.what;
        EXPECT_EQ(placed[0].y, c.y) << c.what;
        // A map text in map coordinates pins its map's parallax to 1 when it draws.
        const bool pinned = c.onMap && !c.world;
        EXPECT_EQ(map.parallaxX, pinned ? 1.0f : 0.5f) << c.what;
        EXPECT_EQ(map.parallaxY, pinned ? 1.0f : 0.5f) << c.what;
    }
}

TEST(VariableText, FramesOnMapsAndOnTheScreen) {
    FakeTextWorld world;
    world.AddMap("m", 300, 200);
    Variable unset;
    unset.SetMap("m");
    // Map rectangles include their last pixel, so 300 by 200 ends at 299 and 199. A text whose
    // frame was never set gets this rectangle shrunk by 10 on each side.
    EXPECT_EQ(unset.screenFrame, (Rect{0, 0, 299, 199}));
    EXPECT_EQ(unset.frame, (Rect{10, 10, 289, 189}));
    Variable onMap;
    onMap.frame = Rect{};
    onMap.SetMap(nullptr);
    EXPECT_EQ(onMap.map, nullptr);
    onMap.SetMap("m");
    onMap.SetFrame(-50, 20, 100, 500);  // clipped to the map rectangle
    EXPECT_EQ(onMap.frame, (Rect{0, 20, 100, 199}));
    Variable fresh;
    // Filled in by hand to get a text that is on a map while its own frame is still unset. The
    // first SetFrame then only installs the default frame; the second one uses its arguments.
    fresh.screenFrame = Rect{0, 0, 299, 199};
    fresh.map = world.FindMapByName("m");
    fresh.SetFrame(1, 2, 3, 4);  // unset: the arguments are not used
    EXPECT_EQ(fresh.frame, (Rect{10, 10, 289, 189}));
    fresh.SetFrame(-50, 20, 100, 500);
    EXPECT_EQ(fresh.frame, (Rect{0, 20, 100, 199}));
    EXPECT_EQ(fresh.frameWidth, 99);
    Variable lost;
    lost.SetMap("nowhere");
    EXPECT_EQ(lost.map, nullptr);

    Variable centred;
    centred.SetFrame(0, 0, 100, 50);
    centred.CentreOnScreen();
    // On a screen of 1024 by 768: (1024 - 100) / 2 = 462 and (768 - 50) / 2 = 359. An odd height
    // rounds down, 717 / 2 = 358, and a text wider than the screen gets a negative left edge.
    EXPECT_EQ(centred.frame, (Rect{462, 359, 562, 409}));
    centred.SetFrame(0, 0, 2000, 51);
    centred.CentreOnScreen();
    EXPECT_EQ(centred.frame, (Rect{-488, 358, 1512, 409}));
    unset.CentreOnScreen();  // a map text is not centred
    EXPECT_EQ(unset.frame, (Rect{10, 10, 289, 189}));

    // Following a sprite keeps the size, one less than SetFrame's.
    const Sprite* sprite = reinterpret_cast<const Sprite*>(&world);
    world.hotPoints[{sprite, 2}] = {40.7f, -3.9f};
    Variable follower;
    follower.SetFrame(0, 0, 50, 20);
    follower.FollowSprite(const_cast<Sprite*>(sprite), 2);
    // Each edge is cut toward zero after the size is added. The top is -3.9, giving -3, but the
    // bottom is -3.9 + 19 = 15.1, giving 15 and not 16.
    EXPECT_EQ(follower.frame, (Rect{40, -3, 89, 15}));
    follower.FollowSprite(const_cast<Sprite*>(sprite), 2);
    // Following again must not shrink the frame further: 89 - 40 = 49, the stored width. A null
    // sprite leaves the frame where it is.
    EXPECT_EQ(follower.frame.right - follower.frame.left, follower.frameWidth);
    follower.FollowSprite(nullptr, 2);
    EXPECT_EQ(follower.frame, (Rect{40, -3, 89, 15}));
}

TEST(VariableText, DisplayTypesAndArrowSquare) {
    FakeTextWorld world;
    Variable v;
    v.SetFrame(0, 0, 100, 100);
    v.SetString("plain");
    EXPECT_TRUE(v.PlaceCharacters().empty());  // type 5 never draws
    v.SetDisplayType(HorizontalScrolling);
    EXPECT_EQ(v.arrowSize, 16);
    UseFixedMetrics(v);
    EXPECT_EQ(Lines(v), (L{"plain"}));
    // The arrow square takes 16 pixels from the height before the lines are counted, so 84 / 10 =
    // 8 instead of 10.
    EXPECT_EQ(v.linesPerPage, (100 - 16) / 10);
    v.SetDisplayType(ConsecutiveCharacters);
    EXPECT_EQ(v.arrowSize, 0);
}

TEST(VariableText, LineCountsAndMeasures) {
    FakeTextWorld world;
    Variable v;
    MakeText(v, VerticalScrolling, Rect{0, 0, 100, 100}, "aaaa bbbb cccc dd\nee");
    v.CountLines();
    EXPECT_EQ(v.lineCount, 3);
    v.verticalScroll = 1;
    v.MeasureHeightVertical();
    // The arrow square of 16 plus 10 for each of the two lines left after scrolling one away, 36
    // in all.
    EXPECT_EQ(v.textHeight, 16 + 0 + 2 * 10);

    v.SetDisplayType(HVScrolling);
    v.SetString("abc\nabcdefgh\n");
    v.CountLines();
    // The newline at the end opens a third, empty line.
    EXPECT_EQ(v.lineCount, 3);
    v.horizontalScroll = 2;
    v.SetCharSpacing(1);
    v.SetLeftMargin(3);
    v.MeasureWidestLine();
    // The widest line has 8 characters, of which the scroll hides 2. The left margin, six spacings
    // and six widths make 3 + 6 + 48 = 57.
    EXPECT_EQ(v.widestLine, 3 + 1 * 6 + 6 * 8);
    v.verticalScroll = 5;
    v.MeasureHeightHV();
    // Scrolling past the last line does not make the height negative; one line of 10 and the arrow
    // square remain.
    EXPECT_EQ(v.textHeight, 10 + 16);

    Variable empty;
    MakeText(empty, VerticalScrolling, Rect{0, 0, 100, 100}, "");
    empty.CountLines();
    empty.MeasureHeightVertical();
    EXPECT_EQ(empty.lineCount, 0);
    // Without text the arrow square is not counted either.
    EXPECT_EQ(empty.textHeight, 0);
}

TEST(VariableText, CountingLinesEndsForCharactersWiderThanTheFrame) {
    FakeTextWorld world;
    // An unset frame (no usable width) and a frame narrower than one character.
    for (Rect frame : {Rect{0, 0, 0, 0}, Rect{0, 0, 5, 100}}) {
        Variable v;
        MakeText(v, VerticalScrolling, frame, "ab cd");
        v.CountLines();
        // Each line must take at least one character even when none fits, or the count would never
        // advance. The effect below needs a page size from the same text, and the last call only
        // has to return.
        EXPECT_EQ(v.lineCount, 4);  // one character per line, the space skipped
        v.SetEffectTiming(1, 1);
        v.SetEffect(CharacterByCharacterEffect);
        EXPECT_GE(v.pageChars, 0);
        v.PlaceCharacters();
    }
}

TEST(VariableText, DrawsGlyphsBorderAndOnlyWhatIsVisible) {
    FakeTextWorld world;
    world.UseBackSurface(200, 100);
    Variable v;
    v.SetDisplayType(RespectingWords);
    v.SetFrame(10, 10, 150, 60);
    v.SetColor(0x0000FF00);
    v.SetBorder(1);
    v.SetBorderColor(0x00FF0000);
    v.SetString("Hi");
    ASSERT_NE(v.font, nullptr);
    EXPECT_GT(v.charExtents['x'].cy, 0);
    v.DrawScreenText();
    int green = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const auto p = world.surface->PixelAt(x, y);
            if (p == 0) continue;
            const bool inFrame = x >= 10 && x < 150 && y >= 10 && y < 60;
            (inFrame ? green : outside) += 1;
            EXPECT_EQ(p & 0xFF00FFu, 0u) << "only green ink";
        }
    EXPECT_GT(green, 10);
    EXPECT_EQ(outside, 0);
    // The border: four lines, clockwise from the top-left, plus the viewport for a screen text.
    world.viewportX = 5;
    world.lines.clear();
    v.DrawBorder(0x00FF0000);
    ASSERT_EQ(world.lines.size(), 4u);
    EXPECT_EQ(world.lines[0], (WorldLine{15, 10, 155, 10, 0x00FF0000}));
    EXPECT_EQ(world.lines[1], (WorldLine{155, 10, 155, 60, 0x00FF0000}));
    EXPECT_EQ(world.lines[2], (WorldLine{155, 60, 15, 60, 0x00FF0000}));
    EXPECT_EQ(world.lines[3], (WorldLine{15, 60, 15, 10, 0x00FF0000}));

    // Hidden, disabled and map texts are not drawn as screen texts.
    world.surface->Fill(0);
    world.lines.clear();
    v.SetHidden(1);
    v.DrawScreenText();
    v.SetHidden(0);
    v.SetDisplayEnabled(0);
    v.DrawScreenText();
    // This text has no map, and its display is still switched off.
    v.DrawMapText();
    EXPECT_TRUE(world.lines.empty());

    // A world text outside the view is not drawn, but its border is.
    Variable far;
    far.SetDisplayType(RespectingWords);
    far.SetFrame(10, 10, 150, 60);
    far.SetWorldCoordinates(1);
    far.SetScreenFixed(0);
    far.SetBorder(1);
    far.SetString("Hi");
    world.viewportX = 1000;
    world.surface->Fill(0);
    world.lines.clear();
    far.DrawScreenText();
    // World coordinates subtract the viewport: 10 - 1000 = -990 and 150 - 1000 = -850. The
    // rectangle is worked out again at each draw, so it returns to the frame once the viewport is
    // back at 0.
    EXPECT_EQ(far.screenFrame, (Rect{-990, 10, -850, 60}));
    EXPECT_EQ(world.lines.size(), 4u);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(world.surface->PixelAt(x, y), 0u);
    world.viewportX = 0;
    far.DrawScreenText();
    EXPECT_EQ(far.screenFrame, (Rect{10, 10, 150, 60}));

    // Without a back buffer only the border (and arrows) are drawn.
    world.surface.reset();
    world.lines.clear();
    far.DrawScreenText();
    EXPECT_EQ(world.lines.size(), 4u);
}
