/*
 * Sorts collision shapes into square cells so that a lookup reads just the cells near a rectangle.
 * Allocate has to come first, since Add and RangeFor do nothing useful without columns; Add or
 * Build then puts a separate heap copy of a shape into each cell it touches. A query turns a
 * rectangle into a CellRange with RangeFor, may grow it with Widened, and reads the lists through
 * Cell. The grid owns its copies, so Allocate, Release, assignment and destruction delete them and
 * end any pointer taken from Cell.
 */
#include "engine/world/MapGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/world/MapServices.h"

namespace {
// Cell returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<CollisionShape*> kNoShapes;

// The caller owns the result. Kinds other than segments and circles give null.
CollisionShape* MapCopy(const CollisionShape& shape) {
    if (const auto* s = dynamic_cast<const CollisionSegment*>(&shape))
        return new CollisionSegment(s->x, s->y, s->x + s->ExtentX(), s->y + s->ExtentY(), s->collisionId,
                                    s->passThrough, 0);
    if (const auto* c = dynamic_cast<const CollisionCircle*>(&shape))
        return new CollisionCircle(c->x, c->y, c->radius, c->collisionId, c->passThrough);
    return nullptr;
}

// Clones a shape that is already in a grid, whereas Add rebuilds its copies from the geometry
// through MapCopy.
CollisionShape* CopyOf(const CollisionShape* shape) { return static_cast<CollisionShape*>(shape->Clone()); }
}  // namespace

MapGrid::MapGrid(const MapGrid& other) { *this = other; }

MapGrid& MapGrid::operator=(const MapGrid& other) {
    // Without this test, self-assignment would delete the very shapes it is about to clone.
    if (this == &other) return *this;
    ClearCells();
    cellSize_ = other.cellSize_;
    columns_ = other.columns_;
    rows_ = other.rows_;
    cells_.assign(other.cells_.size(), {});
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].reserve(other.cells_[i].size());
        // Appending keeps the source's order, so the newest shape stays at the front.
        for (const CollisionShape* s : other.cells_[i]) cells_[i].push_back(CopyOf(s));
    }
    return *this;
}

MapGrid::~MapGrid() { ClearCells(); }

void MapGrid::ClearCells() {
    for (auto& cell : cells_)
        for (CollisionShape* s : cell) delete s;
    cells_.clear();
}

// The maximum is even, so stepping an odd value up stays in range: 65 gives 66 and 4095 gives
// 4096.
std::uint32_t MapGrid::NormaliseCellSize(std::uint32_t n) {
    n = std::clamp(n, kMinCellSize, kMaxCellSize);
    if (n % 2 != 0) ++n;
    return n;
}

// With cells of 128, an extent of 640 gives 640 / 128 + 1 = 6.
std::uint32_t MapGrid::CellsAlong(std::uint32_t extent, std::uint32_t cellSize) {
    return std::min(extent, kMaxExtent) / cellSize + 1;
}

void MapGrid::Allocate(std::uint32_t cellSize, std::uint32_t width, std::uint32_t height) {
    ClearCells();
    cellSize_ = NormaliseCellSize(cellSize);
    columns_ = CellsAlong(width, cellSize_);
    rows_ = CellsAlong(height, cellSize_);
    cells_.resize(static_cast<std::size_t>(columns_) * rows_);
}

// Zero columns is what IsAllocated tests; the cell size is kept.
void MapGrid::Release() {
    ClearCells();
    columns_ = rows_ = 0;
}

