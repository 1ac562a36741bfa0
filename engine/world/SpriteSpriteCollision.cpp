// Sprites swept against each other: the impact and contact surface as on the
// map, pushes of bouncing sprites, and the touch records the game's
// conditions read every frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionGeometry.h"
#include "engine/world/SpriteCollisionIndex.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

using namespace sprite_collision;

namespace {

// The boxes a step from this side can test: the swept boxes of the box mode
// go at most three velocities far (the last sample lies below 1 + 2 steps),
// the shape mode's one; a pixel more on each side covers the truncation.
SpriteCollisionIndex::Reach ReachOf(const SpriteSweepSide& side, float vx, float vy) {
    // With a box from 10 to 42 and vx = -5, dx is -15, so left becomes 10 - 15 - 2 = -7 and right
    // 42 + 0 + 2 = 44.
    SpriteCollisionIndex::Reach r;
    constexpr double kSamples = 3.0;
    constexpr double kMargin = 2.0;
    // Beyond this the float sums of the sweep lose whole pixels: every sprite is tried.
    constexpr double kExact = 4194304.0;
    const Rect& b = side.box;
    const double dx = kSamples * vx, dy = kSamples * vy;
    r.left = std::min(b.left, b.right) + std::min(dx, 0.0) - kMargin;
    r.right = std::max(b.left, b.right) + std::max(dx, 0.0) + kMargin;
    r.top = std::min(b.top, b.bottom) + std::min(dy, 0.0) - kMargin;
    r.bottom = std::max(b.top, b.bottom) + std::max(dy, 0.0) + kMargin;
    // The comparisons are negated as a whole, so a NaN bound, which fails each <, also falls back
    // to trying every sprite.
    r.everywhere = !(std::fabs(r.left) < kExact && std::fabs(r.right) < kExact && std::fabs(r.top) < kExact &&
                     std::fabs(r.bottom) < kExact);
    return r;
}

}  // namespace

// Fills one side of a sweep. Without a frame it returns false and leaves the other fields unset,
// so they must not be read then.
bool Sprite::SweepSide(SpriteSweepSide* side, bool mover) const {
    side->frame = CurrentFrame();
    if (!side->frame) return false;
    side->flip = FlipIndexOf(flippedX, flippedY);
    // The cursor sprite's own position is its world position, as the mover.
    const bool own = mover && (priority == kCursorSpritePriority || !map);
    // An obstacle's position counts from its map's origin: with the map at 100 and x = 20 it
    // stands at 120.
    side->x = own ? x : (map ? map->worldX : 0.0f) + x;
    side->y = own ? y : (map ? map->worldY : 0.0f) + y;
    side->box = PlacedBox(side->frame->collisionRect[side->flip], side->x, side->y);
    return true;
}

// Takes its obstacles from the index or, when that does not serve passMap, from the display lists.
// Results gather in timeOfImpact, contactSegment and the touch lists, none of which is reset here.
void Sprite::CollideWithSprites(Map* passMap) {
    if (!collidesWithSprites || !collidable) return;
    SpriteSweepSide mine;
    // Without a frame no pair has an effect.
    if (!SweepSide(&mine, true)) return;
    SpriteCollisionIndex& index = TheSpriteCollisionIndex();
    if (index.Serves(passMap)) {
        for (const SpriteCollisionIndex::Obstacle* o : index.Candidates(*this, ReachOf(mine, velocityX, velocityY))) {
            SpriteSweepSide theirs;
            theirs.frame = o->frame;
            theirs.flip = FlipIndexOf(o->sprite->flippedX, o->sprite->flippedY);
            theirs.x = passMap->worldX + o->sprite->x;
            theirs.y = passMap->worldY + o->sprite->y;
            theirs.box = o->box;
            CollideWithSprite(*o->sprite, mine, theirs);
        }
        return;
    }
    // Outside the frame's walk: every sprite of the display lists.
    SpriteWorld& world = GetSpriteWorld();
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        if (i == displayList && !collidesInOwnDisplayList) continue;
        NodeList* list = world.DisplayList(i);
        if (!list) continue;
        // Display lists hold sprites only.
        for (node* n = list->First(); !n->IsEnd(); n = n->Next()) {
            auto* other = static_cast<Sprite*>(n);
            if (other == this || !other->collidable || other->inactive || other->map != passMap) continue;
            if (other->priority == kCursorSpritePriority) continue;
            SpriteSweepSide theirs;
            if (other->SweepSide(&theirs, false)) CollideWithSprite(*other, mine, theirs);
        }
    }
}

