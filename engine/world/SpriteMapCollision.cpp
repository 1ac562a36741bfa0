// A sprite's per-frame collision record and its sweep against the shapes of
// its map: the time of impact, the contact surface and the shapes touched.
#include <algorithm>

#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionGeometry.h"
#include "engine/world/SpriteData.h"

using namespace sprite_collision;

// With clearLists false, the contact lists and mapContact survive and only the time of impact and
// the contact surface start afresh.
void Sprite::ResetCollisionRecord(bool clearLists) {
    if (clearLists) {
        // Emptied in place: the record is reset for every sprite every frame.
        touchedNames.clear();
        hitFrameShapes.clear();
        mapContacts.clear();
        spriteContactShapes.clear();
        touchedSprites.clear();
        mapContact = 0;
    }
    timeOfImpact = kNoImpact;
    if (contactSegment.IsSet()) contactSegment = CollisionSegment();
}

// The cursor sprite collides with the map passed in, and its x and y are used as they are. Other
// sprites ignore passMap and use their own map, whose world position is added. Collision type 1
// selects the box test; every other value selects the shape sweep.
void Sprite::CollideWithMap(Map* passMap) {
    const bool cursor = priority == kCursorSpritePriority;
    Map* m = cursor ? passMap : map;
    if (!m) return;
    const float px = cursor ? x : m->worldX + x;
    const float py = cursor ? y : m->worldY + y;
    if (collisionType == 1) CollideWithMapBox(*m, px, py);
    else CollideWithMapShapes(*m, px, py);
}

// Samples the move at growing times t and tests the whole area covered since the start, not just
// the box at t, so a thin shape between two samples is not jumped over. The first sample that
// meets a blocking shape ends the search.
void Sprite::CollideWithMapBox(Map& m, float px, float py) {
    const Frame* f = CurrentFrame();
    if (!f) return;
    const Rect& r = f->collisionRect[FlipIndexOf(flippedX, flippedY)];
    const Box start{static_cast<float>(r.left) + px, static_cast<float>(r.top) + py,
                    static_cast<float>(r.right) + px, static_cast<float>(r.bottom) + py};
    const float step = BoxSampleStep(speed);
    // The extra step makes sure the end of the move is covered when the step does not divide it
    // evenly: a step of 0.3 samples 0, 0.3, 0.6, 0.9 and 1.2. The step must be above 0, or the
    // loop would not advance.
    const float limit = 1.0f + step;
    const bool passing = passThroughMap != 0;
    for (float t = 0; t < limit; t += step) {
        const Box moved{start.left + t * velocityX, start.top + t * velocityY, start.right + t * velocityX,
                        start.bottom + t * velocityY};
        Box swept;
        // Each axis joins the start box and the moved box by the sign of the motion, so the edges
        // stay in order whichever way the sprite goes.
        if (start.left < moved.left) {
            swept.left = start.left;
            swept.right = moved.right;
        } else {
            swept.left = moved.left;
            swept.right = start.right;
        }
        if (start.top < moved.top) {
            swept.top = start.top;
            swept.bottom = moved.bottom;
        } else {
            swept.top = moved.top;
            swept.bottom = start.bottom;
        }
        const MapCells cells = CellsUnder(m, swept);
        // The grid's copies are in map coordinates.
        const Box local{swept.left - m.worldX, swept.top - m.worldY, swept.right - m.worldX, swept.bottom - m.worldY};
        ForEachCellShape(m, cells.range, [&](CollisionShape& shape) {
            bool touched;
            bool blocks;
            if (shape.GetShapeType() == kShapeSegment) {
                auto& s = static_cast<CollisionSegment&>(shape);
                // A surface the sprite is moving away from does not count. A sprite without a
                // direction gets 0 from the product and so still touches surfaces on every side.
                touched = SegmentTouches(s, local) && NormalDot(s, directionX, directionY) <= 0;
                blocks = !(s.passThrough & 1) && !passing;
                if (touched && blocks) {
                    // The time is set back one step, to the last sample known to be clear: a touch
                    // at t 0.5 with step 0.25 gives 0.25, and a touch at t 0 stays 0. A sprite of
                    // speed 1 or less that touches within a step of the full move is stopped
                    // outright.
                    const float candidate =
                        (speed <= 1 && 1 - step <= t && t <= 1 + step) ? 0.0f : std::max(t - step, 0.0f);
                    if (candidate < timeOfImpact) timeOfImpact = candidate;
                }
            } else {
                auto& c = static_cast<CollisionCircle&>(shape);
                touched = CircleTouches(c, local);
                blocks = !(c.passThrough & 1) && !passing;
                // A blocking circle stops the sprite where it stands; no partial move is worked
                // out for it.
                if (touched && blocks) timeOfImpact = 0;
            }
            if (!touched) return;
            mapContact = 1;
            // The box test finds contacts but no contact surface, so the segment is left unset.
            contactSegment = CollisionSegment();
            AddContact(mapContacts, &shape, kContactLimit);
        });
        // Tested after all cells of the sample were visited, so every shape touched at the
        // blocking moment is offered to the contact list. Shapes that let the sprite pass leave
        // the time alone and the sampling goes on.
        if (timeOfImpact < kNoImpact) break;
    }
}

