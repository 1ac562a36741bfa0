/*
 * Finds when a moving circle first meets a segment or another circle, by sampling positions along
 * its motion and stopping at the first overlap. The results are split: the time goes into the
 * moving circle, the contact direction into the shape it meets. A miss returns false, leaves the
 * circle's time as it was, but has already reset the other shape's contact. The rest copies and
 * streams the same fields, sweep results included.
 */
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/world/CollisionShape.h"

KEL_DEFINE_CLASS(CollisionCircle, "CollisionCircle")
KEL_DEFINE_POOL(CollisionCircle)

CollisionCircle::CollisionCircle(float cx, float cy, float r, std::uint32_t id, std::uint8_t pass)
    : x(cx), y(cy), radius(r), collisionId(id), passThrough(pass) {}

CollisionCircle::CollisionCircle(const CollisionCircle& other) : CollisionShape() { CopyFrom(other); }

CollisionCircle& CollisionCircle::operator=(const CollisionCircle& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Copies geometry and sweep results but not the node's links or user data, so a copy belongs to no
// list. A new field must be added here and to Save and Load.
void CollisionCircle::CopyFrom(const CollisionCircle& c) {
    x = c.x;
    y = c.y;
    radius = c.radius;
    collisionId = c.collisionId;
    contactX = c.contactX;
    contactY = c.contactY;
    timeOfImpact = c.timeOfImpact;
    passThrough = c.passThrough;
}

node* CollisionCircle::Clone() const {
    auto* copy = new CollisionCircle(0, 0, 0, 0, 0);
    copy->CopyFrom(*this);
    return copy;
}

void CollisionCircle::Save(Stream& st) const {
    st.WriteF32(x);
    st.WriteF32(y);
    st.WriteF32(radius);
    st.WriteU32(collisionId);
    st.WriteF32(contactX);
    st.WriteF32(contactY);
    st.WriteF32(timeOfImpact);
    st.WriteU8(passThrough);
}

// Reads in exactly the order Save writes; the stream calls carry no field names, so a swap would
// mix up values.
void CollisionCircle::Load(Stream& st) {
    st.ReadF32(&x);
    st.ReadF32(&y);
    st.ReadF32(&radius);
    st.ReadU32(&collisionId);
    st.ReadF32(&contactX);
    st.ReadF32(&contactY);
    st.ReadF32(&timeOfImpact);
    st.ReadU8(&passThrough);
}

namespace {
// Motion (3, 4) gives (0.6, 0.8). No motion gives (0, 0) instead of a division by zero, and the
// dot products taken with it are then 0.
void UnitOf(float mx, float my, float& ux, float& uy) {
    ux = uy = 0;
    const float len = std::sqrt(mx * mx + my * my);
    if (len != 0) {
        ux = mx / len;
        uy = my / len;
    }
}
}  // namespace

bool CollisionCircle::SweepAgainstSegment(CollisionSegment& other, float offsetX, float offsetY, float otherOffsetX,
                                          float otherOffsetY, float motionX, float motionY, float steps) {
    other.contactX = kNoContact;
    other.contactY = kNoContact;
    const SweepSteps sweep(steps);
    float ux, uy;
    UnitOf(motionX, motionY, ux, uy);
    const float p0x = other.x + otherOffsetX;
    const float p0y = other.y + otherOffsetY;
    const float extX = other.ExtentX();
    const float extY = other.ExtentY();
    const float L2 = extX * extX + extY * extY;
    const float L = std::sqrt(L2);
    // The radius as a fraction of the segment's length, which is the unit of k. With length 20 and
    // radius 5 it is 0.25, so centres up to 5 units beyond either end are still considered.
    const float rho = L != 0 ? radius / L : 0.0f;

    for (std::int32_t i = 1; i <= sweep.lastBelowNext; ++i) {
        const float t = sweep.At(i);
        const float cx = x + offsetX + t * motionX;
        const float cy = y + offsetY + t * motionY;
        // How far along the segment the centre projects: 0 at the start, 1 at the end. A segment
        // without length gets -1 with rho 0, which fits none of the ranges below, so it is never
        // hit.
        const float k = L != 0 ? ((cx - p0x) * extX + (cy - p0y) * extY) / L2 : -1.0f;
        bool endRegion;
        float qx, qy;
        if (k >= -rho && k < 0) {
            endRegion = true;
            qx = p0x;
            qy = p0y;
        } else if (k > 1 && k <= 1 + rho) {
            endRegion = true;
            qx = p0x + extX;
            qy = p0y + extY;
        } else if (k >= 0 && k <= 1) {
            endRegion = false;
            qx = p0x + k * extX;
            qy = p0y + k * extY;
        } else {
            continue;
        }
        const float dx = cx - qx;
        const float dy = cy - qy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // The range of k only limits the search; this distance decides. A circle that just reaches
        // the point, at dist equal to radius, counts as touching.
        if (dist > radius) continue;

        const float normalDotU = other.normalX * ux + other.normalY * uy;
        if (endRegion) {
            float nx = 0, ny = 0;
            if (dist != 0) {
                nx = dx / dist;
                ny = dy / dist;
            }
            // A negative product means the circle moves towards the end point. The contact is then
            // the normal turned a quarter: (0, -1) is stored as (-1, 0), a direction along the
            // surface.
            if (ux * nx + uy * ny < 0) {
                other.contactX = ny;
                other.contactY = -nx;
                timeOfImpact = t - sweep.step;
            } else {
                // Still a touch, so true is returned either way; kNoImpact marks one that gives no
                // time to stop at. This happens when the motion runs straight against the
                // segment's normal.
                timeOfImpact = normalDotU == -1.0f ? kNoImpact : t - sweep.step;
            }
        } else {
            // Sliding exactly along the segment does not stop the circle.
            timeOfImpact = normalDotU == 0.0f ? kNoImpact : t - sweep.step;
        }
        return true;
    }
    return false;
}

bool CollisionCircle::SweepAgainstCircle(CollisionCircle& other, float offsetX, float offsetY, float otherOffsetX,
                                         float otherOffsetY, float motionX, float motionY, float steps) {
    other.contactX = kNoContact;
    other.contactY = kNoContact;
    const SweepSteps sweep(steps);
    float ux, uy;
    UnitOf(motionX, motionY, ux, uy);
    const float bx = other.x + otherOffsetX;
    const float by = other.y + otherOffsetY;

    for (std::int32_t i = 1; i <= sweep.lastWithin; ++i) {
        const float t = sweep.At(i);
        const float ax = x + offsetX + t * motionX;
        const float ay = y + offsetY + t * motionY;
        const float dist = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
        if (dist > radius + other.radius) continue;

        // The point of this circle's rim that faces the other.
        float qx = ax, qy = ay;
        if (dist != 0) {
            // Moves from this centre towards the other by exactly one radius. With radius 5 at (0,
            // 0) and the other centre at (8, 0) the point is (5, 0) and the normal becomes (-1,
            // 0).
            qx = ax + (bx - ax) * (radius / dist);
            qy = ay + (by - ay) * (radius / dist);
        }
        const float len = std::sqrt((qx - bx) * (qx - bx) + (qy - by) * (qy - by));
        // The default stands when the rim point falls on the other's centre, as with two circles
        // on one centre, where no direction can be derived.
        float nx = 0, ny = 1;
        if (len != 0) {
            nx = (qx - bx) / len;
            ny = (qy - by) / len;
        }
        // Stored only while the circles approach. Unlike the segment case, the contact is the
        // normal itself and not a direction along the surface.
        if (ux * nx + uy * ny < 0) {
            other.contactX = nx;
            other.contactY = ny;
        }
        // One step before the sample that overlapped, so that the circle is placed short of the
        // contact.
        timeOfImpact = t - sweep.step;
        return true;
    }
    return false;
}