// Tests a single pair. It does not look at collidable, inactive or the maps, so a caller has to
// settle these beforehand.
void Sprite::CollideWithSprite(Sprite& other) {
    // The cursor sprite is met only in its own step.
    if (other.priority == kCursorSpritePriority) return;
    SpriteSweepSide mine, theirs;
    if (!SweepSide(&mine, true) || !other.SweepSide(&theirs, false)) return;
    CollideWithSprite(other, mine, theirs);
}

void Sprite::CollideWithSprite(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs) {
    if (collisionType == 1 || other.collisionType == 1) CollideWithSpriteBox(other, mine, theirs);
    else CollideWithSpriteShapes(other, mine, theirs);
}

// A touch is entered on both sprites. Each of the four lists is capped by itself and drops further
// touches once full. Duplicates are not filtered, so the callers see to it that one test records a
// pair once.
void Sprite::RecordTouch(Sprite& other) {
    if (touchedNames.size() < kTouchLimit) touchedNames.push_back(other.name);
    if (other.touchedNames.size() < kTouchLimit) other.touchedNames.push_back(name);
    if (touchedSprites.size() < kTouchLimit) touchedSprites.push_back(&other);
    if (other.touchedSprites.size() < kTouchLimit) other.touchedSprites.push_back(this);
}

// A null name asks whether anything was touched at all; otherwise the whole name must match, case
// included.
bool Sprite::HasCollidedWith(const char* otherName) const {
    if (!otherName) return !touchedNames.empty();
    return std::any_of(touchedNames.begin(), touchedNames.end(),
                       [otherName](const String& n) { return std::strcmp(n.c_str(), otherName) == 0; });
}

// Box mode tests the box swept from the start to each sample of the motion. At a step of 0.25 the
// limit is 1.25, so without a hit the samples run from 0.25 up to 1.5. The step must be above 0
// for the loop to end.
void Sprite::CollideWithSpriteBox(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs) {
    const Rect& obstacle = theirs.box;
    const Rect& start = mine.box;
    const float step = BoxSampleStep(speed);
    const float limit = 1.0f + step;
    float t = 0;
    do {
        const float next = t + step;
        const Rect moved = ShiftedBox(start, next * velocityX, next * velocityY);
        if (RectsOverlap(obstacle, SweptBox(start, moved))) {
            if (!passThroughSprites && !other.passThroughSprites) {
                // At a hit, t is the last clear sample and the impact is set one further step
                // back: with step 0.25 and a hit at 1.0, t is 0.75 and the candidate 0.5. A hit in
                // the first sample gives max(-0.25, 0) = 0.
                const float candidate =
                    (speed <= 1 && 1 - step <= t && t <= 1 + step) ? 0.0f : std::max(t - step, 0.0f);
                if (candidate < timeOfImpact) timeOfImpact = candidate;
                contactSegment = CollisionSegment();
            }
            // Sprites that pass through are recorded too; the return keeps it to one touch.
            RecordTouch(other);
            return;
        }
        t = next;
    } while (t <= limit);
}

