// Rays: whether a sprite could stand some pixels to one side, against the
// other sprites of the level or the shapes of its map. The walkers of the
// game steer by these.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionGeometry.h"
#include "engine/world/SpriteCollisionIndex.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

using namespace sprite_collision;

namespace {

constexpr float kProbeStep = 3.0f;
constexpr float kProbeResolution = 3.0f;

struct RayVector {
    float ux, uy;
};
constexpr RayVector kRayVectors[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The box at a position and that box moved by the probe step, joined.
Rect ProbeBox(const Rect& r, float px, float py, float stepX, float stepY) {
    const Rect at = PlacedBox(r, px, py);
    const Rect moved = ShiftedBox(at, stepX, stepY);
    return Rect{std::min(at.left, moved.left), std::min(at.top, moved.top), std::max(at.right, moved.right),
                std::max(at.bottom, moved.bottom)};
}

}  // namespace

template <class Probe>
auto Sprite::WithRayOffset(std::uint32_t direction, std::uint32_t distance, Probe probe) -> decltype(probe()) {
    float& axis = direction == RIGHT || direction == LEFT ? x : y;
    // The exact old value goes back: x + d - d is not x in floats, and a
    // walker asks several rays every frame.
    const float saved = axis;
    const float d = static_cast<float>(distance);
    axis = direction == RIGHT || direction == DOWN ? axis + d : axis - d;
    auto result = probe();
    axis = saved;
    // The probe may have brought the collision index up to date while the
    // sprite stood aside: it looks at the sprite again.
    NoteCollisionChange();
    return result;
}

Sprite* Sprite::RayTestSprites(std::uint32_t direction, std::uint32_t distance, const char* otherName) {
    if (direction > UP) return nullptr;
    const RayVector u = kRayVectors[direction];
    return WithRayOffset(direction, distance, [&] {
        return ProbeSprites(u.ux, u.uy, u.ux * kProbeStep, u.uy * kProbeStep, otherName);
    });
}

bool Sprite::RayTestMap(std::uint32_t direction, std::uint32_t distance, std::int32_t collisionId) {
    if (direction > UP) return false;
    const RayVector u = kRayVectors[direction];
    return WithRayOffset(direction, distance, [&] {
        const float sx = u.ux * kProbeStep, sy = u.uy * kProbeStep;
        return collisionId == -1 ? ProbeMap(u.ux, u.uy, sx, sy) : ProbeMapCollisionId(u.ux, u.uy, sx, sy, collisionId);
    });
}

bool Sprite::RayTest(std::uint32_t direction, std::uint32_t distance, std::uint32_t mode) {
    switch (mode) {
    case 0:
        return RayTestSprites(direction, distance, nullptr) != nullptr;
    case 1:
        return RayTestMap(direction, distance, -1);
    case 2:
        return RayTestSprites(direction, distance, nullptr) != nullptr || RayTestMap(direction, distance, -1);
    default:
        return false;
    }
}

Sprite* Sprite::ProbeSprites(float unitX, float unitY, float stepX, float stepY, const char* otherName) {
    if (priority == kCursorSpritePriority) return nullptr;
    const Frame* mine = CurrentFrame();
    if (!mine) return nullptr;
    const std::int32_t flip = FlipIndexOf(flippedX, flippedY);
    const Rect swept = ProbeBox(mine->collisionRect[flip], x, y, stepX, stepY);
    const NodeList& own = mine->shapes[flip];
    enum class Met { No, It, Blocked };
    // A sprite whose box meets the sweep: met, passed, or in the way
    // without shapes (which ends the search with nothing).
    auto meet = [&](Sprite* other, const Frame* theirs) {
        // The name last: most sprites are out of the way already.
        if (otherName && std::strcmp(other->name.c_str(), otherName) != 0) return Met::No;
        if (collisionType == 1) return Met::It;
        const NodeList& theirShapes = theirs->shapes[FlipIndexOf(other->flippedX, other->flippedY)];
        if (own.IsEmpty() || theirShapes.IsEmpty()) return Met::Blocked;
        for (node* fn = own.First(); !fn->IsEnd(); fn = fn->Next()) {
            auto& mover = static_cast<CollisionShape&>(*fn);
            if (mover.GetShapeType() == kShapeSegment && NormalDot(static_cast<CollisionSegment&>(mover), unitX, unitY) < 0)
                continue;
            for (node* mn = theirShapes.First(); !mn->IsEnd(); mn = mn->Next()) {
                auto& shape = static_cast<CollisionShape&>(*mn);
                if (shape.GetShapeType() == kShapeSegment &&
                    NormalDot(static_cast<CollisionSegment&>(shape), unitX, unitY) > 0)
                    continue;
                if (Sweep(mover, shape, x, y, other->x, other->y, stepX, stepY, kProbeResolution)) return Met::It;
            }
        }
        return Met::No;
    };
    // Every sprite of the display lists, in their order.
    auto walk = [&]() -> Sprite* {
        SpriteWorld& world = GetSpriteWorld();
        for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
            NodeList* list = world.DisplayList(i);
            if (!list) continue;
            for (node* n = list->First(); !n->IsEnd(); n = n->Next()) {
                // Display lists hold sprites only (their readers refuse anything else).
                auto* other = static_cast<Sprite*>(n);
                if (other == this) continue;
                if (other->priority == kCursorSpritePriority || other->inactive) continue;
                const Frame* theirs = other->CurrentFrame();
                if (!theirs) continue;
                const Rect box =
                    PlacedBox(theirs->collisionRect[FlipIndexOf(other->flippedX, other->flippedY)], other->x, other->y);
                if (!RectsOverlap(box, swept)) continue;
                const Met m = meet(other, theirs);
                if (m != Met::No) return m == Met::It ? other : nullptr;
            }
        }
        return nullptr;
    };
    // During the frame's walk the collision index has every sprite's frame
    // and box at hand, in the same order.
    const std::vector<SpriteCollisionIndex::Obstacle>* held = TheSpriteCollisionIndex().Probeable();
    if (!held) return walk();
    Sprite* found = nullptr;
    for (const SpriteCollisionIndex::Obstacle& o : *held) {
        if (!o.probeable || o.sprite == this || !RectsOverlap(o.probeBox, swept)) continue;
        const Met m = meet(o.sprite, o.probeFrame);
        if (m == Met::No) continue;
        found = m == Met::It ? o.sprite : nullptr;
        break;
    }
#ifdef QUORVEL_CHECKS
    // Check builds: the index found what walking every sprite finds.
    if (walk() != found) {
        std::fprintf(stderr,
                     "sprite collision index out of date for the probe of \"%s\" (a sprite changed without "
                     "telling the index: use Sprite's setters)\n",
                     GetName());
        std::abort();
    }
#endif
    return found;
}

