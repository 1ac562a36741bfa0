// The GDI-style drawing shared by both backends.
#include <gtest/gtest.h>

#include "engine/platform/BitmapFont.h"
#include "engine/platform/Surface.h"
#include "support/Golden.h"

using platform::Surface;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Compares the whole 32-bit value, so a pixel of a nearly equal colour does not count.
std::int32_t CountPixels(const Surface& s, std::uint32_t p) {
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x) n += s.PixelAt(x, y) == p;
    return n;
}
}  // namespace

// A line covers as many pixels as the longer of its two distances: 9,2 to 1,6 goes 8 across and 4
// down and draws 8. The start is drawn and the end is not, so joined lines do not draw their
// shared point twice.
TEST(SurfaceLine, LeavesOutTheEndPixelInEveryDirection) {
    struct Case {
        int x1, y1, x2, y2;
        int expectedPixels;
        int endX, endY;
    } cases[] = {
        {2, 5, 12, 5, 10, 12, 5},   // right
        {12, 5, 2, 5, 10, 2, 5},    // left
        {5, 1, 5, 9, 8, 5, 9},      // down
        {1, 1, 9, 9, 8, 9, 9},      // diagonal
        {9, 2, 1, 6, 8, 1, 6},      // shallow, backwards
        {4, 4, 4, 4, 0, 4, 4},      // a point draws nothing
    };
    for (const Case& c : cases) {
        Surface s(16, 12);
        s.DrawLine(c.x1, c.y1, c.x2, c.y2, kWhite);
        EXPECT_EQ(CountPixels(s, kWhite), c.expectedPixels) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        // A new surface is all 0, so 0 here means the end was left alone.
        EXPECT_EQ(s.PixelAt(c.endX, c.endY), 0u);
        if (c.expectedPixels) {
            EXPECT_EQ(s.PixelAt(c.x1, c.y1), kWhite);
        }
    }
}

TEST(SurfaceLine, ClipsLinesFarOutsideWithoutWalkingThem) {
    Surface s(20, 10);
    // The ends are 4,000,000,000 apart, more than a signed 32-bit difference can hold. Row 4 is
    // crossed from side to side, which leaves the 20 visible pixels.
    s.DrawLine(-2000000000, 4, 2000000000, 4, kWhite);
    EXPECT_EQ(CountPixels(s, kWhite), 20);
    s.Fill(0);
    // Both ends lie far to the upper left, so nothing of this line is in view.
    s.DrawLine(-2000000000, -2000000000, -1999999000, -2000000000, kWhite);
    EXPECT_EQ(CountPixels(s, kWhite), 0);
}

TEST(SurfaceEllipse, OutlineStaysInsideItsBoxAndIsSymmetric) {
    Surface s(40, 30);
    const Rect box{5, 4, 30, 21};
    s.DrawEllipse(box, kWhite);
    for (std::int32_t y = 0; y < s.Height(); ++y)
        for (std::int32_t x = 0; x < s.Width(); ++x) {
            if (s.PixelAt(x, y) != kWhite) continue;
            EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << "," << y;
            // Right and bottom are exclusive, so the mirror of x is 34 - x (5 pairs with 29) and
            // that of y is 24 - y (4 pairs with 20).
            EXPECT_EQ(s.PixelAt(box.left + box.right - 1 - x, y), kWhite);
            EXPECT_EQ(s.PixelAt(x, box.top + box.bottom - 1 - y), kWhite);
        }
    // It touches all four sides of the box and leaves the centre empty.
    EXPECT_EQ(s.PixelAt(17, 4), kWhite);
    EXPECT_EQ(s.PixelAt(17, 20), kWhite);
    EXPECT_EQ(s.PixelAt(5, 12), kWhite);
    EXPECT_EQ(s.PixelAt(29, 12), kWhite);
    EXPECT_EQ(s.PixelAt(17, 12), 0u);
}

TEST(SurfaceEllipse, EmptyOrInvertedBoxDrawsNothing) {
    // In turn: no width, left beyond right, top below bottom.
    for (const Rect& box : {Rect{10, 10, 10, 20}, Rect{20, 5, 10, 15}, Rect{3, 9, 9, 3}}) {
        Surface s(24, 24);
        s.DrawEllipse(box, kWhite);
        EXPECT_EQ(CountPixels(s, kWhite), 0);
    }
}

TEST(SurfaceRegions, ScreenMinusAHole) {
    Surface s(10, 8);
    s.FillOutsideRect(Rect{2, 3, 7, 6}, kWhite);
    // The hole is 5 wide and 3 high, 15 of the 80 pixels. Its right edge is exclusive, so column 7
    // is painted.
    EXPECT_EQ(CountPixels(s, kWhite), 80 - 15);
    EXPECT_EQ(s.PixelAt(2, 3), 0u);
    EXPECT_EQ(s.PixelAt(7, 3), kWhite);
    // An inverted or empty hole covers everything; a hole past the edges is clipped.
    s.Fill(0);
    s.FillOutsideRect(Rect{7, 3, 2, 6}, kWhite);
    EXPECT_EQ(CountPixels(s, kWhite), 80);
    s.Fill(0);
    s.FillOutsideRect(Rect{-5, -5, 50, 50}, kWhite);
    EXPECT_EQ(CountPixels(s, kWhite), 0);

    s.Fill(0);
    s.FillOutsideEllipse(Rect{0, 0, 10, 8}, kWhite);
    // The ellipse fills its box only up to the curve: the corner lies outside it and is painted,
    // the middle is kept.
    EXPECT_EQ(s.PixelAt(0, 0), kWhite);
    EXPECT_EQ(s.PixelAt(5, 4), 0u);
    s.Fill(0);
    // Left 9 is beyond right 1, so there is no hole and all 80 pixels are painted.
    s.FillOutsideEllipse(Rect{9, 0, 1, 8}, kWhite);
    EXPECT_EQ(CountPixels(s, kWhite), 80);
}

TEST(SurfaceDrawing, Golden) {
    Surface s(48, 32);
    s.Fill(0x202020);
    s.DrawLine(1, 1, 40, 1, 0xFF0000);
    s.DrawLine(1, 3, 20, 30, 0x00FF00);
    s.DrawEllipse(Rect{20, 4, 46, 28}, 0xFFFF00);
    // Four sides take five points: the last repeats the first to close the box.
    const std::int32_t xs[] = {4, 14, 14, 4, 4}, ys[] = {20, 20, 28, 28, 20};
    s.DrawPolyline(xs, ys, 5, 0x00FFFF);
    s.FillRect(Rect{30, 12, 36, 18}, 0x0000FF);
    EXPECT_TRUE(MatchesGolden(s, "surface_drawing"));
}

TEST(BuiltinFont, LoadingTextGolden) {
    Surface s(80, 12);
    s.Fill(0x404040);
    platform::DrawBuiltinText(s, 1, 1, "Loading ...", 0xFF0000, 0, true);
    std::int32_t w, h;
    platform::MeasureBuiltinText("Loading ...", &w, &h);
    // Eleven characters at 6 pixels each, spaces and dots included.
    EXPECT_EQ(w, 66);
    EXPECT_EQ(h, 10);
    EXPECT_TRUE(MatchesGolden(s, "loading_text"));
}
