#pragma once
// The collision geometry of maps, alarms, sprite frames and paths: one-sided
// segments and circles, and the swept tests the collision code runs every
// frame. A sweep pushes the mover along its motion in small steps against a
// static obstacle; it writes the fraction of the motion that can be travelled
// into the mover and a contact vector into the obstacle.
//
// Coordinates are relative to the shape's owner; every test takes offsets
// that place both shapes in one frame of reference, so stored shapes never
// move.
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"

class Stream;

// "No contact vector" and "no impact" markers.
constexpr float kNoContact = 200.0f;
constexpr float kNoImpact = 1.5f;
// Sweeps take at most this many steps, whatever resolution the caller asks
// for (a speed read from a save can be anything).
constexpr float kMaxSweepSteps = 4096.0f;

class CollisionSegment;
class CollisionCircle;

class CollisionShape : public node {
public:
    CollisionShape() = default;
    CollisionShape(const CollisionShape& other) : node(other) {}
    // 0 for a segment, 1 for a circle.
    virtual std::int32_t GetShapeType() const = 0;
};

constexpr std::int32_t kShapeSegment = 0;
constexpr std::int32_t kShapeCircle = 1;

// The step of a sweep: 1 / steps for steps of at least 1 (capped at
// kMaxSweepSteps), else 1 (0, a fraction, a negative or NaN resolution all
// give one step of the whole motion). Also gives the sample bounds that the
// tests' loops run over, counted in whole steps so that which positions are
// sampled never depends on float accumulation.
struct SweepSteps {
    float step = 1.0f;
    // Index of the last sample t = i * step that is at most 1.
    std::int32_t lastWithin = 1;
    // Index of the last sample that lies below 1 + step.
    std::int32_t lastBelowNext = 1;
    explicit SweepSteps(float steps);
    float At(std::int32_t i) const { return static_cast<float>(i) * step; }
};

// An edge of the swept area: its start point and the unnormalised normal of
// its edge vector.
struct ClipEdge {
    float x, y;
    float normalX, normalY;
};

class CollisionSegment : public CollisionShape {
    KEL_DECLARE_CLASS(CollisionSegment)
    KEL_POOLED_CLASS(CollisionSegment)

public:
    CollisionSegment();
    CollisionSegment(float x1, float y1, float x2, float y2, std::uint32_t collisionId, std::uint8_t passThrough,
                     std::uint32_t dataAttribute);
    CollisionSegment(const CollisionSegment& other);
    CollisionSegment& operator=(const CollisionSegment& other);

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    std::int32_t GetShapeType() const override { return kShapeSegment; }

    void CopyFrom(const CollisionSegment& source);

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetDirectionX() const { return directionX; }
    float GetDirectionY() const { return directionY; }
    float GetLengthX() const { return lengthX; }
    float GetLengthY() const { return lengthY; }
    float GetNormalX() const { return normalX; }
    float GetNormalY() const { return normalY; }
    std::uint32_t GetCollisionId() const { return collisionId; }
    void SetDirectionX(float v) { directionX = v; }
    void SetDirectionY(float v) { directionY = v; }
    void SetNormalX(float v) { normalX = v; }
    void SetNormalY(float v) { normalY = v; }
    void SetCollisionId(std::uint32_t v) { collisionId = v; }

    // The segment's extent: end point minus start point.
    float ExtentX() const { return directionX * lengthX; }
    float ExtentY() const { return directionY * lengthY; }

    // Whether the segment holds a contact (any geometry, or a contact vector).
    bool IsSet() const;
    // The same segment run the other way, with fresh scratch results.
    CollisionSegment Reversed() const;

    bool SweepAgainstSegment(CollisionSegment& other, float offsetX, float offsetY, float otherOffsetX,
                             float otherOffsetY, float motionX, float motionY, float steps);
    bool SweepAgainstCircle(CollisionCircle& other, float offsetX, float offsetY, float otherOffsetX,
                            float otherOffsetY, float motionX, float motionY, float steps);

    // Parametric clipping of s against a convex polygon given by its edges;
    // true when part of s lies inside. Sets s.endPointInside when an end of s
    // lies inside.
    static bool ClipSegmentToPolygon(CollisionSegment& s, const ClipEdge* edges, int edgeCount);
    // One edge of that clip; false when s lies wholly outside it.
    static bool ClipAgainstEdge(double num, double den, double& tEnter, double& tLeave);

    float x = 0, y = 0;
    float directionX = 0, directionY = 0;
    float lengthX = 0, lengthY = 0;
    std::uint32_t collisionId = 0;
    std::uint32_t dataAttribute = 0;
    float contactX = kNoContact, contactY = kNoContact;
    float normalX = 0, normalY = 0;
    float timeOfImpact = kNoImpact;
    std::uint8_t passThrough = 0;
    std::uint8_t endPointInside = 0;
};

class CollisionCircle : public CollisionShape {
    KEL_DECLARE_CLASS(CollisionCircle)
    KEL_POOLED_CLASS(CollisionCircle)

public:
    CollisionCircle(float x, float y, float radius, std::uint32_t collisionId, std::uint8_t passThrough);
    CollisionCircle() : CollisionCircle(0, 0, 0, 0, 0) {}
    CollisionCircle(const CollisionCircle& other);
    CollisionCircle& operator=(const CollisionCircle& other);

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    std::int32_t GetShapeType() const override { return kShapeCircle; }

    void CopyFrom(const CollisionCircle& source);

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetRadius() const { return radius; }

    bool SweepAgainstSegment(CollisionSegment& other, float offsetX, float offsetY, float otherOffsetX,
                             float otherOffsetY, float motionX, float motionY, float steps);
    bool SweepAgainstCircle(CollisionCircle& other, float offsetX, float offsetY, float otherOffsetX,
                            float otherOffsetY, float motionX, float motionY, float steps);

    float x = 0, y = 0;
    float radius = 0;
    std::uint32_t collisionId = 0;
    float contactX = kNoContact, contactY = kNoContact;
    float timeOfImpact = kNoImpact;
    std::uint8_t passThrough = 0;
};

// The collision shape record of the scene and game files: u8 kind (non-zero
// segment, 0 circle), then a segment's x1, y1, x2, y2, collision ID,
// pass-through flag and data attribute, or a circle's x, y, radius, collision
// ID and pass-through flag.
struct CollisionShapeRecord {
    bool isSegment = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a circle: x1, y1 centre, x2 radius
    std::uint32_t collisionId = 0;
    std::uint8_t passThrough = 0;
    std::uint32_t dataAttribute = 0;

    CollisionSegment MakeSegment() const { return CollisionSegment(x1, y1, x2, y2, collisionId, passThrough, dataAttribute); }
    CollisionCircle MakeCircle() const { return CollisionCircle(x1, y1, x2, collisionId, passThrough); }
};
// False (stream marked failed) when the record does not fit in the data.
bool ReadCollisionShapeRecord(Stream& stream, CollisionShapeRecord& record);
void WriteCollisionShapeRecord(Stream& stream, const CollisionShapeRecord& record);
