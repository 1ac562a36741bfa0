// The viewport: scrolling within the world, pending positions, the scrolling
// box's edge limits and its 144-byte record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/world/ViewPort.h"
#include "frame/FakeGame.h"
#include "world/EffectRecords.h"

// The largest position is world minus view, but at least 0: 740 - 640 gives 100. A scroll is cut
// to what fits, so from x = 10 a move of 120 applies 90.
TEST(ViewPort, ScrollStaysInsideTheWorld) {
    struct Case {
        float world, view, x, d;
        float applied;
    } cases[] = {
        {740, 640, 10, -30, -10},   // to the left edge
        {740, 640, 10, 120, 90},    // to maxX = 100
        {740, 640, 10, 20, 20},
        {640, 640, 0, 50, 0},       // a view as big as the world never scrolls
        {640, 640, 0, -50, 0},
        {640, 1024, 0, 30, 0},      // a world smaller than the view: never negative
        {640, 1024, 0, -30, 0},
    };
    for (const Case& c : cases) {
        ViewPort v(c.world, c.world, c.x, c.x, c.view, c.view);
        EXPECT_GE(v.GetMaxX(), 0.0f);
        // 99 is no expected result, so a Scroll that failed to write its outputs would be noticed.
        float ax = 99, ay = 99;
        v.Scroll(c.d, c.d, &ax, &ay);
        EXPECT_EQ(ax, c.applied) << c.world << " " << c.view << " " << c.x << " " << c.d;
        EXPECT_EQ(ay, c.applied);
        // The new position exists as a pending one until here, so the range is checked after the
        // commit.
        v.CommitPending();
        EXPECT_GE(v.GetX(), 0.0f);
        EXPECT_LE(v.GetX(), v.GetMaxX());
    }
    ViewPort page(640, 480, 0, 0, 640, 480);
    page.SetViewWidth(1024);
    page.SetViewHeight(768);
    EXPECT_EQ(page.GetMaxX(), 0.0f);
    EXPECT_EQ(page.GetMaxY(), 0.0f);
    // Resizing recomputes the limit from the current view: 2000 - 1024 = 976.
    page.SetWorldWidth(2000);
    EXPECT_EQ(page.GetMaxX(), 976.0f);
}

TEST(ViewPort, ScrollTakesEffectAtTheEndOfTheFrameAndSetXAtOnce) {
    ViewPort v(2000, 2000, 100, 100, 640, 480);
    v.Scroll(30, -20);
    EXPECT_EQ(v.GetX(), 100.0f);
    EXPECT_EQ(v.GetY(), 100.0f);
    // A second scroll in the frame: computed from the current position, the last wins.
    v.Scroll(5, 5);
    float dx, dy;
    v.GetScrollDelta(&dx, &dy);
    EXPECT_EQ(dx, 30.0f);  // the first scroll's delta until the frame ends
    // 100 + 5 gives 105; adding both scrolls together would have given 135.
    v.CommitPending();
    EXPECT_EQ(v.GetX(), 105.0f);
    EXPECT_EQ(v.GetY(), 105.0f);
    // The right edge moves along with the position: 105 + 640 = 745.
    EXPECT_EQ(v.right, 745.0f);
    v.GetScrollDelta(&dx, &dy);
    EXPECT_EQ(dx, 5.0f);
    // SetX and SetY change the position, the pending position and the far edges together, without
    // a commit.
    v.SetX(0);
    v.SetY(0);
    EXPECT_EQ(v.GetX(), 0.0f);
    EXPECT_EQ(v.right, 640.0f);
    EXPECT_EQ(v.GetPendingX(), 0.0f);
    EXPECT_EQ(v.bottom, 480.0f);
    // The corner is cut toward zero, and the size is then added to it: -3.5 becomes -3, and -3 +
    // 480 = 477. Cutting -3.5 + 480 = 476.5 directly would give 476.
    const Rect r = ViewPort(2000, 2000, 10.7f, -3.5f, 640, 480).GetIntRect();
    EXPECT_EQ(r, (Rect{10, -3, 650, 477}));
}

