#pragma once
// A level's view onto its world: its size, its position (bounded by the
// world), the scrolling box the main character stays in, and a pending
// position that takes effect at the end of the frame. Rectangles are kept as
// top, left, bottom, right.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Geometry.h"

struct ViewRect {
    float top = 0, left = 0, bottom = 0, right = 0;
};

class ViewPort : public node {
    KEL_DECLARE_CLASS(ViewPort)
public:
    ViewPort() : ViewPort(640, 480, 0, 0, 640, 480) {}
    ViewPort(float worldWidth, float worldHeight, float x, float y, float viewWidth, float viewHeight);

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    static constexpr std::uint32_t kRecordSize = 144;

    void SetWorldWidth(float w);
    void SetWorldHeight(float h);
    void SetViewWidth(float w);
    void SetViewHeight(float h);
    float GetViewWidth() const { return viewWidth; }
    float GetViewHeight() const { return viewHeight; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetMaxX() const { return maxX; }
    float GetMaxY() const { return maxY; }
    // The view on the screen: screenTop, screenLeft, viewHeight, viewWidth.
    ViewRect GetRect() const { return ViewRect{screenTop, screenLeft, viewHeight, viewWidth}; }
    Rect GetIntRect() const;

    // At once (current and pending alike).
    void SetX(float v);
    void SetY(float v);
    // At the end of the frame; returns the part of (dx, dy) that fits the world.
    void Scroll(float dx, float dy, float* appliedX = nullptr, float* appliedY = nullptr);
    void GetScrollDelta(float* dx, float* dy) const {
        *dx = scrollDeltaX;
        *dy = scrollDeltaY;
    }
    float GetPendingX() const { return pendingX; }
    float GetPendingY() const { return pendingY; }
    void CommitPending();

    void SetScrollBox(float x, float y, float w, float h);
    float GetScrollBoxX() const { return scrollBox.left; }
    float GetScrollBoxY() const { return scrollBox.top; }
    float GetScrollBoxRight() const { return scrollBox.right; }
    float GetScrollBoxBottom() const { return scrollBox.bottom; }
    ViewRect GetScrollBox() const { return scrollBox; }
    ViewRect GetScrollArea() const { return scrollArea; }
    ViewRect GetWorldScrollBox() const;

    void SetRightEdgeLimit(float limit);
    void SetLeftEdgeLimit(float limit);
    void SetTopEdgeLimit(float limit);
    void SetBottomEdgeLimit(float limit);
    // Each moves its edge outward for a positive d and returns how far it
    // moved; no edge goes further than its limit from where the box was set.
    float MoveRightEdge(float d);
    float MoveLeftEdge(float d);
    float MoveTopEdge(float d);
    float MoveBottomEdge(float d);

    // The box's outline in the current pen of the back buffer (black).
    void DrawScrollBox() const;

    // Fields in declaration order.
    float worldWidth, worldHeight;
    float maxX, maxY;
    float screenTop = 0, screenLeft = 0;
    float viewHeight, viewWidth;
    float y, x;
    float bottom, right;
    float pendingY, pendingX, pendingBottom, pendingRight;
    ViewRect scrollBox;
    ViewRect scrollArea;
    // right, left, top, bottom
    float edgeLimits[4] = {0, 0, 0, 0};
    float edgeOffsets[4] = {0, 0, 0, 0};
    float scrollDeltaX = 0, scrollDeltaY = 0;
    float pendingScrollDeltaX = 0, pendingScrollDeltaY = 0;

private:
    float MoveEdge(int which, float d);
};
