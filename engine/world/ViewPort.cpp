/*
 * Tracks a view's position twice, as current and as pending. Scroll clamps a movement to the world
 * and changes only the pending side, CommitPending makes it current, and SetX and SetY write both
 * at once. Changes of the world's or the view's size recompute the largest position that Scroll
 * allows. The scrolling box is kept in view coordinates, and its four edges swing within limits
 * through one shared helper. Save and Load pass the whole state through a stream in one fixed
 * order.
 */
#include "engine/world/ViewPort.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"

KEL_DEFINE_CLASS(ViewPort, "ViewPort")

namespace {
enum Edge { kRight = 0, kLeft = 1, kTop = 2, kBottom = 3 };

// A world smaller than the view (the 640 x 480 pages in a 1024 x 768 view)
// allows no scrolling at all, never a negative position.
float Limit(float world, float view) { return std::max(0.0f, world - view); }
}  // namespace

// maxX and maxY are computed from the parameters, not the members: viewWidth and viewHeight are
// declared later and are not yet set at that point. A world of 1600 in a view of 1024 gives maxX =
// 576.
ViewPort::ViewPort(float worldWidth_, float worldHeight_, float x_, float y_, float viewWidth_, float viewHeight_)
    : worldWidth(worldWidth_),
      worldHeight(worldHeight_),
      maxX(Limit(worldWidth_, viewWidth_)),
      maxY(Limit(worldHeight_, viewHeight_)),
      viewHeight(viewHeight_),
      viewWidth(viewWidth_),
      y(y_),
      x(x_),
      bottom(y_ + viewHeight_),
      right(x_ + viewWidth_),
      pendingY(y_),
      pendingX(x_),
      pendingBottom(y_ + viewHeight_),
      pendingRight(x_ + viewWidth_),
      scrollBox{0, 0, viewHeight_, viewWidth_},
      scrollArea{0, 0, viewHeight_, viewWidth_} {}

// The position stays where it is even if it now lies beyond maxX; the next Scroll, also one by 0,
// pulls it back.
void ViewPort::SetWorldWidth(float w) {
    worldWidth = w;
    maxX = Limit(w, viewWidth);
}

void ViewPort::SetWorldHeight(float h) {
    worldHeight = h;
    maxY = Limit(h, viewHeight);
}

void ViewPort::SetViewWidth(float w) {
    maxX = Limit(worldWidth, w);
    viewWidth = w;
    right = x + w;
    pendingRight = pendingX + w;
}

void ViewPort::SetViewHeight(float h) {
    maxY = Limit(worldHeight, h);
    viewHeight = h;
    bottom = y + h;
    pendingBottom = pendingY + h;
}

Rect ViewPort::GetIntRect() const {
    Rect r;
    r.left = TruncateToPixel(x);
    r.top = TruncateToPixel(y);
    // The right edge is derived from the truncated left one, so the pixel width does not depend on
    // the fraction of x: x = 10.7 with width 100.5 gives 10 and 110, not 111.
    r.right = TruncateToPixel(static_cast<float>(r.left) + viewWidth);
    r.bottom = TruncateToPixel(static_cast<float>(r.top) + viewHeight);
    return r;
}

void ViewPort::SetX(float v) {
    // Needs the old x and therefore comes first: x = 10, right = 650 and v = 30 give 670. The
    // value is not clamped to the world here.
    right = right - x + v;
    x = v;
    pendingX = v;
    pendingRight = right;
}

void ViewPort::SetY(float v) {
    bottom = bottom - y + v;
    y = v;
    pendingY = v;
    pendingBottom = bottom;
}

void ViewPort::Scroll(float dx, float dy, float* appliedX, float* appliedY) {
    // At x = 600 with maxX = 640 a dx of 100 is cut to 40; at x = 20 a dx of -50 becomes -20.
    if (x + dx < 0)
        dx = -x;
    else if (x + dx >= maxX)
        dx = maxX - x;
    if (y + dy < 0)
        dy = -y;
    else if (y + dy >= maxY)
        dy = maxY - y;
    scrollDeltaX = pendingScrollDeltaX;
    scrollDeltaY = pendingScrollDeltaY;
    // Counts from the current position, so a second Scroll before the commit replaces the first
    // instead of adding to it.
    pendingX = x + dx;
    pendingRight = right + dx;
    pendingY = y + dy;
    pendingBottom = bottom + dy;
    pendingScrollDeltaX = dx;
    pendingScrollDeltaY = dy;
    if (appliedX) *appliedX = dx;
    if (appliedY) *appliedY = dy;
}

void ViewPort::CommitPending() {
    y = pendingY;
    x = pendingX;
    right = pendingRight;
    bottom = pendingBottom;
    // The pending delta is not cleared, so further commits report the same delta until Scroll sets
    // another.
    scrollDeltaX = pendingScrollDeltaX;
    scrollDeltaY = pendingScrollDeltaY;
}

void ViewPort::SetScrollBox(float bx, float by, float w, float h) {
    scrollBox = ViewRect{by, bx, by + h, bx + w};
    scrollArea = scrollBox;
    // Edge limits count from the box as set, so earlier swings are forgotten; the limits
    // themselves stay.
    std::fill(std::begin(edgeOffsets), std::end(edgeOffsets), 0.0f);
}

