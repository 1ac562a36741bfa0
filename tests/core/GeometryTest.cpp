/*
 * Checks the rectangle, segment and circle functions with tables of cases, concentrating on
 * borders, where the rules differ. Two rectangles that only share an edge do not overlap, while a
 * segment or circle that just touches a rectangle does intersect it.
 */
#include "engine/core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Geometry, RectsOverlapIsStrict) {
    struct Case {
        Rect a, b;
        bool want;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
        {{0, 0, 10, 10}, {-5, -5, 0, 0}, false},
    };
    for (const Case& c : cases) {
        // Each pair is tested both ways round, since overlap must not depend on argument order.
        EXPECT_EQ(RectsOverlap(c.a, c.b), c.want);
        EXPECT_EQ(RectsOverlap(c.b, c.a), c.want);
    }
}

TEST(Geometry, IntersectRectsAlwaysWrites) {
    Rect out;
    EXPECT_FALSE(IntersectRects(&out, {0, 0, 10, 10}, {10, 0, 20, 10}));
    // The left edge is max(0, 10) = 10 and the right edge min(10, 20) = 10, so the result is empty
    // but still written.
    EXPECT_EQ(out, (Rect{10, 0, 10, 10}));
    EXPECT_TRUE(IntersectRects(&out, {0, 0, 10, 10}, {5, -5, 15, 5}));
    EXPECT_EQ(out, (Rect{5, 0, 10, 5}));
    // The gap between these rectangles is too wide for a 32-bit difference, so the answer has to
    // come from comparing edges.
    EXPECT_FALSE(IntersectRects(&out, {INT32_MIN, 0, INT32_MIN + 1, 1}, {INT32_MAX - 1, 0, INT32_MAX, 1}));
}

TEST(Geometry, OutCodes) {
    struct Case {
        float x, y;
        // Bits add up: y above the range is 1, y below 2, x above 4, x below 8. So (11, 11) gives
        // 4 + 1 = 5, and a point on the border gives 0.
        std::uint32_t want;
    } cases[] = {{5, 5, 0}, {0, 0, 0}, {10, 10, 0}, {5, 11, 1}, {5, -1, 2}, {11, 5, 4}, {-1, 5, 8}, {11, 11, 5}, {-1, -1, 10}};
    for (const Case& c : cases) EXPECT_EQ(ComputeOutCode(c.x, c.y, 0, 10, 0, 10), c.want) << c.x << "," << c.y;
}

TEST(Geometry, SegmentIntersectsRect) {
    // In the corner case the line climbs 1.2 per unit of x and is at y = 10.2 when x reaches 0,
    // just past the corner, although neither end alone rules it out.
    struct Case {
        const char* what;
        float x0, y0, x1, y1, xa, xb, ya, yb;
        bool want;
    } cases[] = {
        {"diagonal across, both ends outside", -5, -5, 15, 15, 0, 10, 0, 10, true},
        {"bounds in either order", -5, -5, 15, 15, 10, 0, 10, 0, true},
        {"wholly left", -10, 0, -1, 10, 0, 10, 0, 10, false},
        {"passes a corner outside", -1, 9, 9, 21, 0, 10, 0, 10, false},
        {"touches the border", -5, 10, 15, 10, 0, 10, 0, 10, true},
        {"inside", 2, 2, 3, 3, 0, 10, 0, 10, true},
        {"vertical through", 5, -100, 5, 100, 0, 10, 0, 10, true},
        {"zero-size rectangle on the line", 0, 0, 10, 10, 5, 5, 5, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentIntersectsRect(c.x0, c.y0, c.x1, c.y1, c.xa, c.xb, c.ya, c.yb), c.want) << c.what;
    const float big = std::numeric_limits<float>::max();
    SegmentIntersectsRect(-big, -big, big, big * 0.5f, 0, 1, 0, 1);  // ends, whatever it answers
}

TEST(Geometry, CircleIntersectsRect) {
    // From (13, 14) the nearest point is the corner (10, 10), 3 and 4 away, so the distance is 5:
    // radius 5 touches and 4.9 misses.
    struct Case {
        float cx, cy, r;
        bool want;
    } cases[] = {
        {5, 5, 0, true}, {-3, 5, 3, true}, {-3, 5, 2.9f, false}, {13, 14, 5, true}, {13, 14, 4.9f, false}, {0, 0, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CircleIntersectsRect(c.cx, c.cy, c.r, 0, 10, 0, 10), c.want) << c.cx << "," << c.cy;
}
