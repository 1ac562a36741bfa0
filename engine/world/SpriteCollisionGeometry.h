#pragma once
// The boxes and grid walks the sprites' collision steps and rays share.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"

class Frame;

// One sprite's side of a sprite pair's sweep: its world position, its
// current frame and flip state, and its placed collision box.
struct SpriteSweepSide {
    const Frame* frame = nullptr;
    std::int32_t flip = 0;
    float x = 0, y = 0;
    Rect box;
};

namespace sprite_collision {

inline Rect PlacedBox(const Rect& r, float px, float py) {
    return Rect{TruncateToInt(static_cast<float>(r.left) + px), TruncateToInt(static_cast<float>(r.top) + py),
                TruncateToInt(static_cast<float>(r.right) + px), TruncateToInt(static_cast<float>(r.bottom) + py)};
}

inline Rect ShiftedBox(const Rect& r, float dx, float dy) { return PlacedBox(r, dx, dy); }

// The box and its moved copy joined: on each axis from the start's low edge
// to the moved high edge when the start lies lower, else the other way.
inline Rect SweptBox(const Rect& start, const Rect& moved) {
    Rect s;
    if (start.left < moved.left) {
        s.left = start.left;
        s.right = moved.right;
    } else {
        s.left = moved.left;
        s.right = start.right;
    }
    if (start.top < moved.top) {
        s.top = start.top;
        s.bottom = moved.bottom;
    } else {
        s.top = moved.top;
        s.bottom = start.bottom;
    }
    return s;
}

// A float box (left, top, right, bottom).
struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

inline Box ToBox(const Rect& r) {
    return Box{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
               static_cast<float>(r.bottom)};
}

// The grid cells under a world box, and the box clamped to the map, both in
// the map's coordinates (where its grid copies are).
struct MapCells {
    CellRange range;
    Box clamped;
};

inline MapCells CellsUnder(const Map& m, const Box& world) {
    MapCells c;
    const float w = static_cast<float>(m.bitmapWidth), h = static_cast<float>(m.bitmapHeight);
    Box b{world.left - m.worldX, world.top - m.worldY, world.right - m.worldX, world.bottom - m.worldY};
    if (!(b.left > 0)) b.left = 0;
    if (!(b.top > 0)) b.top = 0;
    if (!(b.right < w)) b.right = w;
    if (!(b.bottom < h)) b.bottom = h;
    c.clamped = b;
    c.range = m.GetGrid().RangeFor(b.left, b.top, b.right, b.bottom, m.bitmapWidth, m.bitmapHeight);
    return c;
}

// Every shape of the cells, column by column and row by row, in cell order.
template <class Visit>
void ForEachCellShape(const Map& m, const CellRange& range, Visit visit) {
    if (range.IsEmpty()) return;
    const MapGrid& grid = m.GetGrid();
    for (std::int32_t col = range.firstColumn; col <= range.lastColumn; ++col)
        for (std::int32_t row = range.firstRow; row <= range.lastRow; ++row)
            for (CollisionShape* s : grid.Cell(col, row)) visit(*s);
}

inline bool SegmentTouches(const CollisionSegment& s, const Box& b) {
    return SegmentIntersectsRect(s.x, s.y, s.x + s.ExtentX(), s.y + s.ExtentY(), b.left, b.right, b.top, b.bottom);
}

inline bool CircleTouches(const CollisionCircle& c, const Box& b) {
    return CircleIntersectsRect(c.x, c.y, c.radius, b.left, b.right, b.top, b.bottom);
}

inline float NormalDot(const CollisionSegment& s, float dx, float dy) { return s.normalX * dx + s.normalY * dy; }

inline bool ContactSet(float cx, float cy) { return cx != kNoContact && cy != kNoContact; }

// Resets a shape's sweep results before a step reads them.
inline void ResetSweep(CollisionShape& shape) {
    if (shape.GetShapeType() == kShapeSegment) {
        auto& s = static_cast<CollisionSegment&>(shape);
        s.timeOfImpact = kNoImpact;
        s.endPointInside = 0;
    } else {
        static_cast<CollisionCircle&>(shape).timeOfImpact = kNoImpact;
    }
}

inline float TimeOfImpactOf(const CollisionShape& shape) {
    return shape.GetShapeType() == kShapeSegment ? static_cast<const CollisionSegment&>(shape).timeOfImpact
                                                 : static_cast<const CollisionCircle&>(shape).timeOfImpact;
}

// The swept test for the two shapes' kinds.
inline bool Sweep(CollisionShape& mover, CollisionShape& obstacle, float mx, float my, float ox, float oy,
                  float motionX, float motionY, float steps) {
    if (mover.GetShapeType() == kShapeSegment) {
        auto& f = static_cast<CollisionSegment&>(mover);
        if (obstacle.GetShapeType() == kShapeSegment)
            return f.SweepAgainstSegment(static_cast<CollisionSegment&>(obstacle), mx, my, ox, oy, motionX, motionY,
                                         steps);
        return f.SweepAgainstCircle(static_cast<CollisionCircle&>(obstacle), mx, my, ox, oy, motionX, motionY, steps);
    }
    auto& f = static_cast<CollisionCircle&>(mover);
    if (obstacle.GetShapeType() == kShapeSegment)
        return f.SweepAgainstSegment(static_cast<CollisionSegment&>(obstacle), mx, my, ox, oy, motionX, motionY,
                                     steps);
    return f.SweepAgainstCircle(static_cast<CollisionCircle&>(obstacle), mx, my, ox, oy, motionX, motionY, steps);
}

// The sample step of the box modes: one sample per pixel of speed, at most
// one whole velocity per step, and no more samples than a sweep takes (a
// speed read from a save can be anything).
inline float BoxSampleStep(float speed) {
    if (!(speed > 1.0f)) return 1.0f;
    return 1.0f / std::min(speed, kMaxSweepSteps);
}

// Adds a shape to a contact list: no pointer twice, nothing beyond the limit.
inline void AddContact(std::vector<CollisionShape*>& list, CollisionShape* shape, std::size_t limit) {
    if (list.size() >= limit) return;
    if (std::find(list.begin(), list.end(), shape) != list.end()) return;
    list.push_back(shape);
}

}  // namespace sprite_collision
