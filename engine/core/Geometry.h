#pragma once
// Rectangles and the collision, ray, grid and text code's shared tests.
#include <cstdint>

#include "engine/platform/Rect.h"

// Strict on every side: rectangles that only share an edge do not overlap.
// (Inline: the collision and probe loops call it for every pair they look at.)
inline bool RectsOverlap(const Rect& a, const Rect& b) {
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}
// Writes the intersection into out in every case; true when it is at least 1x1.
bool IntersectRects(Rect* out, const Rect& a, const Rect& b);
// 1 below ymax, else 2 above ymin; plus 4 right of xmax, else 8 left of xmin.
std::uint32_t ComputeOutCode(float x, float y, float xmin, float xmax, float ymin, float ymax);
// Any point of the segment inside or on the rectangle; bounds in either order.
bool SegmentIntersectsRect(float x0, float y0, float x1, float y1, float xa, float xb, float ya, float yb);
// The centre strictly inside, or the nearest point of the rectangle within r.
bool CircleIntersectsRect(float cx, float cy, float r, float xmin, float xmax, float ymin, float ymax);
