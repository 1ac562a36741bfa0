#pragma once
// Debug lines and hollow circles in world coordinates on the back buffer.
// Holds no state; callers may make one on the stack.
#include "engine/core/Node.h"
#include "engine/platform/Surface.h"

class DebugDraw : public node {
public:
    DebugDraw() = default;
    ~DebugDraw() override = default;

    // A one-pixel line; as with a GDI line, the end pixel is not drawn.
    void DrawLine(float x1, float y1, float x2, float y2, platform::Colorref colour);
    // The outline of the circle of centre (cx, cy) and radius r.
    void DrawCircle(float cx, float cy, float r, platform::Colorref colour);
};

extern DebugDraw* TheDebugDraw;

// World coordinates become screen coordinates by the current level's viewport
// position; the application registers where it comes from ((0, 0) without).
using ViewportSource = void (*)(float* x, float* y);
void SetDebugDrawViewportSource(ViewportSource source);
void DebugDrawViewportPosition(float* x, float* y);

// A float screen coordinate truncated toward zero, kept inside the i32 range.
std::int32_t TruncateToPixel(float v);
