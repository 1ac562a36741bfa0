/*
 * Gives the sweep tests their sampling steps and moves collision shape records between a Stream
 * and memory. Reader and writer must keep the same field order, since nothing in the record labels
 * its fields.
 */
#include "engine/world/CollisionShape.h"

#include <cmath>

#include "engine/core/Stream.h"

SweepSteps::SweepSteps(float steps) {
    // NaN fails this test as well as 0, fractions and negatives.
    if (!(steps >= 1.0f)) return;
    const float s = steps < kMaxSweepSteps ? steps : kMaxSweepSteps;
    step = 1.0f / s;
    // With steps = 2.5 the step is 0.4: floor gives 2 (t = 0.8, still within 1) and ceil gives 3
    // (t = 1.2, below 1.4). A whole count such as 4 gives 4 for both.
    lastWithin = static_cast<std::int32_t>(std::floor(s));
    lastBelowNext = static_cast<std::int32_t>(std::ceil(s));
}

bool ReadCollisionShapeRecord(Stream& stream, CollisionShapeRecord& record) {
    record = CollisionShapeRecord{};
    std::uint8_t kind = 0;
    if (!stream.ReadU8(&kind)) return false;
    record.isSegment = kind != 0;
    bool ok = stream.ReadF32(&record.x1) && stream.ReadF32(&record.y1) && stream.ReadF32(&record.x2);
    if (record.isSegment) ok = ok && stream.ReadF32(&record.y2);
    ok = ok && stream.ReadU32(&record.collisionId) && stream.ReadU8(&record.passThrough);
    if (record.isSegment) ok = ok && stream.ReadU32(&record.dataAttribute);
    return ok;
}

void WriteCollisionShapeRecord(Stream& stream, const CollisionShapeRecord& record) {
    stream.WriteU8(record.isSegment ? 1 : 0);
    stream.WriteF32(record.x1);
    stream.WriteF32(record.y1);
    stream.WriteF32(record.x2);
    if (record.isSegment) stream.WriteF32(record.y2);
    stream.WriteU32(record.collisionId);
    stream.WriteU8(record.passThrough);
    if (record.isSegment) stream.WriteU32(record.dataAttribute);
}
