/*
 * Builds line segments with a direction and a normal, and sweeps them against segments and
 * circles. Against a circle, sample positions are measured by distance; against a segment, each
 * sample spans a four-sided area covered by the motion, and the target is clipped to it. Both
 * sweeps put the time into the moving segment and reset the contact of the other shape, even on a
 * miss. The clipping helpers narrow a parameter range from 0 to 1 along the target until it is
 * empty or all edges are done.
 */
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/world/CollisionShape.h"

KEL_DEFINE_CLASS(CollisionSegment, "CollisionSegment")
KEL_DEFINE_POOL(CollisionSegment)

CollisionSegment::CollisionSegment() = default;

CollisionSegment::CollisionSegment(float x1, float y1, float x2, float y2, std::uint32_t id, std::uint8_t pass,
                                   std::uint32_t attribute)
    : x(x1), y(y1), collisionId(id), dataAttribute(attribute), passThrough(pass) {
    // Coincident points have no direction, and the division by their distance must not be reached.
    if (!(x1 == x2 && y1 == y2)) {
        const float dx = x2 - x1;
        const float dy = y2 - y1;
        // From (0, 0) to (3, 4) this is 0.2, giving direction (0.6, 0.8), both lengths 5 and
        // normal (-0.8, 0.6).
        const float inv = 1.0f / std::sqrt(dx * dx + dy * dy);
        directionX = dx * inv;
        directionY = dy * inv;
        if (directionX != 0) lengthX = dx / directionX;
        if (directionY != 0) lengthY = dy / directionY;
        // An axis-parallel segment has one direction part of 0, for which no length could be
        // divided out, so it takes the other's. From (0, 0) to (10, 0) both lengths are 10. These
        // lines need both divisions done first.
        if (directionX == 0) lengthX = lengthY;
        if (directionY == 0) lengthY = lengthX;
    }
    normalX = -directionY;
    normalY = directionX;
}

// A fresh node part: no links and no user data.
CollisionSegment::CollisionSegment(const CollisionSegment& other) : CollisionShape() { CopyFrom(other); }