bool Sprite::ProbeMap(float unitX, float unitY, float stepX, float stepY) {
    return ProbeMapShapes(unitX, unitY, stepX, stepY, false, 0);
}

bool Sprite::ProbeMapCollisionId(float unitX, float unitY, float stepX, float stepY, std::int32_t collisionId) {
    return ProbeMapShapes(unitX, unitY, stepX, stepY, true, collisionId);
}

bool Sprite::ProbeMapShapes(float unitX, float unitY, float stepX, float stepY, bool filter,
                            std::int32_t collisionId) {
    if (priority == kCursorSpritePriority || !map) return false;
    const Frame* mine = CurrentFrame();
    if (!mine) return false;
    const Map& m = *map;
    const float px = m.worldX + x, py = m.worldY + y;
    const std::int32_t flip = FlipIndexOf(flippedX, flippedY);
    const Rect swept = ProbeBox(mine->collisionRect[flip], px, py, stepX, stepY);
    const MapCells cells = CellsUnder(m, ToBox(swept));
    const std::uint32_t wantedId = static_cast<std::uint32_t>(collisionId);
    // The pre-test: the shape counts for this probe and reaches the box.
    auto counts = [&](CollisionShape& shape) {
        if (shape.GetShapeType() == kShapeSegment) {
            auto& s = static_cast<CollisionSegment&>(shape);
            if (filter && s.collisionId != wantedId) return false;
            return SegmentTouches(s, cells.clamped) && NormalDot(s, unitX, unitY) <= 0;
        }
        auto& c = static_cast<CollisionCircle&>(shape);
        if (filter && c.collisionId != wantedId) return false;
        return CircleTouches(c, cells.clamped);
    };
    bool found = false;
    if (collisionType == 1) {
        ForEachCellShape(m, cells.range, [&](CollisionShape& shape) {
            if (!found && counts(shape)) found = true;
        });
        return found;
    }
    const NodeList& own = mine->shapes[flip];
    for (node* fn = own.First(); !fn->IsEnd() && !found; fn = fn->Next()) {
        auto& mover = static_cast<CollisionShape&>(*fn);
        if (mover.GetShapeType() == kShapeSegment &&
            NormalDot(static_cast<CollisionSegment&>(mover), unitX, unitY) < 0)
            continue;
        ForEachCellShape(m, cells.range, [&](CollisionShape& shape) {
            if (found || !counts(shape)) return;
            if (Sweep(mover, shape, px, py, m.worldX, m.worldY, stepX, stepY, kProbeResolution)) found = true;
        });
    }
    return found;
}
