/*
 * Draws debug shapes by subtracting the viewport position from world coordinates, truncating to
 * pixels and passing the result to BackSurface. Without a back buffer nothing is drawn.
 */
#include "engine/frame/display/DebugDraw.h"

#include <cmath>

#include "engine/frame/display/Display.h"

DebugDraw* TheDebugDraw = nullptr;

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so these are
// handled first. 2147483520 is the largest float below 2^31. Both 0.7 and -0.7 become 0.
std::int32_t TruncateToPixel(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483520.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

namespace {
ViewportSource viewportSource = nullptr;
}  // namespace

void SetDebugDrawViewportSource(ViewportSource source) { viewportSource = source; }

void DebugDrawViewportPosition(float* x, float* y) {
    *x = 0;
    *y = 0;
    if (viewportSource) viewportSource(x, y);
}

void DebugDraw::DrawLine(float x1, float y1, float x2, float y2, platform::Colorref colour) {
    if (!BackSurface) return;
    float vx, vy;
    DebugDrawViewportPosition(&vx, &vy);
    BackSurface->DrawLine(TruncateToPixel(x1 - vx), TruncateToPixel(y1 - vy), TruncateToPixel(x2 - vx),
                          TruncateToPixel(y2 - vy), platform::PixelFromColorref(colour));
}

void DebugDraw::DrawCircle(float cx, float cy, float r, platform::Colorref colour) {
    if (!BackSurface) return;
    float vx, vy;
    DebugDrawViewportPosition(&vx, &vy);
    // The ellipse is given by its bounding box: centre (100, 50), radius 10 and viewport (20, 0)
    // give left 70, top 40, right 90, bottom 60.
    const float left = cx - r, top = cy - r, right = cx + r, bottom = cy + r;
    BackSurface->DrawEllipse(Rect{TruncateToPixel(left - vx), TruncateToPixel(top - vy), TruncateToPixel(right - vx),
                                  TruncateToPixel(bottom - vy)},
                             platform::PixelFromColorref(colour));
}
