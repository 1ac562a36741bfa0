// The main character's move: it stays inside the world, and the viewport
// follows it through the scrolling box, whose edges widen where the world
// ends and are pulled back in as the sprite moves away again.
#include <cmath>

#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"
#include "engine/world/ViewPort.h"

namespace {

// An edge move that falls short by less than this counts as granted in full, since float sums
// rarely match exactly.
constexpr float kEdgeTolerance = 0.001f;

}  // namespace

// Works on local copies of the velocity, first cut to the world's bounds. On an axis where the
// sprite reaches the scrolling box, the view scrolls first, then the box edge widens by what the
// view did not take, and only if that also falls short is the sprite held back.
void Sprite::MoveMainCharacter() {
    SpriteWorld& world = GetSpriteWorld();
    ViewPort* vp = world.GetViewPort();
    const Frame* f = CurrentFrame();
    const Rect r = f ? f->collisionRect[FlipIndexOf(flippedX, flippedY)] : Rect{};
    const float left = static_cast<float>(r.left), top = static_cast<float>(r.top);
    const float right = static_cast<float>(r.right), bottom = static_cast<float>(r.bottom);
    const float worldW = world.WorldWidth(), worldH = world.WorldHeight();
    float vx = velocityX, vy = velocityY;

    // The collision rectangle never leaves the world.
    if (x + vx + left < 0) vx = -x - left;
    else if (x + vx + right >= worldW) vx = worldW - x - right;
    // With y 5, top 2 and vy -10 the box would end at -3, so vy becomes -7 and its top lands on 0.
    if (y + vy + top < 0) vy = -y - top;
    else if (y + vy + bottom >= worldH) vy = worldH - y - bottom;

    if (!vp) {
        float shiftX, shiftY;
        TakeFlipOffset(shiftX, shiftY);
        x += vx + shiftX;
        y += vy + shiftY;
        screenX = TruncateToInt(x - world.ViewportX());
        screenY = TruncateToInt(y - world.ViewportY());
        return;
    }

    // Read before Scroll, because the edge tests and the final screen position both need the
    // view's earlier place.
    const float vpx = vp->GetX(), vpy = vp->GetY();
    const float screenLeft = (x + vx) - vpx + left;
    const float screenRight = screenLeft + right - left;
    const float screenTop = (y + vy) - vpy + top;
    const float screenBottom = screenTop + bottom - top;
    const ViewRect box = vp->GetScrollBox();
    // An axis pushes only while the sprite moves on it. Touching counts: with box.right 400, a
    // screenRight of 400 pushes and 399 does not.
    const bool pushX = vx != 0 && (screenLeft <= box.left || screenRight >= box.right);
    const bool pushY = vy != 0 && (screenTop <= box.top || screenBottom >= box.bottom);

    float ax = 0, ay = 0;
    vp->Scroll(pushX ? vx : 0.0f, pushY ? vy : 0.0f, &ax, &ay);

    const ViewRect area = vp->GetScrollArea();
    float nx = x, ny = y;
    if (pushX) {
        nx = x + vx;
        if (ax != vx) {
            // The rest of the move as a positive amount: vx -8 with ax -3 leaves 5, and so does vx
            // 8 with ax 3.
            const float wanted = vx < 0 ? ax - vx : vx - ax;
            const float got = vx < 0 ? vp->MoveLeftEdge(wanted) : vp->MoveRightEdge(wanted);
            // The negated test also treats a NaN result as not granted.
            if (!(std::fabs(got - wanted) < kEdgeTolerance)) {
                if (vx < 0) {
                    const float room = x - vp->GetScrollBoxX();
                    // With x 105, the box's edge at 100 and vx -8, room is 5 and the sprite stops
                    // at 100.
                    if (room <= -vx) nx = x - room;
                } else {
                    const float room =
                        vp->GetScrollBoxRight() + vp->GetPendingX() - x - static_cast<float>(GetFrameWidth());
                    if (room <= vx) nx = x + room;
                }
            }
        }
    } else {
        // A negative amount pulls a widened edge back in, by as much as the sprite moves away from
        // it.
        if (vx > 0 && vp->GetScrollBox().left < area.left) vp->MoveLeftEdge(-vx);
        if (vx <= 0 && vp->GetScrollBox().right > area.right) vp->MoveRightEdge(vx);
        x += vx;
    }
    if (pushY) {
        ny = y + vy;
        if (ay != vy) {
            const float wanted = vy < 0 ? ay - vy : vy - ay;
            const float got = vy < 0 ? vp->MoveTopEdge(wanted) : vp->MoveBottomEdge(wanted);
            if (!(std::fabs(got - wanted) < kEdgeTolerance)) {
                if (vy < 0) {
                    const float room = y - vp->GetScrollBoxY();
                    if (room <= -vy) ny = y - room;
                } else {
                    // This side measures from the frame's far edge, so the frame height comes off
                    // and the pending scroll is added.
                    const float room =
                        vp->GetScrollBoxBottom() + vp->GetPendingY() - y - static_cast<float>(GetFrameHeight());
                    if (room <= vy) ny = y + room;
                }
            }
        }
    } else {
        if (vy > 0 && vp->GetScrollBox().top < area.top) vp->MoveTopEdge(-vy);
        if (vy <= 0 && vp->GetScrollBox().bottom > area.bottom) vp->MoveBottomEdge(vy);
        // An axis that does not push moves at once, so the screen position below already includes
        // the step.
        y += vy;
    }

    float shiftX, shiftY;
    TakeFlipOffset(shiftX, shiftY);
    x += shiftX;
    y += shiftY;

    // On a pushing axis the screen position is taken before the sprite moves,
    // so it keeps its place while the view scrolls.
    screenX = TruncateToInt(x - vpx);
    screenY = TruncateToInt(y - vpy);
    if (pushX) x = nx;
    if (pushY) y = ny;
}
