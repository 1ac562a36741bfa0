/*
 * Exercises the collision grid that sorts a map's segments and circles into cells, from cell size
 * and grid dimensions to the cells a shape or a lookup rectangle selects. Some tests drive a bare
 * MapGrid after Allocate, others go through a Map on FakeMapServices, whose grid comes from
 * SetCellSize or the first shape added. Shapes are stored in map coordinates, so a lookup shifts
 * the world rectangle into the map, and a hit test adds the map's position back to the stored
 * copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/Stream.h"
#include "engine/world/Map.h"
#include "engine/world/MapGrid.h"
#include "support/StreamBytes.h"
#include "world/FakeMapServices.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

// Compares the exact number of shapes, so with the default count a cell holding two shapes is left
// out.
Cells CellsHolding(const MapGrid& grid, std::size_t count = 1) {
    Cells cells;
    for (std::uint32_t c = 0; c < grid.GetColumns(); ++c)
        for (std::uint32_t r = 0; r < grid.GetRows(); ++r)
            if (grid.Cell(c, r).size() == count) cells.insert({static_cast<int>(c), static_cast<int>(r)});
    return cells;
}

// Small sizes rise to 64, odd ones to the next even number, and 4096 is the ceiling. Adding one to
// 0xFFFFFFFF would wrap to 0 in 32 bits, yet the result must be the ceiling, not the minimum.
TEST(MapGrid, CellSizeIsAtLeast64EvenAndBounded) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 64}, {10, 64}, {64, 64}, {65, 66}, {128, 128}, {129, 130}, {4095, 4096}, {4096, 4096},
        {5000, 4096}, {0xFFFFFFFFu, 4096}, {0xFFFFFFFEu, 4096},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MapGrid::NormaliseCellSize(in), out) << in;
}

// A dimension is the size divided by the cell size, rounded down, plus one: 1024 / 128 + 1 = 9. A
// cell size of 10 is first raised to 64, hence 640 / 64 + 1 = 11 columns.
TEST(MapGrid, DimensionsCoverTheBitmapPlusAnEdgeCell) {
    struct Case {
        std::uint32_t width, height, cell, columns, rows;
    };
    const Case cases[] = {
        {1024, 768, 128, 9, 7}, {100, 100, 128, 1, 1}, {128, 128, 128, 2, 2}, {0, 0, 128, 1, 1},
        {1000, 64, 64, 16, 2},  {640, 480, 10, 11, 8},
        // Claimed sizes beyond what the grid covers stay bounded.
        {0xFFFFFFFFu, 0xFFFFFFFFu, 64, 257, 257},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "/" << c.cell);
        MapGrid g;
        g.Allocate(c.cell, c.width, c.height);
        EXPECT_EQ(g.GetColumns(), c.columns);
        EXPECT_EQ(g.GetRows(), c.rows);
    }
}

// A boundary coordinate belongs to both neighbours: with cells of 128, x = 256 lands in columns 1
// and 2. For circles a, b and c are centre and radius, and d is ignored.
TEST(MapGrid, ShapesGoToEveryCellTheyTouchEdgesIncluded) {
    struct Case {
        const char* what;
        bool circle;
        float a, b, c, d;
        Cells cells;
    };
    const Case cases[] = {
        {"inside one cell", false, 10, 10, 50, 10, {{0, 0}}},
        {"on the line x = 128", false, 128, 10, 128, 50, {{0, 0}, {1, 0}}},
        {"across two rows", false, 10, 100, 10, 200, {{0, 0}, {0, 1}}},
        {"diagonal through a corner", false, 0, 0, 200, 200, {{0, 0}, {1, 1}, {0, 1}, {1, 0}}},
        {"on the bitmap's right edge", false, 256, 10, 256, 20, {{1, 0}, {2, 0}}},
        {"circle in a corner", true, 128, 128, 5, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"circle inside", true, 60, 60, 10, 0, {{0, 0}}},
        {"outside the bitmap", false, 900, 900, 950, 950, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapGrid g;
        g.Allocate(128, 256, 256);
        if (c.circle)
            g.Add(CollisionCircle(c.a, c.b, c.c, 3, 1));
        else
            g.Add(CollisionSegment(c.a, c.b, c.c, c.d, 3, 1, 77));
        EXPECT_EQ(CellsHolding(g), c.cells);
    }
}

// The map starts at world x 1000, so the world rectangle from 1010 to 1050 becomes 10 to 50 and
// selects cell (0, 0). The stored copy keeps the id 5 but has 0 where the segment had 99.
TEST(MapGrid, CopiesStayInMapCoordinatesAndDropTheDataAttribute) {
    FakeMapServices env;
    env.AddBitmap("WALLS", 512, 512);
    env.worldWidth = 4000;
    Map map("walls", "WALLS", kMapStandard, 0, 1000, 0, 0, 0, 0, 640, 480);
    map.SetCellSize(128);
    map.AddCollisionSegment(CollisionSegment(10, 10, 50, 10, 5, 1, 99));
    const auto& cell = map.GetGrid().Cell(0, 0);
    ASSERT_EQ(cell.size(), 1u);
    const auto* copy = dynamic_cast<const CollisionSegment*>(cell[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->x, 10);
    EXPECT_FLOAT_EQ(copy->x + copy->ExtentX(), 50);
    EXPECT_EQ(copy->collisionId, 5u);
    EXPECT_EQ(copy->passThrough, 1);
    EXPECT_EQ(copy->dataAttribute, 0u);
    EXPECT_EQ(copy->contactX, kNoContact);
    EXPECT_EQ(copy->timeOfImpact, kNoImpact);
    // The world lookup moves the rectangle into the map first.
    EXPECT_EQ(map.GetCellRange(1010, 10, 1050, 10), (CellRange{0, 0, 0, 0}));
}

// Adding shapes one by one leaves the newest at the front of the cell. Building from a list
// ordered 3, 2, 1 reverses it, so a rebuilt grid can hand out the same shapes in another order.
TEST(MapGrid, CellOrderDependsOnHowTheShapesArrived) {
    MapGrid added;
    added.Allocate(128, 256, 256);
    NodeList shapes;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        CollisionSegment s(10, 10.0f * id, 50, 10.0f * id, id, 0, 0);
        added.Add(s);
        shapes.PushFront(s.Clone());  // newest first, as a map keeps them
    }
    MapGrid built;
    built.Allocate(128, 256, 256);
    built.Build(shapes);
    auto ids = [](const MapGrid& g) {
        std::vector<std::uint32_t> out;
        for (const CollisionShape* s : g.Cell(0, 0)) out.push_back(static_cast<const CollisionSegment*>(s)->collisionId);
        return out;
    };
    EXPECT_EQ(ids(added), (std::vector<std::uint32_t>{3, 2, 1}));
    EXPECT_EQ(ids(built), (std::vector<std::uint32_t>{1, 2, 3}));
}

// A range is first and last column, then first and last row. A right edge of 5000 is cut to 1024,
// which is column 8. For the rectangle wholly to the left, the left edge is raised to 0 but -300 /
// 128 truncates to -2, so last lies below first and a loop over the range does nothing.
TEST(MapGrid, LookupRangesAreClampedToTheBitmap) {
    MapGrid g;
    g.Allocate(128, 1024, 768);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float l, t, r, b;
        CellRange range;
    };
    const Case cases[] = {
        {"inside", 130, 10, 300, 20, {1, 2, 0, 0}},
        {"reaching the right edge visits the extra column", 900, 0, 1024, 10, {7, 8, 0, 0}},
        {"beyond the bitmap", 900, 700, 5000, 5000, {7, 8, 5, 6}},
        {"negative corner", -500, -500, 10, 10, {0, 0, 0, 0}},
        {"wholly left", -900, 0, -300, 10, {0, -2, 0, 0}},
        {"NaN and infinities", nan, -inf, inf, nan, {0, 8, 0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CellRange range = g.RangeFor(c.l, c.t, c.r, c.b, 1024, 768);
        EXPECT_EQ(range, c.range);
        for (int col = range.firstColumn; col <= range.lastColumn; ++col) {
            EXPECT_GE(col, 0);
            EXPECT_LT(col, 9);
        }
    }
    EXPECT_TRUE(g.RangeFor(-900, 0, -300, 10, 1024, 768).IsEmpty());
    // Particles look one cell further, as far as the grid reaches.
    EXPECT_EQ(g.Widened(CellRange{0, 8, 3, 3}, 1), (CellRange{0, 8, 2, 4}));
}

// Adding the circle allocates the grid with cells of 128, as no size was set: 640 / 128 + 1 = 6
// columns and 480 / 128 + 1 = 4 rows. The zero-length segment reaches neither list nor cell.
TEST(MapGrid, ShapesBeforeAnyCellSizeGetTheDefaultGrid) {
    FakeMapServices env;
    env.AddBitmap("M", 640, 480);
    Map map("m", "M", kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(map.GetGrid().IsAllocated());
    map.AddCollisionCircle(CollisionCircle(10, 10, 4, 1, 0));
    map.AddCollisionSegment(CollisionSegment(5, 5, 5, 5, 1, 0, 0));  // zero length: dropped
    EXPECT_EQ(map.GetGridColumns(), 6u);
    EXPECT_EQ(map.GetGridRows(), 4u);
    EXPECT_EQ(map.GetShapes().GetCount(), 1u);
    EXPECT_EQ(map.GetGrid().Cell(0, 0).size(), 1u);
    Map empty;
    empty.BuildCollisionGrid();
    EXPECT_TRUE(empty.GetGrid().Cell(0, 0).empty());
}

// Whether a wall of the map lies under a world rectangle, found the way the
// collision code finds it: cells under the rectangle, copies placed by the
// map's current position.
bool WallUnder(const Map& map, float l, float t, float r, float b) {
    const CellRange range = map.GetCellRange(l, t, r, b);
    for (int c = range.firstColumn; c <= range.lastColumn; ++c)
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            for (const CollisionShape* s : map.GetGrid().Cell(c, row)) {
                // The cast is unchecked, so this helper is for maps that hold segments alone. The
                // intersection test below takes both x limits before the y limits, unlike
                // GetCellRange.
                const auto* seg = static_cast<const CollisionSegment*>(s);
                const float x0 = seg->x + map.GetWorldX(), y0 = seg->y + map.GetWorldY();
                if (SegmentIntersectsRect(x0, y0, x0 + seg->ExtentX(), y0 + seg->ExtentY(), l, r, t, b)) return true;
            }
    return false;
}

// The wall stays at map x 100 while the map's world x goes 0, 50, 100, so it is found at world x
// 100, 150 and 200 in turn, and no longer at the place before.
TEST(MapGrid, ScrolledStandardMapCollidesWhereItsWallNowIs) {
    FakeMapServices env;
    env.AddBitmap("STRIP", 300, 200);
    env.worldWidth = 1000;
    Map map("strip", "STRIP", kMapStandard, 0, 0, 0, 0, 0, 0, 1000, 480);
    map.SetCellSize(64);
    map.AddCollisionSegment(CollisionSegment(100, 0, 100, 150, 1, 0, 0));  // a wall at map x = 100
    EXPECT_TRUE(WallUnder(map, 95, 50, 105, 60));

    map.SetScrollSpeedX(50);
    map.Draw();  // scrolls by 50
    ASSERT_FLOAT_EQ(map.GetWorldX(), 50);
    EXPECT_TRUE(WallUnder(map, 145, 50, 155, 60));
    EXPECT_FALSE(WallUnder(map, 95, 50, 105, 60));

    const auto bytes = WrittenBytes([&](Stream& s) { s.WriteObject(&map); });
    auto in = ReaderOver(bytes);
    Map* loaded = nullptr;
    ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned));
    ASSERT_NE(loaded, nullptr);
    std::unique_ptr<Map> owner(loaded);
    EXPECT_TRUE(WallUnder(*loaded, 145, 50, 155, 60));
    EXPECT_FALSE(WallUnder(*loaded, 95, 50, 105, 60));
    loaded->Draw();  // scrolls on from the loaded place
    EXPECT_TRUE(WallUnder(*loaded, 195, 50, 205, 60));
    EXPECT_FALSE(WallUnder(*loaded, 145, 50, 155, 60));
}

}  // namespace