void MapGrid::Add(const CollisionShape& shape) {
    if (!IsAllocated()) return;
    const auto* seg = dynamic_cast<const CollisionSegment*>(&shape);
    const auto* circle = dynamic_cast<const CollisionCircle*>(&shape);
    if (!seg && !circle) return;
    float x0, y0, x1, y1, minX, minY, maxX, maxY;
    if (seg) {
        x0 = seg->x;
        y0 = seg->y;
        x1 = seg->x + seg->ExtentX();
        y1 = seg->y + seg->ExtentY();
        minX = std::min(x0, x1), maxX = std::max(x0, x1);
        minY = std::min(y0, y1), maxY = std::max(y0, y1);
    } else {
        // For a circle x1 carries the radius, which the intersection test below reads from there;
        // y1 is just a filler.
        x0 = circle->x, y0 = circle->y, x1 = circle->radius, y1 = 0;
        // A negative radius would otherwise swap the lower and upper bounds.
        const float r = std::fabs(circle->radius);
        minX = x0 - r, maxX = x0 + r, minY = y0 - r, maxY = y0 + r;
    }
    // Only cells near the shape's bounds can touch it; the exact test decides.
    const double cs = cellSize_;
    // Finds the first and last cell to test along one axis. Bounds that are not finite leave the
    // whole axis to the exact test.
    auto span = [&](float lo, float hi, std::uint32_t n, std::int32_t& first, std::int32_t& last) {
        first = 0;
        last = static_cast<std::int32_t>(n) - 1;
        if (!std::isfinite(lo) || !std::isfinite(hi)) return;
        // One cell extra on the low side, because touching an edge counts: with cells of 128, a
        // shape starting at 256 also touches cell 1, whose right edge is 256. Clamping as a double
        // keeps the cast in range.
        first = static_cast<std::int32_t>(std::clamp(std::floor(lo / cs) - 1.0, 0.0, double(n - 1)));
        // The lower limit of -1 leaves the loop empty for a shape wholly before the grid.
        last = static_cast<std::int32_t>(std::clamp(std::floor(hi / cs), -1.0, double(n - 1)));
    };
    std::int32_t c0, c1, r0, r1;
    span(minX, maxX, columns_, c0, c1);
    span(minY, maxY, rows_, r0, r1);
    for (std::int32_t c = c0; c <= c1; ++c) {
        for (std::int32_t r = r0; r <= r1; ++r) {
            const float left = CellLeft(c), right = CellLeft(c + 1);
            const float top = CellTop(r), bottom = CellTop(r + 1);
            const bool touches = seg ? SegmentIntersectsRect(x0, y0, x1, y1, left, right, top, bottom)
                                     : CircleIntersectsRect(x0, y0, x1, left, right, top, bottom);
            if (!touches) continue;
            if (CollisionShape* copy = MapCopy(shape)) {
                auto& cell = cells_[Index(c, r)];
                cell.insert(cell.begin(), copy);
            }
        }
    }
}

// Add inserts at the front, so a list A, B, C ends up as C, B, A in a cell they share. Nodes that
// are not collision shapes are skipped.
void MapGrid::Build(const NodeList& shapes) {
    for (node* n = shapes.First(); n != shapes.End(); n = n->next)
        if (auto* s = dynamic_cast<CollisionShape*>(n)) Add(*s);
}

CellRange MapGrid::RangeFor(float left, float top, float right, float bottom, std::uint32_t width,
                            std::uint32_t height) const {
    CellRange range;
    if (!IsAllocated()) return range;
    const float w = static_cast<float>(std::min(width, kMaxExtent));
    const float h = static_cast<float>(std::min(height, kMaxExtent));
    // Written so that NaN takes the bound.
    if (!(left > 0)) left = 0;
    if (!(top > 0)) top = 0;
    if (!(right < w)) right = w;
    if (!(bottom < h)) bottom = h;
    // Signed, so that a negative right or bottom divides as a negative number. With cells of 128,
    // a right of -200 gives column -1 and an empty range, while -50 truncates to column 0.
    const std::int32_t cs = static_cast<std::int32_t>(cellSize_);
    // Truncating division, as the cells were always looked up.
    range.firstColumn = TruncateToInt(left) / cs;
    range.lastColumn = TruncateToInt(right) / cs;
    range.firstRow = TruncateToInt(top) / cs;
    range.lastRow = TruncateToInt(bottom) / cs;
    return range;
}

// An empty range comes back unchanged, since growing it could make it cover cells.
CellRange MapGrid::Widened(const CellRange& range, std::int32_t n) const {
    CellRange out = range;
    if (range.IsEmpty() || !IsAllocated()) return out;
    // The sums are done in 64 bits so that a large n cannot overflow before the limits apply.
    out.firstColumn = std::max<std::int64_t>(0, std::int64_t{range.firstColumn} - n);
    out.firstRow = std::max<std::int64_t>(0, std::int64_t{range.firstRow} - n);
    out.lastColumn = std::min<std::int64_t>(columns_ - 1, std::int64_t{range.lastColumn} + n);
    out.lastRow = std::min<std::int64_t>(rows_ - 1, std::int64_t{range.lastRow} + n);
    return out;
}

const std::vector<CollisionShape*>& MapGrid::Cell(std::int32_t column, std::int32_t row) const {
    if (column < 0 || row < 0 || static_cast<std::uint32_t>(column) >= columns_ ||
        static_cast<std::uint32_t>(row) >= rows_)
        return kNoShapes;
    return cells_[Index(column, row)];
}