// Sweeps each own shape of the current flip state against each map shape under the swept box.
// Every hit is noted as a contact, but only a blocking one may lower timeOfImpact. Circle pairings
// set the contact surface on the spot; segment pairs leave that choice to SelectContactSegment.
void Sprite::CollideWithMapShapes(Map& m, float px, float py) {
    const Frame* f = CurrentFrame();
    if (!f) return;
    const std::int32_t flip = FlipIndexOf(flippedX, flippedY);
    const NodeList& own = f->shapes[flip];
    const Rect start = PlacedBox(f->collisionRect[flip], px, py);
    const Rect end = ShiftedBox(start, velocityX, velocityY);
    const Rect swept = SweptBox(start, end);
    if (own.IsEmpty()) return;
    const MapCells cells = CellsUnder(m, ToBox(swept));
    // The results of a sweep are read back from the shapes themselves, so values left by an
    // earlier sprite or frame must be gone before the first pair is tested.
    ForEachCellShape(m, cells.range, [](CollisionShape& s) { ResetSweep(s); });

    const float wx = m.worldX, wy = m.worldY;
    const bool mapPasses = passThroughMap != 0;
    bool segmentHit = false;
    for (node* n = own.First(); !n->IsEnd(); n = n->Next()) {
        auto& mover = static_cast<CollisionShape&>(*n);
        ResetSweep(mover);
        const bool moverIsSegment = mover.GetShapeType() == kShapeSegment;
        // Only own segments that lead the motion are swept, while the map segments below must face
        // against it. Moving right, direction (1, 0), an own normal of (1, 0) is kept and (-1, 0)
        // is skipped; for the map it is the reverse. At rest both products are 0 and nothing is
        // skipped.
        if (moverIsSegment && NormalDot(static_cast<CollisionSegment&>(mover), directionX, directionY) < 0) continue;
        bool hitAny = false;
        ForEachCellShape(m, cells.range, [&](CollisionShape& shape) {
            const bool obstacleIsSegment = shape.GetShapeType() == kShapeSegment;
            std::uint8_t passBit;
            if (obstacleIsSegment) {
                auto& s = static_cast<CollisionSegment&>(shape);
                if (!SegmentTouches(s, cells.clamped) || NormalDot(s, directionX, directionY) > 0) return;
                passBit = s.passThrough;
            } else {
                auto& c = static_cast<CollisionCircle&>(shape);
                if (!CircleTouches(c, cells.clamped)) return;
                passBit = c.passThrough;
            }
            float motionX = velocityX, motionY = velocityY;
            if (moverIsSegment && obstacleIsSegment && motionX == 0 && motionY == 0) {
                // At rest an own segment is swept along its normal.
                const auto& fs = static_cast<CollisionSegment&>(mover);
                motionX = fs.normalX;
                motionY = fs.normalY;
            }
            if (!Sweep(mover, shape, px, py, wx, wy, motionX, motionY, speed)) return;
            hitAny = true;
            mapContact = 1;
            // Passing through, whether granted by the shape's low bit or by the sprite, keeps the
            // contact but leaves timeOfImpact unchanged.
            const bool passing = (passBit & 1) || mapPasses;
            const float moverToi = TimeOfImpactOf(mover);
            // Equal times count as earliest, so of several contacts at the same moment the one
            // visited last supplies the surface.
            const bool earliest = moverToi <= timeOfImpact;
            if (moverIsSegment && obstacleIsSegment) {
                auto& fs = static_cast<CollisionSegment&>(mover);
                auto& ms = static_cast<CollisionSegment&>(shape);
                segmentHit = true;
                if (earliest && !passing) timeOfImpact = moverToi;
                // Carried over to the own segment because SelectContactSegment looks for corner
                // hits among the own shapes.
                if (ms.endPointInside) fs.endPointInside = 1;
                AddContact(mapContacts, &shape, kContactLimit);
            } else if (moverIsSegment) {
                auto& mc = static_cast<CollisionCircle&>(shape);
                if (ContactSet(mc.contactX, mc.contactY) && earliest) {
                    if (!passing) timeOfImpact = moverToi;
                    contactSegment.directionX = mc.contactX;
                    contactSegment.directionY = mc.contactY;
                    // The normal is the direction turned by a quarter: direction (1, 0) gives
                    // normal (0, 1). The other pairings keep the same relation.
                    contactSegment.normalX = -mc.contactY;
                    contactSegment.normalY = mc.contactX;
                }
                AddContact(mapContacts, &shape, kContactLimit);
            } else if (obstacleIsSegment) {
                auto& ms = static_cast<CollisionSegment&>(shape);
                if (earliest) {
                    if (!passing) timeOfImpact = moverToi;
                    // The contact vector found by the sweep takes precedence; without one the
                    // surface runs along the map segment itself.
                    if (ContactSet(ms.contactX, ms.contactY)) {
                        contactSegment.directionX = ms.contactX;
                        contactSegment.directionY = ms.contactY;
                        contactSegment.normalX = -ms.contactY;
                        contactSegment.normalY = ms.contactX;
                        contactSegment.collisionId = ms.collisionId;
                    } else {
                        contactSegment.directionX = ms.directionX;
                        contactSegment.directionY = ms.directionY;
                        contactSegment.normalX = -ms.directionY;
                        contactSegment.normalY = ms.directionX;
                    }
                }
                AddContact(mapContacts, &shape, kContactLimit);
            } else {
                auto& mc = static_cast<CollisionCircle&>(shape);
                if (!ContactSet(mc.contactX, mc.contactY)) return;
                if (earliest) {
                    if (!passing) timeOfImpact = moverToi;
                    // Between two circles the contact vector is the normal, not the direction, so
                    // the direction is derived from it: normal (0, -1) gives direction (-1, 0).
                    contactSegment.directionX = mc.contactY;
                    contactSegment.directionY = -mc.contactX;
                    contactSegment.normalX = mc.contactX;
                    contactSegment.normalY = mc.contactY;
                }
                AddContact(mapContacts, &shape, kContactLimit);
            }
        });
        // Added after all map shapes were tried, so an own shape is listed once however many it
        // hit.
        if (hitAny && hitFrameShapes.size() < kContactLimit) hitFrameShapes.push_back(&mover);
    }
    // This must wait until all pairs are done, because it compares every segment touched. Without
    // a segment pair the surface set by the circle cases stands.
    if (mapContact && segmentHit) SelectContactSegment(mapContacts);
}

