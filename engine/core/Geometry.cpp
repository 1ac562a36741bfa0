/*
 * Tests rectangles, segments and circles against axis-aligned rectangles. The segment test
 * repeatedly moves an outside end point onto a border, using the out-codes to decide which, until
 * the answer is plain. Touching counts as a hit for segments and circles, while IntersectRects
 * needs an area of at least 1x1.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool IntersectRects(Rect* out, const Rect& a, const Rect& b) {
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    // Differences in 64 bits: extreme coordinates must not wrap.
    return static_cast<std::int64_t>(out->right) - out->left >= 1 &&
           static_cast<std::int64_t>(out->bottom) - out->top >= 1;
}

// Opposite sides exclude each other, so a corner region sets two bits: above ymax and right of
// xmax gives 1 + 4 = 5. On the border counts as inside.
std::uint32_t ComputeOutCode(float x, float y, float xmin, float xmax, float ymin, float ymax) {
    std::uint32_t code = 0;
    if (y > ymax)
        code |= 1;
    else if (y < ymin)
        code |= 2;
    if (x > xmax)
        code |= 4;
    else if (x < xmin)
        code |= 8;
    return code;
}

bool SegmentIntersectsRect(float x0, float y0, float x1, float y1, float xa, float xb, float ya, float yb) {
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    const float xmin = xa, xmax = xb, ymin = ya, ymax = yb;
    std::uint32_t c0 = ComputeOutCode(x0, y0, xmin, xmax, ymin, ymax);
    std::uint32_t c1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
    // Each end point is clipped at most twice in exact arithmetic; the bound
    // only guards against float rounding that keeps a point on a border.
    for (int step = 0; step < 16; ++step) {
        if ((c0 | c1) == 0) return true;
        // A shared bit means both ends lie beyond the same side, so nothing between them can
        // touch.
        if ((c0 & c1) != 0) return false;
        const std::uint32_t c = c0 ? c0 : c1;
        double x, y;
        const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
        if (c & 1) {
            // dy cannot be 0: the other end lacks this bit, so its y differs. From (0,0) to
            // (10,20) with ymax = 10, x = 10 * 10 / 20 = 5.
            x = x0 + dx * (ymax - static_cast<double>(y0)) / dy;
            y = ymax;
        } else if (c & 2) {
            x = x0 + dx * (ymin - static_cast<double>(y0)) / dy;
            y = ymin;
        } else if (c & 4) {
            y = y0 + dy * (xmax - static_cast<double>(x0)) / dx;
            x = xmax;
        } else {
            y = y0 + dy * (xmin - static_cast<double>(x0)) / dx;
            x = xmin;
        }
        if (c == c0) {
            x0 = static_cast<float>(x);
            y0 = static_cast<float>(y);
            c0 = ComputeOutCode(x0, y0, xmin, xmax, ymin, ymax);
        } else {
            x1 = static_cast<float>(x);
            y1 = static_cast<float>(y);
            c1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
        }
    }
    return false;
}

bool CircleIntersectsRect(float cx, float cy, float r, float xmin, float xmax, float ymin, float ymax) {
    // Clamps the centre to the rectangle to find its nearest point. For centre (13,14) and bounds
    // 0 to 10 that is (10,10), at distance 5, so r = 5 still hits.
    const float nx = cx <= xmin ? xmin : (cx >= xmax ? xmax : cx);
    const float ny = cy <= ymin ? ymin : (cy >= ymax ? ymax : cy);
    if (cx > xmin && cx < xmax && cy > ymin && cy < ymax) return true;
    const float dx = cx - nx, dy = cy - ny;
    return std::sqrt(dx * dx + dy * dy) <= r;
}
