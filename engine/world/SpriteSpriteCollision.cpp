// Sprites swept against each other: the impact and contact surface as on the
// map, pushes of bouncing sprites, and the touch records the game's
// conditions read every frame.
#include <algorithm>
#include <cstring>

#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionGeometry.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

using namespace sprite_collision;

void Sprite::CollideWithSprites(Map* passMap) {
    if (!collidesWithSprites || !collidable) return;
    SpriteWorld& world = GetSpriteWorld();
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        if (i == displayList && !collidesInOwnDisplayList) continue;
        NodeList* list = world.DisplayList(i);
        if (!list) continue;
        for (node* n = list->First(); !n->IsEnd(); n = n->Next()) {
            auto* other = dynamic_cast<Sprite*>(n);
            if (!other || other == this || !other->collidable || other->inactive || other->map != passMap) continue;
            CollideWithSprite(*other);
        }
    }
}

void Sprite::CollideWithSprite(Sprite& other) {
    // The cursor sprite is met only in its own step.
    if (other.priority == kCursorSpritePriority) return;
    const bool cursor = priority == kCursorSpritePriority;
    const float px = cursor || !map ? x : map->worldX + x;
    const float py = cursor || !map ? y : map->worldY + y;
    const float ox = (other.map ? other.map->worldX : 0.0f) + other.x;
    const float oy = (other.map ? other.map->worldY : 0.0f) + other.y;
    if (collisionType == 1 || other.collisionType == 1) CollideWithSpriteBox(other, px, py, ox, oy);
    else CollideWithSpriteShapes(other, px, py, ox, oy);
}

void Sprite::RecordTouch(Sprite& other) {
    if (touchedNames.size() < kTouchLimit) touchedNames.push_back(other.name);
    if (other.touchedNames.size() < kTouchLimit) other.touchedNames.push_back(name);
    if (touchedSprites.size() < kTouchLimit) touchedSprites.push_back(&other);
    if (other.touchedSprites.size() < kTouchLimit) other.touchedSprites.push_back(this);
}

bool Sprite::HasCollidedWith(const char* otherName) const {
    if (!otherName) return !touchedNames.empty();
    return std::any_of(touchedNames.begin(), touchedNames.end(),
                       [otherName](const String& n) { return std::strcmp(n.c_str(), otherName) == 0; });
}

void Sprite::CollideWithSpriteBox(Sprite& other, float px, float py, float ox, float oy) {
    const Frame* mine = CurrentFrame();
    const Frame* theirs = other.CurrentFrame();
    if (!mine || !theirs) return;
    const Rect obstacle = PlacedBox(theirs->collisionRect[FlipIndexOf(other.flippedX, other.flippedY)], ox, oy);
    const Rect start = PlacedBox(mine->collisionRect[FlipIndexOf(flippedX, flippedY)], px, py);
    const float step = BoxSampleStep(speed);
    const float limit = 1.0f + step;
    float t = 0;
    do {
        const float next = t + step;
        const Rect moved = ShiftedBox(start, next * velocityX, next * velocityY);
        if (RectsOverlap(obstacle, SweptBox(start, moved))) {
            if (!passThroughSprites && !other.passThroughSprites) {
                const float candidate =
                    (speed <= 1 && 1 - step <= t && t <= 1 + step) ? 0.0f : std::max(t - step, 0.0f);
                if (candidate < timeOfImpact) timeOfImpact = candidate;
                contactSegment = CollisionSegment();
            }
            RecordTouch(other);
            return;
        }
        t = next;
    } while (t <= limit);
}