// Picks the surface that faces the motion most squarely, meaning the lowest NormalDot. Own
// segments with an end point inside take precedence, and map segments are compared only when there
// are none. A surface already set by a circle pairing takes part in the comparison and stays
// unless a segment beats it.
void Sprite::SelectContactSegment(const std::vector<CollisionShape*>& contacts) {
    const float dx = directionX, dy = directionY;
    bool cornerHit = false;
    for (CollisionShape* shape : hitFrameShapes) {
        if (shape->GetShapeType() != kShapeSegment) continue;
        const auto& own = static_cast<const CollisionSegment&>(*shape);
        if (!own.endPointInside) continue;
        cornerHit = true;
        // The own segment leads the motion, so it is reversed to act as the surface that opposes
        // the sprite.
        const CollisionSegment reversed = own.Reversed();
        if (!contactSegment.IsSet() || NormalDot(reversed, dx, dy) < NormalDot(contactSegment, dx, dy))
            contactSegment = reversed;
    }
    if (cornerHit) {
        if (timeOfImpact == 0) {
            // A product of exactly 1 or -1 means the surface runs parallel to the motion, so its
            // normal would not oppose the sprite. The normal is then turned against the motion:
            // moving (1, 0) along direction (1, 0) or (-1, 0) gives normal (-1, 0) in both cases.
            const float k = contactSegment.directionX * dx + contactSegment.directionY * dy;
            if (k == 1.0f) {
                contactSegment.normalX = -contactSegment.directionX;
                contactSegment.normalY = -contactSegment.directionY;
            } else if (k == -1.0f) {
                contactSegment.normalX = contactSegment.directionX;
                contactSegment.normalY = contactSegment.directionY;
            }
        }
        return;
    }
    for (CollisionShape* shape : contacts) {
        if (shape->GetShapeType() != kShapeSegment) continue;
        const auto& s = static_cast<const CollisionSegment&>(*shape);
        // Moving down, direction (0, 1), a floor with normal (0, -1) scores -1 and beats a wall
        // with normal (-1, 0), which scores 0.
        if (!contactSegment.IsSet() || NormalDot(s, dx, dy) < NormalDot(contactSegment, dx, dy))
            contactSegment = s;
    }
}