// Shape mode sweeps each shape of this sprite against each of the other's and keeps the earliest
// impact, with the surface that belongs to it.
void Sprite::CollideWithSpriteShapes(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs) {
    const float px = mine.x, py = mine.y, ox = theirs.x, oy = theirs.y;
    const Rect& start = mine.box;
    const Rect swept = SweptBox(start, ShiftedBox(start, velocityX, velocityY));
    const Rect& obstacle = theirs.box;
    const NodeList& own = mine.frame->shapes[mine.flip];
    const NodeList& theirShapes = theirs.frame->shapes[theirs.flip];
    if (!RectsOverlap(obstacle, swept) || own.IsEmpty() || theirShapes.IsEmpty()) return;

    // Contact values are read back from the shapes after Sweep, so those of an earlier pair must
    // not be taken for this one's.
    for (node* n = theirShapes.First(); !n->IsEnd(); n = n->Next()) ResetSweep(static_cast<CollisionShape&>(*n));

    // One passing side is enough to lift the block. Contacts and touches are still recorded then.
    const bool blocking = !passThroughSprites && !other.passThroughSprites;
    const bool canPush = (directionX != 0 || directionY != 0) && other.bounce;
    bool segmentHit = false;
    bool touched = false;
    for (node* fn = own.First(); !fn->IsEnd(); fn = fn->Next()) {
        auto& mover = static_cast<CollisionShape&>(*fn);
        ResetSweep(mover);
        const bool moverIsSegment = mover.GetShapeType() == kShapeSegment;
        // Segments facing away from the motion drop out. Moving right, direction (1, 0), a mover
        // normal of (-1, 0) gives -1 and is skipped; the obstacle test below is mirrored and skips
        // (1, 0). Without a direction the product is 0 and both stay.
        if (moverIsSegment && NormalDot(static_cast<CollisionSegment&>(mover), directionX, directionY) < 0) continue;
        bool hitAny = false;
        for (node* mn = theirShapes.First(); !mn->IsEnd(); mn = mn->Next()) {
            auto& shape = static_cast<CollisionShape&>(*mn);
            const bool obstacleIsSegment = shape.GetShapeType() == kShapeSegment;
            if (obstacleIsSegment && NormalDot(static_cast<CollisionSegment&>(shape), directionX, directionY) > 0)
                continue;
            float motionX = velocityX, motionY = velocityY;
            // Without motion two segments would have nothing to sweep along, so the mover's normal
            // stands in and a resting sprite can still report its contact.
            if (moverIsSegment && obstacleIsSegment && motionX == 0 && motionY == 0) {
                const auto& fs = static_cast<CollisionSegment&>(mover);
                motionX = fs.normalX;
                motionY = fs.normalY;
            }
            if (!Sweep(mover, shape, px, py, ox, oy, motionX, motionY, speed)) continue;
            const float moverToi = TimeOfImpactOf(mover);
            // On a tie the later shape wins, surface included, because the comparison is <=.
            const bool earliest = moverToi <= timeOfImpact;
            if (moverIsSegment && obstacleIsSegment) {
                auto& fs = static_cast<CollisionSegment&>(mover);
                auto& ms = static_cast<CollisionSegment&>(shape);
                segmentHit = true;
                if (blocking && earliest) timeOfImpact = moverToi;
                if (ms.endPointInside) fs.endPointInside = 1;
                if (!passThroughSprites && canPush) {
                    // The push runs against the obstacle's normal: a face with normal (-1, 0), met
                    // while moving right, sends the other sprite to (1, 0).
                    other.directionX = -ms.normalX;
                    other.directionY = -ms.normalY;
                }
            } else if (moverIsSegment) {
                // The circle's contact vector is taken as the direction of the surface. For (0, 1)
                // the normal is (-1, 0) and the push goes the opposite way, (1, 0).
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
                        // Without a contact vector the segment itself is the surface. Its normal
                        // is rebuilt from the direction, so (0, 1) yields (-1, 0) whatever normal
                        // was stored.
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
                // Between two circles the contact vector lies along the normal, not along the
                // surface: (1, 0) gives direction (0, 1) and normal (-1, 0).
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