void Sprite::CollideWithSpriteShapes(Sprite& other, float px, float py, float ox, float oy) {
    const Frame* mine = CurrentFrame();
    const Frame* theirs = other.CurrentFrame();
    if (!mine || !theirs) return;
    const std::int32_t flip = FlipIndexOf(flippedX, flippedY);
    const std::int32_t otherFlip = FlipIndexOf(other.flippedX, other.flippedY);
    const Rect start = PlacedBox(mine->collisionRect[flip], px, py);
    const Rect swept = SweptBox(start, ShiftedBox(start, velocityX, velocityY));
    const Rect obstacle = PlacedBox(theirs->collisionRect[otherFlip], ox, oy);
    const NodeList& own = mine->shapes[flip];
    const NodeList& theirShapes = theirs->shapes[otherFlip];
    if (!RectsOverlap(obstacle, swept) || own.IsEmpty() || theirShapes.IsEmpty()) return;

    for (node* n = theirShapes.First(); !n->IsEnd(); n = n->Next()) ResetSweep(static_cast<CollisionShape&>(*n));

    const bool blocking = !passThroughSprites && !other.passThroughSprites;
    const bool canPush = (directionX != 0 || directionY != 0) && other.bounce;
    bool segmentHit = false;
    bool touched = false;
    for (node* fn = own.First(); !fn->IsEnd(); fn = fn->Next()) {
        auto& mover = static_cast<CollisionShape&>(*fn);
        ResetSweep(mover);
        const bool moverIsSegment = mover.GetShapeType() == kShapeSegment;
        if (moverIsSegment && NormalDot(static_cast<CollisionSegment&>(mover), directionX, directionY) < 0) continue;
        bool hitAny = false;
        for (node* mn = theirShapes.First(); !mn->IsEnd(); mn = mn->Next()) {
            auto& shape = static_cast<CollisionShape&>(*mn);
            const bool obstacleIsSegment = shape.GetShapeType() == kShapeSegment;
            if (obstacleIsSegment && NormalDot(static_cast<CollisionSegment&>(shape), directionX, directionY) > 0)
                continue;
            float motionX = velocityX, motionY = velocityY;
            if (moverIsSegment && obstacleIsSegment && motionX == 0 && motionY == 0) {
                const auto& fs = static_cast<CollisionSegment&>(mover);
                motionX = fs.normalX;
                motionY = fs.normalY;
            }
            if (!Sweep(mover, shape, px, py, ox, oy, motionX, motionY, speed)) continue;
            const float moverToi = TimeOfImpactOf(mover);
            const bool earliest = moverToi <= timeOfImpact;
            if (moverIsSegment && obstacleIsSegment) {
                auto& fs = static_cast<CollisionSegment&>(mover);
                auto& ms = static_cast<CollisionSegment&>(shape);
                segmentHit = true;
                if (blocking && earliest) timeOfImpact = moverToi;
                if (ms.endPointInside) fs.endPointInside = 1;
                if (!passThroughSprites && canPush) {
                    other.directionX = -ms.normalX;
                    other.directionY = -ms.normalY;
                }
            } else if (moverIsSegment) {
                auto& mc = static_cast<CollisionCircle&>(shape);
                if (ContactSet(mc.contactX, mc.contactY) && blocking) {
                    if (earliest) {
                        timeOfImpact = moverToi;
                        contactSegment.directionX = mc.contactX;
                        contactSegment.directionY = mc.contactY;
                        contactSegment.normalX = -mc.contactY;
                        contactSegment.normalY = mc.contactX;
                    }
                    if (canPush) {
                        other.directionX = mc.contactY;
                        other.directionY = -mc.contactX;
                    }
                }
            } else if (obstacleIsSegment) {
                auto& ms = static_cast<CollisionSegment&>(shape);
                if (blocking) {
                    if (ContactSet(ms.contactX, ms.contactY)) {
                        if (earliest) {
                            timeOfImpact = moverToi;
                            contactSegment.directionX = ms.contactX;
                            contactSegment.directionY = ms.contactY;
                            contactSegment.normalX = -ms.contactY;
                            contactSegment.normalY = ms.contactX;
                        }
                        if (canPush) {
                            other.directionX = ms.contactY;
                            other.directionY = -ms.contactX;
                        }
                    } else {
                        if (earliest) {
                            timeOfImpact = moverToi;
                            contactSegment = ms;
                            contactSegment.directionX = ms.directionX;
                            contactSegment.directionY = ms.directionY;
                            contactSegment.normalX = -ms.directionY;
                            contactSegment.normalY = ms.directionX;
                        }
                        if (canPush) {
                            other.directionX = -ms.normalX;
                            other.directionY = -ms.normalY;
                        }
                    }
                }
            } else {
                auto& mc = static_cast<CollisionCircle&>(shape);
                if (ContactSet(mc.contactX, mc.contactY) && blocking) {
                    if (earliest) {
                        timeOfImpact = moverToi;
                        contactSegment.directionX = -mc.contactY;
                        contactSegment.directionY = mc.contactX;
                        contactSegment.normalX = -mc.contactX;
                        contactSegment.normalY = -mc.contactY;
                    }
                    if (canPush) {
                        other.directionX = -mc.contactX;
                        other.directionY = -mc.contactY;
                    }
                }
            }
            hitAny = true;
            AddContact(spriteContactShapes, &shape, kContactLimit);
            if (!touched) {
                RecordTouch(other);
                touched = true;
            }
        }
        if (hitAny && hitFrameShapes.size() < kContactLimit) hitFrameShapes.push_back(&mover);
    }
    // A pair that passes through leaves the contact surface as it was.
    if (segmentHit && blocking && !touchedNames.empty()) SelectContactSegment(spriteContactShapes);
}