ViewRect ViewPort::GetWorldScrollBox() const {
    return ViewRect{scrollBox.top + y, scrollBox.left + x, scrollBox.bottom + y, scrollBox.right + x};
}

// A negative limit would let an edge swing the wrong way: it counts as 0.
void ViewPort::SetRightEdgeLimit(float limit) { edgeLimits[kRight] = std::max(0.0f, limit); }
void ViewPort::SetLeftEdgeLimit(float limit) { edgeLimits[kLeft] = std::max(0.0f, limit); }
void ViewPort::SetTopEdgeLimit(float limit) { edgeLimits[kTop] = std::max(0.0f, limit); }
void ViewPort::SetBottomEdgeLimit(float limit) { edgeLimits[kBottom] = std::max(0.0f, limit); }

// Adds d to the edge's offset, holds the sum within -limit..limit and returns the part that was
// applied. With limit 50 and offset 40, d = 30 moves the edge by 10, and d = -200 by -90.
float ViewPort::MoveEdge(int which, float d) {
    const float limit = edgeLimits[which];
    float& offset = edgeOffsets[which];
    const float n = offset + d;
    float applied;
    if (n > limit) {
        applied = limit - offset;
        offset = limit;
    } else if (n < -limit) {
        applied = -limit - offset;
        offset = -limit;
    } else {
        applied = n - offset;
        offset = n;
    }
    return applied;
}

float ViewPort::MoveRightEdge(float d) {
    const float a = MoveEdge(kRight, d);
    scrollBox.right += a;
    return a;
}

float ViewPort::MoveLeftEdge(float d) {
    const float a = MoveEdge(kLeft, d);
    // A positive step is outward, which for the left and top edges means a smaller coordinate.
    scrollBox.left -= a;
    return a;
}

float ViewPort::MoveTopEdge(float d) {
    const float a = MoveEdge(kTop, d);
    scrollBox.top -= a;
    return a;
}

float ViewPort::MoveBottomEdge(float d) {
    const float a = MoveEdge(kBottom, d);
    scrollBox.bottom += a;
    return a;
}

void ViewPort::DrawScrollBox() const {
    if (!BackSurface) return;
    const std::int32_t l = TruncateToPixel(scrollBox.left), t = TruncateToPixel(scrollBox.top);
    const std::int32_t r = TruncateToPixel(scrollBox.right), b = TruncateToPixel(scrollBox.bottom);
    const std::int32_t xs[] = {l, r, r, l, l}, ys[] = {t, t, b, b, t};
    // The device context's default pen: one black pixel wide.
    BackSurface->DrawPolyline(xs, ys, 5, 0);
}

void ViewPort::Save(Stream& s) const {
    // This order is the record's layout and differs from the declarations; Load must follow it
    // exactly. 28 values here, 4 limits and 4 offsets make 36 floats, the 144 bytes of
    // kRecordSize.
    for (float v : {worldWidth, worldHeight, maxX, maxY, y, x, bottom, right, pendingY, pendingX, pendingBottom,
                    pendingRight, scrollBox.top, scrollBox.left, scrollBox.bottom, scrollBox.right, screenTop,
                    screenLeft, viewHeight, viewWidth, scrollDeltaX, scrollDeltaY, pendingScrollDeltaX,
                    pendingScrollDeltaY, scrollArea.top, scrollArea.left, scrollArea.bottom, scrollArea.right})
        s.WriteF32(v);
    for (float v : edgeLimits) s.WriteF32(v);
    for (float v : edgeOffsets) s.WriteF32(v);
}

void ViewPort::Load(Stream& s) {
    // Read into a local array first, so a record that ends early leaves the view as it was.
    float v[36];
    for (float& f : v)
        if (!s.ReadF32(&f)) return;
    // Every value is a finite number of pixels, the sizes and limits are not
    // negative; anything else is a damaged record and changes nothing.
    for (float f : v)
        if (!std::isfinite(f)) {
            s.MarkFailed();
            return;
        }
    const float* p = v;
    worldWidth = *p++;
    worldHeight = *p++;
    maxX = *p++;
    maxY = *p++;
    y = *p++;
    x = *p++;
    bottom = *p++;
    right = *p++;
    pendingY = *p++;
    pendingX = *p++;
    pendingBottom = *p++;
    pendingRight = *p++;
    scrollBox = ViewRect{p[0], p[1], p[2], p[3]};
    p += 4;
    screenTop = *p++;
    screenLeft = *p++;
    viewHeight = *p++;
    viewWidth = *p++;
    scrollDeltaX = *p++;
    scrollDeltaY = *p++;
    pendingScrollDeltaX = *p++;
    pendingScrollDeltaY = *p++;
    scrollArea = ViewRect{p[0], p[1], p[2], p[3]};
    p += 4;
    for (float& f : edgeLimits) f = std::max(0.0f, *p++);
    for (float& f : edgeOffsets) f = *p++;
    maxX = std::max(0.0f, maxX);
    maxY = std::max(0.0f, maxY);
}