CollisionSegment& CollisionSegment::operator=(const CollisionSegment& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Takes over the sweep results as well as the geometry, but no links or user data. Clone and the
// sweep's working copy rely on it being complete.
void CollisionSegment::CopyFrom(const CollisionSegment& s) {
    x = s.x;
    y = s.y;
    directionX = s.directionX;
    directionY = s.directionY;
    lengthX = s.lengthX;
    lengthY = s.lengthY;
    collisionId = s.collisionId;
    dataAttribute = s.dataAttribute;
    contactX = s.contactX;
    contactY = s.contactY;
    normalX = s.normalX;
    normalY = s.normalY;
    timeOfImpact = s.timeOfImpact;
    passThrough = s.passThrough;
    endPointInside = s.endPointInside;
}

node* CollisionSegment::Clone() const {
    auto* copy = new CollisionSegment();
    copy->CopyFrom(*this);
    return copy;
}

void CollisionSegment::Save(Stream& st) const {
    st.WriteF32(x);
    st.WriteF32(y);
    st.WriteF32(directionX);
    st.WriteF32(directionY);
    st.WriteF32(lengthX);
    st.WriteF32(lengthY);
    st.WriteU32(collisionId);
    st.WriteF32(contactX);
    st.WriteF32(contactY);
    st.WriteF32(normalX);
    st.WriteF32(normalY);
    st.WriteF32(timeOfImpact);
    st.WriteU8(passThrough);
    st.WriteU8(endPointInside);
    // The attribute is last in the stream, unlike its place in CopyFrom, and Load expects it
    // there.
    st.WriteU32(dataAttribute);
}

void CollisionSegment::Load(Stream& st) {
    st.ReadF32(&x);
    st.ReadF32(&y);
    st.ReadF32(&directionX);
    st.ReadF32(&directionY);
    st.ReadF32(&lengthX);
    st.ReadF32(&lengthY);
    st.ReadU32(&collisionId);
    st.ReadF32(&contactX);
    st.ReadF32(&contactY);
    st.ReadF32(&normalX);
    st.ReadF32(&normalY);
    st.ReadF32(&timeOfImpact);
    st.ReadU8(&passThrough);
    st.ReadU8(&endPointInside);
    st.ReadU32(&dataAttribute);
}

// Looks at position, geometry and contact only; a segment differing just in its id, attribute,
// flags or time still counts as not set. The contact is compared with kNoContact because that, not
// 0, means none.
bool CollisionSegment::IsSet() const {
    return x != 0 || y != 0 || directionX != 0 || directionY != 0 || lengthX != 0 || lengthY != 0 ||
           normalX != 0 || normalY != 0 || contactX != kNoContact || contactY != kNoContact;
}

// Same line, walked from the other end and facing the other way: (0, 0) to (10, 0) with normal (0,
// 1) becomes a start at (10, 0), direction (-1, 0) and normal (0, -1). Sweep results are not
// carried over.
CollisionSegment CollisionSegment::Reversed() const {
    CollisionSegment r;
    r.x = x + ExtentX();
    r.y = y + ExtentY();
    r.directionX = -directionX;
    r.directionY = -directionY;
    r.normalX = -normalX;
    r.normalY = -normalY;
    r.lengthX = lengthX;
    r.lengthY = lengthY;
    r.collisionId = collisionId;
    r.dataAttribute = dataAttribute;
    r.passThrough = passThrough;
    return r;
}

namespace {

struct Motion {
    float ux = 0, uy = 0;
};

Motion UnitOf(float mx, float my) {
    Motion m;
    const float len = std::sqrt(mx * mx + my * my);
    if (len != 0) {
        m.ux = mx / len;
        m.uy = my / len;
    }
    return m;
}

}  // namespace

// Narrows the range of t that lies on the inner side of one edge, whose normal must point
// outwards. A negative den means the segment is heading in, so the crossing can raise tEnter; a
// positive one means it is heading out and can lower tLeave. With num -4 and den -10 it enters at
// 0.4. False means nothing is left inside.
bool CollisionSegment::ClipAgainstEdge(double num, double den, double& tEnter, double& tLeave) {
    if (den < 0) {
        const double t = num / den;
        if (t > tLeave) return false;
        if (t > tEnter) tEnter = t;
    } else if (den > 0) {
        const double t = num / den;
        if (t < tEnter) return false;
        // The segment runs parallel to the edge and never crosses it, so its side decides; lying
        // exactly on the edge line counts as outside.
        if (t < tLeave) tLeave = t;
    } else if (num <= 0) {
        return false;
    }
    return true;
}

// Works for convex polygons only, as it intersects the inner sides of all edges. A hit may set
// endPointInside but nothing here clears it, so the caller must do that first.
bool CollisionSegment::ClipSegmentToPolygon(CollisionSegment& s, const ClipEdge* edges, int edgeCount) {
    double tEnter = 0.0;
    double tLeave = 1.0;
    const double dx = static_cast<double>(s.directionX) * s.lengthX;
    const double dy = static_cast<double>(s.directionY) * s.lengthY;
    for (int i = 0; i < edgeCount; ++i) {
        const ClipEdge& e = edges[i];
        const double num = (static_cast<double>(e.x) - s.x) * e.normalX + (static_cast<double>(e.y) - s.y) * e.normalY;
        const double den = dx * e.normalX + dy * e.normalY;
        if (!ClipAgainstEdge(num, den, tEnter, tLeave)) return false;
    }
    // An untouched limit means that end of the segment was not cut off and so lies within the
    // polygon. A segment passing right through, say from 0.3 to 0.6, sets nothing.
    if (tEnter == 0.0 || tLeave == 1.0) s.endPointInside = 1;
    return true;
}

bool CollisionSegment::SweepAgainstSegment(CollisionSegment& other, float offsetX, float offsetY, float otherOffsetX,
                                           float otherOffsetY, float motionX, float motionY, float steps) {
    other.contactX = kNoContact;
    other.contactY = kNoContact;
    const SweepSteps sweep(steps);
    const Motion u = UnitOf(motionX, motionY);
    const float d = u.ux * directionX + u.uy * directionY;

    // Thickening towards the normal side while the motion runs along the
    // segment, so the swept area does not collapse onto its own line.
    float ex = 0, ey = 0;
    // d is the cosine of the angle between motion and segment, so beyond 0.99 they are within
    // about 8 degrees of parallel. The limits reach past 1 to allow for rounding. For direction
    // (1, 0) and motion to the right the offset is (-1, 1), towards the normal (0, 1).
    if ((d > 0.99f && d < 1.11f) || (d > -1.11f && d < -0.99f)) {
        ex = u.uy >= 0 ? -1.0f : 1.0f;
        ey = u.ux >= 0 ? 1.0f : -1.0f;
        if (d < 0) {
            ex = -ex;
            ey = -ey;
        }
    }

    const float extX = ExtentX();
    const float extY = ExtentY();
    const float baseX = x + offsetX;
    const float baseY = y + offsetY;

    // A working copy is moved into the common coordinates, so that the other segment's own
    // position stays unchanged.
    CollisionSegment target;
    target.CopyFrom(other);
    target.x = other.x + otherOffsetX;
    target.y = other.y + otherOffsetY;
    target.passThrough = 0;

    // Starts at index 0, unlike the circle sweeps, because each sample covers the way ahead of it
    // and not just one position.
    for (std::int32_t i = 0; i <= sweep.lastBelowNext; ++i) {
        const float t = sweep.At(i);
        const float p0x = baseX + t * motionX;
        const float p0y = baseY + t * motionY;
        const float p1x = p0x + extX;
        const float p1y = p0y + extY;
        // The far side lies two steps ahead, so neighbouring areas overlap and a thin target
        // cannot slip between samples. With a step of 0.25, t 0.5 reaches to 1.0.
        const float s = t + 2.0f * sweep.step;
        const float q0x = baseX + s * (motionX + ex);
        const float q0y = baseY + s * (motionY + ey);
        const float q1x = q0x + extX;
        const float q1y = q0y + extY;

        // Edges P0->Q0, Q0->Q1, Q1->P1, P1->P0 with normals (-dy, dx).
        const ClipEdge edges[4] = {
            {p0x, p0y, -(q0y - p0y), q0x - p0x},
            {q0x, q0y, -(q1y - q0y), q1x - q0x},
            {q1x, q1y, -(p1y - q1y), p1x - q1x},
            {p1x, p1y, -(p0y - p1y), p0x - p1x},
        };
        target.endPointInside = 0;
        if (ClipSegmentToPolygon(target, edges, 4)) {
            // Only ever raised here, so a 1 left on the other segment by an earlier sweep stays.
            if (target.endPointInside) other.endPointInside = 1;
            // No step is taken off, since t is already the near side of the area that was hit.
            timeOfImpact = t;
            return true;
        }
    }
    return false;
}

bool CollisionSegment::SweepAgainstCircle(CollisionCircle& other, float offsetX, float offsetY, float otherOffsetX,
                                          float otherOffsetY, float motionX, float motionY, float steps) {
    other.contactX = kNoContact;
    other.contactY = kNoContact;
    const SweepSteps sweep(steps);
    const Motion u = UnitOf(motionX, motionY);
    const float cx = other.x + otherOffsetX;
    const float cy = other.y + otherOffsetY;
    const float r = other.radius;
    const float extX = ExtentX();
    const float extY = ExtentY();

    for (std::int32_t i = 1; i <= sweep.lastWithin; ++i) {
        const float t = sweep.At(i);
        const float p0x = x + offsetX + t * motionX;
        const float p0y = y + offsetY + t * motionY;
        const float L2 = extX * extX + extY * extY;
        const float L = std::sqrt(L2);
        // Where the circle's centre projects onto the moving segment, 0 at its start and 1 at its
        // end. With length 10 and radius 2, rho is 0.2 and k may run from -0.2 to 1.2. A segment
        // without length gets -1 and is skipped at every sample.
        const float k = L != 0 ? ((cx - p0x) * extX + (cy - p0y) * extY) / L2 : -1.0f;
        const float rho = L != 0 ? r / L : 0.0f;
        float qx, qy;
        if (k >= -rho && k <= 0) {
            qx = p0x;
            qy = p0y;
        } else if (k > 0 && k < 1) {
            qx = p0x + k * extX;
            qy = p0y + k * extY;
        } else if (k >= 1 && k <= 1 + rho) {
            qx = p0x + extX;
            qy = p0y + extY;
        } else {
            continue;
        }
        const float dx = cx - qx;
        const float dy = cy - qy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist > r) continue;
        float nx = 0, ny = 0;
        if (dist != 0) {
            nx = dx / dist;
            ny = dy / dist;
        }
        // The normal points from the segment to the circle, so a positive product means approach.
        // The contact is that normal turned a quarter: (0, 1) is stored as (-1, 0). When the
        // segment moves away or the centre lies on it, the contact stays kNoContact, yet the touch
        // is still reported.
        if (u.ux * nx + u.uy * ny > 0) {
            other.contactX = -ny;
            other.contactY = nx;
        }
        // Steps back from the overlapping sample, so the time lies before the contact.
        timeOfImpact = t - sweep.step;
        return true;
    }
    return false;
}