// Each edge has an offset that may run from minus its limit to plus its limit, and a move returns
// the part that was applied. A positive offset pushes the edge outward, so left +20 turns x = 100
// into 80, and top -4 turns y = 50 into 54.
TEST(ViewPort, EdgeLimits) {
    ViewPort v;
    v.SetScrollBox(100, 50, 400, 300);
    v.SetRightEdgeLimit(50);
    v.SetLeftEdgeLimit(20);
    v.SetTopEdgeLimit(10);
    v.SetBottomEdgeLimit(-5);  // a negative limit counts as 0
    struct Step {
        float (ViewPort::*move)(float);
        float d;
        float applied;
    } steps[] = {
        {&ViewPort::MoveRightEdge, 30, 30}, {&ViewPort::MoveRightEdge, 30, 20}, {&ViewPort::MoveRightEdge, 30, 0},
        {&ViewPort::MoveRightEdge, -100, -100}, {&ViewPort::MoveRightEdge, -10, 0},
        {&ViewPort::MoveLeftEdge, 25, 20}, {&ViewPort::MoveTopEdge, -4, -4}, {&ViewPort::MoveBottomEdge, 9, 0},
    };
    // The steps build on each other: the right edge goes 30, 50, 50, -50, -50 against its limit of
    // 50.
    for (const Step& s : steps) EXPECT_EQ((v.*s.move)(s.d), s.applied);
    EXPECT_EQ(v.GetScrollBoxRight(), 500.0f - 50.0f);
    EXPECT_EQ(v.edgeOffsets[0], -50.0f);
    EXPECT_EQ(v.GetScrollBoxX(), 80.0f);
    EXPECT_EQ(v.GetScrollBoxY(), 54.0f);
    EXPECT_EQ(v.GetScrollBoxBottom(), 350.0f);
    // The scroll area is the box as it was set, so its right side stays at 100 + 400 whatever the
    // edge offsets are.
    EXPECT_EQ(v.GetScrollArea().right, 500.0f);
    v.SetScrollBox(100, 50, 400, 300);  // resets the offsets: the full limits again
    EXPECT_EQ(v.MoveRightEdge(60), 50.0f);
    const ViewRect w = v.GetWorldScrollBox();
    EXPECT_EQ(w.left, 100.0f);
    EXPECT_EQ(w.top, 50.0f);
}

TEST(ViewPort, RecordRoundTripsBitForBit) {
    ViewPort v(3000, 2000, 12.25f, 7.5f, 1024, 768);
    v.SetScrollBox(100, 80, 600, 500);
    v.SetRightEdgeLimit(40);
    v.MoveRightEdge(13.5f);
    // Left uncommitted, so the record has to carry the pending position, here y = 7.5 + 9 = 16.5,
    // apart from the current one.
    v.Scroll(-3.25f, 9);
    const auto bytes = SavedBytes(v);
    ASSERT_EQ(bytes.size(), ViewPort::kRecordSize);
    float first;
    std::memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, 3000.0f);  // worldWidth leads
    std::memcpy(&first, bytes.data() + 20, 4);
    EXPECT_EQ(first, 12.25f);  // then y, x: x is the sixth value
    ViewPort loaded;
    ASSERT_TRUE(LoadBytes(loaded, bytes));
    EXPECT_EQ(SavedBytes(loaded), bytes);
    EXPECT_EQ(loaded.GetPendingY(), v.GetPendingY());
    EXPECT_EQ(std::string(loaded.GetClassName()), "ViewPort");

    auto bad = bytes;
    // The bit pattern of a float NaN. A record holding it is refused, and the target must keep its
    // old state, just as with the truncated record below.
    const std::uint32_t nan = 0x7FC00000u;
    std::memcpy(bad.data() + 24, &nan, 4);
    ViewPort untouched;
    const auto before = SavedBytes(untouched);
    EXPECT_FALSE(LoadBytes(untouched, bad));
    EXPECT_EQ(SavedBytes(untouched), before);
    EXPECT_FALSE(LoadBytes(untouched, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100)));
    EXPECT_EQ(SavedBytes(untouched), before);
}

class ViewPortDrawTest : public ApplicationFixture {};

TEST_F(ViewPortDrawTest, ScrollBoxOutlineInTheDefaultPen) {
    OpenDisplay(40, 30, true);
    BackSurface->Fill(0xFFFFFF);
    ViewPort v;
    v.SetScrollBox(5, 4, 20, 10);
    v.DrawScrollBox();
    // The box spans x 5 to 25 and y 4 to 14, and both far edges are drawn. The middle and the
    // column just past the right edge stay white.
    EXPECT_EQ(BackSurface->PixelAt(5, 4), 0u);
    EXPECT_EQ(BackSurface->PixelAt(25, 9), 0u);
    EXPECT_EQ(BackSurface->PixelAt(15, 14), 0u);
    EXPECT_EQ(BackSurface->PixelAt(15, 9), 0xFFFFFFu);
    EXPECT_EQ(BackSurface->PixelAt(26, 9), 0xFFFFFFu);
}
