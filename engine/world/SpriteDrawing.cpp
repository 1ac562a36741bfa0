// Drawing a sprite's frame into the back buffer, and its debug overlays.
#include "engine/core/MovementPattern.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "engine/platform/Surface.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {
constexpr std::uint32_t kShapesColour = 0x0000FF00u;
constexpr std::uint32_t kBoxColour = 0x00FFFFFFu;
constexpr std::uint32_t kPathColour = 0x000000FFu;

// Where the overlays of shapes, box and direction start: the map's world
// position (not for the engine's cursor sprite) plus the sprite's corner.
void OverlayOrigin(const Sprite& s, float& ox, float& oy) {
    ox = s.x;
    oy = s.y;
    if (s.priority == kCursorSpritePriority || !s.map) return;
    ox += s.map->GetWorldX();
    oy += s.map->GetWorldY();
}
}  // namespace

// The 64-bit sums cannot wrap for a sprite placed near the limits of the 32-bit range. The tests
// include the borders: a 32-wide frame at screenX -32 gives 0 and still counts as on screen.
// Without a current frame there is no size to test, so the answer is false.
bool Sprite::IsOnScreen() const {
    const Frame* f = CurrentFrame();
    if (!f) return false;
    SpriteWorld& w = GetSpriteWorld();
    return std::int64_t{screenX} + f->width >= 0 && std::int64_t{screenY} + f->height >= 0 &&
           screenY <= w.ViewHeight() && screenX <= w.ViewWidth();
}

// An inactive world draws nothing at all, overlays included. The overlays below stand outside the
// visibility test, so a hidden or off-screen sprite can still show its shapes, box and path.
void Sprite::Draw() {
    SpriteWorld& w = GetSpriteWorld();
    if (w.IsInactive()) return;
    const Frame* f = CurrentFrame();
    if (visible && f && IsOnScreen()) {
        platform::Surface* source = f->SurfaceFor(flippedX, flippedY);
        platform::Surface* back = w.BackSurface();
        // A frame whose bitmap was missing has no surface and draws nothing.
        if (source && back) {
            platform::Surface::BlitOptions options;
            options.useColorKey = f->useColorKey != 0;
            back->Blit(screenX, screenY, *source, Rect{0, 0, f->width, f->height}, options);
        }
    }
    if (showCollisionShapes) DrawCollisionShapes(kShapesColour);
    if (showCollisionBox) DrawCollisionBox(kBoxColour);
    if (showPath) DrawPath(showPath, kPathColour);
}

// Uses the shape list of the current flip state, the same choice CollideWithMapShapes makes, so
// the overlay shows what the map sweep works with.
void Sprite::DrawCollisionShapes(std::uint32_t colour) {
    const Frame* f = CurrentFrame();
    if (!f) return;
    float ox, oy;
    OverlayOrigin(*this, ox, oy);
    SpriteWorld& w = GetSpriteWorld();
    const NodeList& list = f->shapes[FlipIndexOf(flippedX, flippedY)];
    for (node* n = list.First(); !n->IsEnd(); n = n->Next()) {
        auto* shape = static_cast<CollisionShape*>(n);
        if (shape->GetShapeType() == kShapeSegment) {
            auto* s = static_cast<CollisionSegment*>(shape);
            // A segment is stored as a start point plus extents. With the origin at (100, 50), a
            // start of (10, 5) and extents (20, 0) give a line from (110, 55) to (130, 55).
            w.DrawLine(ox + s->x, oy + s->y, ox + s->x + s->ExtentX(), oy + s->y + s->ExtentY(), colour);
        } else {
            auto* c = static_cast<CollisionCircle*>(shape);
            w.DrawCircle(ox + c->x, oy + c->y, c->radius, colour);
        }
    }
}

void Sprite::DrawCollisionBox(std::uint32_t colour) {
    const Frame* f = CurrentFrame();
    if (!f) return;
    float ox, oy;
    OverlayOrigin(*this, ox, oy);
    const Rect& r = f->collisionRect[FlipIndexOf(flippedX, flippedY)];
    const float l = ox + static_cast<float>(r.left), t = oy + static_cast<float>(r.top);
    const float rt = ox + static_cast<float>(r.right), b = oy + static_cast<float>(r.bottom);
    SpriteWorld& w = GetSpriteWorld();
    w.DrawLine(l, t, rt, t, colour);
    w.DrawLine(rt, t, rt, b, colour);
    w.DrawLine(rt, b, l, b, colour);
    w.DrawLine(l, b, l, t, colour);
}

// The line starts at the hot spot of the current flip state and is 100 units long for a unit
// direction. A sprite without a direction gives a line of no length.
void Sprite::DrawDirectionLine(std::uint32_t colour) {
    if (!map) return;
    float ox, oy;
    OverlayOrigin(*this, ox, oy);
    const Frame* f = CurrentFrame();
    const float hx = ox + HotSpotXOf(f, flippedX, flippedY);
    const float hy = oy + HotSpotYOf(f, flippedX, flippedY);
    GetSpriteWorld().DrawLine(hx, hy, hx + 100.0f * directionX, hy + 100.0f * directionY, colour);
}

// The cast limits the overlay to traversers whose machine is a PathStateMachine; with another kind
// of machine nothing is drawn.
void Sprite::DrawPath(std::uint8_t on, std::uint32_t colour) {
    if (!on || !pathTraverser) return;
    if (const auto* machine = dynamic_cast<const PathStateMachine*>(pathTraverser->GetMachine()))
        machine->Draw(*this, colour);
}

void Sprite::DrawMovementPattern(std::uint32_t colour) {
    // The start point is taken again only before the first vector (-1) or at distance 0 of vector
    // 0. This runs even while the overlay is off, so switching it on in the middle of a pattern
    // still draws the chain from where the pattern began.
    if (pattern.vector == -1 || (pattern.vector == 0 && pattern.distance == 0)) {
        float px, py;
        if (pattern.returnToOrigin) {
            px = pattern.originX;
            py = pattern.originY;
        } else {
            px = (map ? map->worldX : 0) + x;
            py = (map ? map->worldY : 0) + y;
        }
        patternLineStartX = patternLineEndX = px;
        patternLineStartY = patternLineEndY = py;
    }
    const std::int32_t count = movementPattern ? movementPattern->GetVectorCount() : 0;
    if (!showMovementPattern || pattern.vector == -1 || count < 1) return;
    // The chain is drawn from the stored points; they stay where the pattern began.
    float sx = patternLineStartX, sy = patternLineStartY;
    float ex = patternLineEndX, ey = patternLineEndY;
    // Moves a point along vector i by its unit direction times its length. A vector that cannot be
    // fetched leaves the point where it is.
    auto step = [this](std::int32_t i, float& px, float& py) {
        if (const MovementPattern::Vector* v = movementPattern->GetVector(i)) {
            px += v->ux * v->length;
            py += v->uy * v->length;
        }
    };
    SpriteWorld& w = GetSpriteWorld();
    // Both points begin at the same place and the start point follows one vector behind the end
    // point. From (0, 0) with vectors (10, 0) and (0, 5), the first pass draws to (10, 0), and the
    // second moves the start to (10, 0) and the end to (10, 5).
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0) step(i - 1, sx, sy);
        step(i, ex, ey);
        w.DrawLine(sx, sy, ex, ey, colour);
    }
}
