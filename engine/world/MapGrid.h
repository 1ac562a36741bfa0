#pragma once
// A map's collision grid: square cells over the map's bitmap, each holding
// copies of the collision shapes that touch it, so that a mover only tests
// the shapes near it.
//
// The copies stay in map coordinates. A map that scrolls keeps valid cells;
// callers place a copy in the world by adding the map's current position
// (Map::GetWorldX, Map::GetWorldY), which the swept tests take as offsets.
#include <cstdint>
#include <vector>

#include "engine/world/CollisionShape.h"

class NodeList;

// Inclusive column and row bounds; empty when a last is below its first.
struct CellRange {
    std::int32_t firstColumn = 0;
    std::int32_t lastColumn = -1;
    std::int32_t firstRow = 0;
    std::int32_t lastRow = -1;
    bool IsEmpty() const { return lastColumn < firstColumn || lastRow < firstRow; }
    bool operator==(const CellRange&) const = default;
};

class MapGrid {
public:
    static constexpr std::uint32_t kMinCellSize = 64;
    // Cell sizes come from content and saves; above this they are clamped, so
    // rounding up to even cannot wrap to 0.
    static constexpr std::uint32_t kMaxCellSize = 4096;
    // The grid covers at most this many pixels along each axis, which bounds
    // its size whatever bitmap size a save claims.
    static constexpr std::uint32_t kMaxExtent = 16384;
    static constexpr std::uint32_t kDefaultCellSize = 128;

    MapGrid() = default;
    MapGrid(const MapGrid& other);
    MapGrid& operator=(const MapGrid& other);
    ~MapGrid();

    // Below 64 gives 64, above the maximum the maximum, odd values the next
    // even one.
    static std::uint32_t NormaliseCellSize(std::uint32_t n);
    // Columns (rows): width (height) / cell size + 1, the extra one holding
    // points on the right (bottom) edge.
    static std::uint32_t CellsAlong(std::uint32_t extent, std::uint32_t cellSize);

    // Sets the cell size (normalised) and replaces the cells by empty ones
    // covering a bitmap of that size.
    void Allocate(std::uint32_t cellSize, std::uint32_t width, std::uint32_t height);
    bool IsAllocated() const { return columns_ != 0; }
    // Drops the cells (the grid no longer exists).
    void Release();

    std::uint32_t GetCellSize() const { return cellSize_; }
    std::uint32_t GetColumns() const { return columns_; }
    std::uint32_t GetRows() const { return rows_; }

    // A copy (in map coordinates) at the front of every cell the shape
    // touches, edges included. A segment copy is rebuilt from its end points
    // with data attribute 0; contact and impact start as none.
    void Add(const CollisionShape& shape);
    // Add for each shape of the list, in list order.
    void Build(const NodeList& shapes);

    // The cells under a rectangle in map coordinates: left and top raised to
    // 0, right and bottom lowered to the map's width and height (width and
    // height: the bitmap's), truncated, divided by the cell size.
    CellRange RangeFor(float left, float top, float right, float bottom, std::uint32_t width,
                       std::uint32_t height) const;
    // The range grown by n cells on each side, as far as the grid reaches.
    CellRange Widened(const CellRange& range, std::int32_t n) const;

    // The copies of cell (column, row), newest first; callers may write the
    // scratch results (contact, impact) into them. Empty outside the grid.
    const std::vector<CollisionShape*>& Cell(std::int32_t column, std::int32_t row) const;

    // Cell rectangle bounds in map coordinates.
    float CellLeft(std::int32_t column) const { return static_cast<float>(column) * cellSize_; }
    float CellTop(std::int32_t row) const { return static_cast<float>(row) * cellSize_; }

private:
    void ClearCells();
    std::size_t Index(std::uint32_t column, std::uint32_t row) const {
        return static_cast<std::size_t>(column) * rows_ + row;
    }

    std::uint32_t cellSize_ = kDefaultCellSize;
    std::uint32_t columns_ = 0;
    std::uint32_t rows_ = 0;
    // Indexed [column][row], flattened.
    std::vector<std::vector<CollisionShape*>> cells_;
};
