/*
 * Checks how collision segments and circles are built, cloned, saved and loaded, and how a moving
 * one is swept against a resting one. In a sweep call the mover is the object and the obstacle the
 * first argument; then come the mover's offset, the obstacle's offset, the motion and the number
 * of steps. A hit returns true and can set the time of impact on the mover, while the contact
 * vector and the end-point flag are written to the obstacle. Sweeps advance in discrete steps, so
 * the expected times follow from step arithmetic and not from exact geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/world/CollisionShape.h"
#include "support/StreamBytes.h"

namespace {

// One row of the construction table: the two end points passed in, then the direction, length and
// normal the constructor must derive from them.
struct SegmentCase {
    float x1, y1, x2, y2;
    float dirX, dirY, lenX, lenY, normalX, normalY;
};

// Both length fields hold the full Euclidean length, not its x and y parts, and the normal is the
// direction turned as (-dirY, dirX). For (0, 0) to (3, 4) the length is 5, the direction (0.6,
// 0.8) and the normal (-0.8, 0.6). Equal end points must give zeros instead of a division by zero.
TEST(CollisionSegment, ConstructionFromTwoPoints) {
    const SegmentCase cases[] = {
        {0, 0, 10, 0, 1, 0, 10, 10, 0, 1},
        {0, 0, 0, 10, 0, 1, 10, 10, -1, 0},  // lengthX copied from lengthY
        {3, 4, 3, 4, 0, 0, 0, 0, 0, 0},      // a point: everything but the start is 0
        {10, 0, 0, 0, -1, 0, 10, 10, 0, -1},
        {0, 0, 3, 4, 0.6f, 0.8f, 5, 5, -0.8f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        CollisionSegment s(c.x1, c.y1, c.x2, c.y2, 7, 1, 9);
        EXPECT_EQ(s.x, c.x1);
        EXPECT_EQ(s.y, c.y1);
        EXPECT_FLOAT_EQ(s.directionX, c.dirX);
        EXPECT_FLOAT_EQ(s.directionY, c.dirY);
        EXPECT_FLOAT_EQ(s.lengthX, c.lenX);
        EXPECT_FLOAT_EQ(s.lengthY, c.lenY);
        EXPECT_FLOAT_EQ(s.normalX, c.normalX);
        EXPECT_FLOAT_EQ(s.normalY, c.normalY);
        EXPECT_EQ(s.collisionId, 7u);
        EXPECT_EQ(s.passThrough, 1);
        EXPECT_EQ(s.dataAttribute, 9u);
        // A new segment carries no sweep results: contact and time of impact start at their
        // sentinels, because 0 is a valid value for both.
        EXPECT_EQ(s.contactX, kNoContact);
        EXPECT_EQ(s.contactY, kNoContact);
        EXPECT_EQ(s.timeOfImpact, kNoImpact);
        EXPECT_EQ(s.endPointInside, 0);
    }
}

// Reversing moves the start to the old end and flips direction and normal, so the segment faces
// the other side. Length, ID, attribute and pass-through flag are kept, but sweep results belong
// to the old orientation and are reset.
TEST(CollisionSegment, ReversedAndIsSet) {
    CollisionSegment s(0, 0, 10, 0, 3, 1, 4);
    s.contactX = 1;
    s.timeOfImpact = 0.5f;
    s.endPointInside = 1;
    const CollisionSegment r = s.Reversed();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.directionX, -1);
    EXPECT_EQ(r.normalY, -1);
    EXPECT_EQ(r.lengthX, 10);
    EXPECT_EQ(r.collisionId, 3u);
    EXPECT_EQ(r.dataAttribute, 4u);
    EXPECT_EQ(r.passThrough, 1);
    EXPECT_EQ(r.contactX, kNoContact);
    EXPECT_EQ(r.timeOfImpact, kNoImpact);
    EXPECT_EQ(r.endPointInside, 0);

    CollisionSegment d;
    EXPECT_FALSE(d.IsSet());
    d.collisionId = 5;
    d.timeOfImpact = 0.1f;
    d.passThrough = 1;
    EXPECT_FALSE(d.IsSet()) << "ID, time of impact and flags do not count";
    // Zero counts as a contact value, since the unset state is kNoContact; one component is enough
    // to make the segment set.
    d.contactY = 0;
    EXPECT_TRUE(d.IsSet());
}

// The registry creates objects from the class names, and the caller owns what it gets back. The
// shape type lets code holding a CollisionShape pointer tell the two classes apart without a
// dynamic_cast.
TEST(CollisionShape, ClassesAndShapeTypes) {
    node* seg = CreateObjectByClassName("CollisionSegment");
    node* circ = CreateObjectByClassName("CollisionCircle");
    ASSERT_NE(seg, nullptr);
    ASSERT_NE(circ, nullptr);
    EXPECT_STREQ(seg->GetClassName(), "CollisionSegment");
    EXPECT_STREQ(circ->GetClassName(), "CollisionCircle");
    EXPECT_EQ(static_cast<CollisionShape*>(seg)->GetShapeType(), kShapeSegment);
    EXPECT_EQ(static_cast<CollisionShape*>(circ)->GetShapeType(), kShapeCircle);
    delete seg;
    delete circ;
}

TEST(CollisionShape, CloneCopiesEveryFieldButNotLinks) {
    CollisionSegment s(1, 2, 5, 2, 6, 1, 8);
    s.contactX = 3;
    s.timeOfImpact = 0.25f;
    s.endPointInside = 1;
    // User data is one of the links a clone must not share; the copy starts with a null pointer
    // here.
    s.SetUserData(new node());
    node* c = s.Clone();
    // The cast proves that Clone, called for a node pointer, yields the derived class and not just
    // a base part. Sweep results such as contact and time of impact are copied along with the
    // geometry.
    auto* copy = dynamic_cast<CollisionSegment*>(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->x, 1);
    EXPECT_EQ(copy->lengthX, 4);
    EXPECT_EQ(copy->contactX, 3);
    EXPECT_EQ(copy->timeOfImpact, 0.25f);
    EXPECT_EQ(copy->endPointInside, 1);
    EXPECT_EQ(copy->dataAttribute, 8u);
    EXPECT_EQ(copy->GetUserData(), nullptr);
    delete c;

    CollisionCircle circle(1, 2, 3, 4, 1);
    circle.contactY = 9;
    node* cc = circle.Clone();
    auto* ccopy = dynamic_cast<CollisionCircle*>(cc);
    ASSERT_NE(ccopy, nullptr);
    EXPECT_EQ(ccopy->radius, 3);
    EXPECT_EQ(ccopy->collisionId, 4u);
    EXPECT_EQ(ccopy->contactY, 9);
    EXPECT_EQ(ccopy->passThrough, 1);
    delete cc;
}

TEST(CollisionShape, SaveRecordsHaveTheirExactSizeAndRoundTrip) {
    CollisionSegment s(1, 2, 5, 2, 6, 1, 8);
    s.contactX = 3;
    s.contactY = -4;
    s.timeOfImpact = 0.25f;
    s.endPointInside = 1;
    const auto segBytes = WrittenBytes([&](Stream& out) { s.Save(out); });
    // The size is part of the save format: 24 bytes of geometry, the ID from byte 24, the two
    // flags at bytes 48 and 49, and the attribute in bytes 50 to 53. A field that is added,
    // dropped or widened breaks the loading of existing records.
    ASSERT_EQ(segBytes.size(), 54u);
    // collision ID after the six geometry floats; the flags, then the attribute, at the end.
    EXPECT_EQ(segBytes[24], 6);
    EXPECT_EQ(segBytes[48], 1);
    EXPECT_EQ(segBytes[49], 1);
    EXPECT_EQ(segBytes[50], 8);

    CollisionSegment loaded;
    auto in = ReaderOver(segBytes);
    loaded.Load(*in);
    EXPECT_FALSE(in->Failed());
    // Load must consume precisely what Save wrote; a byte too few or too many would shift whatever
    // follows in the same stream.
    EXPECT_TRUE(in->AtEnd());
    // Saving the loaded object again compares the complete record at once, including fields that
    // have no check of their own below.
    const auto again = WrittenBytes([&](Stream& out) { loaded.Save(out); });
    EXPECT_EQ(again, segBytes);
    EXPECT_EQ(loaded.endPointInside, 1);
    EXPECT_EQ(loaded.passThrough, 1);
    EXPECT_EQ(loaded.timeOfImpact, 0.25f);

    CollisionCircle c(1, 2, 3, 4, 1);
    c.timeOfImpact = 0.5f;
    const auto circBytes = WrittenBytes([&](Stream& out) { c.Save(out); });
    ASSERT_EQ(circBytes.size(), 29u);
    CollisionCircle lc;
    auto cin = ReaderOver(circBytes);
    lc.Load(*cin);
    EXPECT_TRUE(cin->AtEnd());
    EXPECT_EQ(WrittenBytes([&](Stream& out) { lc.Save(out); }), circBytes);
}

// Objects of different classes in one list must come back as their own classes and in the same
// order. PushFront reverses the order of insertion, so the circle, added last, is the first one
// read back.
TEST(CollisionShape, MixedListRoundTripsThroughObjectReferences) {
    NodeList list;
    list.PushFront(new CollisionSegment(0, 0, 4, 0, 1, 0, 2));
    list.PushFront(new CollisionCircle(5, 6, 7, 8, 1));
    const auto bytes = WrittenBytes([&](Stream& out) { list.Save(out); });
    NodeList back;
    auto in = ReaderOver(bytes);
    back.Load(*in);
    ASSERT_FALSE(in->Failed());
    ASSERT_EQ(back.GetCount(), 2u);
    auto* first = dynamic_cast<CollisionCircle*>(back.First());
    auto* second = dynamic_cast<CollisionSegment*>(back.First()->Next());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->radius, 7);
    EXPECT_EQ(second->lengthX, 4);
}

// The shape record is a compact form apart from the objects' own save format: 26 bytes for a
// segment and 18 for a circle. A circle keeps its radius in x2, as MakeCircle shows by returning
// 9.
TEST(CollisionShape, ShapeRecordRoundTrip) {
    CollisionShapeRecord seg;
    seg.isSegment = true;
    seg.x1 = 1;
    seg.y1 = 2;
    seg.x2 = 3;
    seg.y2 = 4;
    seg.collisionId = 5;
    seg.passThrough = 1;
    seg.dataAttribute = 6;
    CollisionShapeRecord circ;
    circ.x1 = 7;
    circ.y1 = 8;
    circ.x2 = 9;
    circ.collisionId = 10;
    const auto bytes = WrittenBytes([&](Stream& out) {
        WriteCollisionShapeRecord(out, seg);
        WriteCollisionShapeRecord(out, circ);
    });
    ASSERT_EQ(bytes.size(), 26u + 18u);
    auto in = ReaderOver(bytes);
    CollisionShapeRecord a, b, c;
    ASSERT_TRUE(ReadCollisionShapeRecord(*in, a));
    ASSERT_TRUE(ReadCollisionShapeRecord(*in, b));
    // Reading past the last record returns false, which is how a caller looping over records
    // learns that it has finished.
    EXPECT_FALSE(ReadCollisionShapeRecord(*in, c));
    EXPECT_TRUE(a.isSegment);
    EXPECT_EQ(a.MakeSegment().dataAttribute, 6u);
    EXPECT_FALSE(b.isSegment);
    EXPECT_EQ(b.MakeCircle().radius, 9);
}

// ---- sweeps ----

// A horizontal segment from (0, 0) to (10, 0); its normal points down (+y).
CollisionSegment Horizontal() { return CollisionSegment(0, 0, 10, 0, 0, 0, 0); }

// A segment hits another segment only when it moves towards the side its normal points to. With 10
// steps over a motion of 10, each step covers 1 unit and each window is two steps deep: the one
// starting at t = 0.3 spans y 3 to 5 and is the first to reach the obstacle at y = 5.
TEST(SegmentSweep, OneSidedTowardsItsNormal) {
    CollisionSegment mover = Horizontal();
    CollisionSegment below(5, 5, 5, 15, 0, 0, 0);
    EXPECT_TRUE(mover.SweepAgainstSegment(below, 0, 0, 0, 0, 0, 10, 10));
    EXPECT_NEAR(mover.timeOfImpact, 0.3f, 1e-5f) << "the first window that reaches y = 5 starts at t = 0.3";
    // A segment hit by a segment gets no contact vector, even though the sweep returned true.
    EXPECT_EQ(below.contactX, kNoContact);

    CollisionSegment mover2 = Horizontal();
    CollisionSegment above(5, -5, 5, -15, 0, 0, 0);
    EXPECT_FALSE(mover2.SweepAgainstSegment(above, 0, 0, 0, 0, 0, -10, 10));
    EXPECT_EQ(mover2.timeOfImpact, kNoImpact);
    // The same obstacle placed through the offsets.
    CollisionSegment mover3 = Horizontal();
    CollisionSegment origin(0, 0, 0, 10, 0, 0, 0);
    // Only the difference between the two offsets matters: (105, 205) minus (100, 200) puts this
    // obstacle at (5, 5) relative to the mover, the same place as in the first case.
    EXPECT_TRUE(mover3.SweepAgainstSegment(origin, 100, 200, 105, 205, 0, 10, 10));
}

// Motion parallel to the segment would sweep an area of zero height, so the swept area gets a
// thickness on the normal's side. Each obstacle stands 5 units past the leading end, well within
// the motion of 10, so just its side decides the result.
TEST(SegmentSweep, MotionAlongTheSegmentSweepsTowardsTheNormalSide) {
    struct Case {
        float motionX;
        float obstacleX, obstacleY1, obstacleY2;
        bool hit;
    };
    const Case cases[] = {
        {10, 15, 0.5f, 3, true},    // along: thickened downwards
        {10, 15, -3, -0.5f, false}, // nothing on the other side
        {-10, -5, 0.5f, 3, true},   // against: thickened downwards too
        {-10, -5, -3, -0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.motionX << " obstacle y " << c.obstacleY1);
        CollisionSegment mover = Horizontal();
        CollisionSegment b(c.obstacleX, c.obstacleY1, c.obstacleX, c.obstacleY2, 0, 0, 0);
        EXPECT_EQ(mover.SweepAgainstSegment(b, 0, 0, 0, 0, c.motionX, 0, 10), c.hit);
    }
}

// A sweep reports what motion runs into, not an overlap at rest: even segments that already cross
// give no hit when the motion is zero.
TEST(SegmentSweep, ZeroMotionNeverHits) {
    CollisionSegment mover = Horizontal();
    CollisionSegment crossing(5, -5, 5, 5, 0, 0, 0);
    EXPECT_FALSE(mover.SweepAgainstSegment(crossing, 0, 0, 0, 0, 0, 0, 4));
}

// The flag is written to the obstacle and says that one of its ends lies within the window that
// hit. The first window spans y 0 to 2, so the stub from 1 to 1.5 sets it, while the ends at -20
// and 20 lie outside.
TEST(SegmentSweep, EndPointInsideIsReported) {
    CollisionSegment mover = Horizontal();
    CollisionSegment stub(5, 1, 5, 1.5f, 0, 0, 0);  // lies wholly inside the first window
    EXPECT_TRUE(mover.SweepAgainstSegment(stub, 0, 0, 0, 0, 0, 10, 10));
    EXPECT_EQ(stub.endPointInside, 1);
    CollisionSegment mover2 = Horizontal();
    CollisionSegment through(5, -20, 5, 20, 0, 0, 0);  // crosses the window, ends outside
    EXPECT_TRUE(mover2.SweepAgainstSegment(through, 0, 0, 0, 0, 0, 10, 10));
    EXPECT_EQ(through.endPointInside, 0);
}

// The step rule: 1 / steps for steps of at least 1, else one step of the
// whole motion; bad and huge resolutions are bounded.
TEST(SweepSteps, StepAndSampleBounds) {
    struct Case {
        float steps;
        float step;
        int lastWithin, lastBelowNext;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0, 1, 1, 1},       {0.5f, 1, 1, 1},        {1, 1, 1, 1},       {4, 0.25f, 4, 4},
        {2.5f, 0.4f, 2, 3}, {-1, 1, 1, 1},          {nan, 1, 1, 1},     {10, 0.1f, 10, 10},
        {1e9f, 1.0f / kMaxSweepSteps, 4096, 4096},  {inf, 1.0f / kMaxSweepSteps, 4096, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps);
        SweepSteps s(c.steps);
        EXPECT_FLOAT_EQ(s.step, c.step);
        EXPECT_EQ(s.lastWithin, c.lastWithin);
        EXPECT_EQ(s.lastBelowNext, c.lastBelowNext);
    }
}

// Which positions the tests sample, seen through the time of impact: a
// mover circle travels (4, 0) towards a small obstacle at obstacleX.
TEST(CircleSweep, SamplesFollowTheStepTable) {
    struct Case {
        float steps;
        float obstacleX;
        bool hit;
        float toi;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 4, true, 0},       // only t = 1
        {0.5f, 2, false, 0},   // t = 0.5 is never examined
        {4, 2, true, 0.25f},   // t = 0.25, 0.5, ...: hit at 0.5
        {4, 4, true, 0.75f},   // last sample is exactly t = 1
        {4, 1, true, 0},       // first sample t = 0.25
        {-1, 4, true, 0},      // negative resolution: one step
        {nan, 4, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " obstacle " << c.obstacleX);
        // The tiny radii keep a hit confined to a sampled position, so a hit or miss reveals which
        // times were examined.
        CollisionCircle mover(0, 0, 0.01f, 0, 0);
        CollisionCircle obstacle(c.obstacleX, 0, 0.01f, 0, 0);
        const bool hit = mover.SweepAgainstCircle(obstacle, 0, 0, 0, 0, 4, 0, c.steps);
        EXPECT_EQ(hit, c.hit);
        // A miss leaves the time of impact unset, so the table's value for it has no meaning.
        if (c.hit) {
            EXPECT_FLOAT_EQ(mover.timeOfImpact, c.toi);
        }
    }
}

// Speed serves as both the motion and the step count, so every step covers one unit and the
// obstacle is reached at t = 1 alone. The reported time is one step earlier: 0.9 for a speed of
// 10. Losing the final sample would let a fast mover pass over an obstacle at the end of its path.
TEST(CircleSweep, LastSampleIsReachedWhateverTheStepRounding) {
    // Speeds whose step accumulates past 1 in float still sample t = 1.
    for (float speed : {10.0f, 11.0f, 12.0f, 14.0f, 18.0f, 20.0f, 3.0f, 7.0f}) {
        SCOPED_TRACE(speed);
        CollisionCircle mover(0, 0, 0.001f, 0, 0);
        CollisionCircle obstacle(speed, 0, 0.001f, 0, 0);
        ASSERT_TRUE(mover.SweepAgainstCircle(obstacle, 0, 0, 0, 0, speed, 0, speed));
        EXPECT_NEAR(mover.timeOfImpact, 1.0f - 1.0f / speed, 1e-5f);

        // This segment's normal is (-1, 0), against the motion, and it must still hit: the
        // one-sided rule between segments does not apply to circles.
        CollisionSegment seg(0, -1, 0, 1, 0, 0, 0);
        CollisionCircle target(speed, 0, 0.001f, 0, 0);
        ASSERT_TRUE(seg.SweepAgainstCircle(target, 0, 0, 0, 0, speed, 0, speed));
        EXPECT_NEAR(seg.timeOfImpact, 1.0f - 1.0f / speed, 1e-5f);
    }
}

// Windows start at t = 0 and are two steps deep. With 4 steps over a motion of 4, the window at t
// = 0.75 spans y 3 to 5 and misses 5.5, the one at t = 1 spans 4 to 6 and hits it, and 6.5 stays
// out of reach.
TEST(SegmentSweep, WindowsFollowTheStepTable) {
    struct Case {
        float steps;
        float obstacleY;
        bool hit;
        float toi;
    };
    const Case cases[] = {
        {4, 5.5f, true, 1.0f},  // windows start at 0 .. 1; only the last reaches y = 5.5
        {4, 6.5f, false, 0},
        {0, 5.5f, true, 0},     // step 1: the window at t = 0 already spans y 0 .. 8
        {0, 8.5f, true, 1.0f},  // and the one at t = 1 spans 4 .. 12
        {1e9f, 1, true, 0.25f}, // clamped, and finishes: the window reaches y = 1 near t = 0.25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps " << c.steps << " obstacle y " << c.obstacleY);
        CollisionSegment mover = Horizontal();
        CollisionSegment b(5, c.obstacleY, 5, c.obstacleY + 1.0f, 0, 0, 0);
        EXPECT_EQ(mover.SweepAgainstSegment(b, 0, 0, 0, 0, 0, 4, c.steps), c.hit);
        if (c.hit) {
            // The tolerance covers the depth of a window in the clamped case: it starts up to two
            // steps of 1/4096, about 0.0005, before t = 0.25.
            EXPECT_NEAR(mover.timeOfImpact, c.toi, 1e-3f);
        }
    }
}

// After a miss the mover keeps the time of impact it had, so callers must rely on the return
// value. The obstacle's old contact is cleared, so a vector from an earlier sweep cannot be taken
// for a new one.
TEST(Sweeps, MissLeavesTimeOfImpactAndClearsContact) {
    CollisionSegment seg = Horizontal();
    seg.timeOfImpact = 0.7f;
    CollisionCircle far(500, 500, 1, 0, 0);
    far.contactX = far.contactY = 1;
    EXPECT_FALSE(seg.SweepAgainstCircle(far, 0, 0, 0, 0, 0, 10, 10));
    EXPECT_EQ(seg.timeOfImpact, 0.7f);
    EXPECT_EQ(far.contactX, kNoContact);
    EXPECT_EQ(far.contactY, kNoContact);

    CollisionCircle circle(0, 0, 1, 0, 0);
    circle.timeOfImpact = 0.7f;
    CollisionSegment wall(100, 0, 100, 10, 0, 0, 0);
    wall.contactX = wall.contactY = 1;
    EXPECT_FALSE(circle.SweepAgainstSegment(wall, 0, 0, 0, 0, 10, 0, 10));
    EXPECT_EQ(circle.timeOfImpact, 0.7f);
    EXPECT_EQ(wall.contactX, kNoContact);
}

TEST(SegmentSweep, AgainstCircleGivesTangentContact) {
    CollisionSegment mover = Horizontal();
    CollisionCircle c(5, 5, 1, 0, 0);
    // At t = 0.4 the segment is at y = 4, exactly one radius from the centre at y = 5, and
    // touching counts as a hit. The contact is the segment's direction reversed, (-1, 0), so it
    // runs along the segment and not across it.
    ASSERT_TRUE(mover.SweepAgainstCircle(c, 0, 0, 0, 0, 0, 10, 10));
    EXPECT_NEAR(mover.timeOfImpact, 0.3f, 1e-5f) << "t - step of the first sample within the radius (t = 0.4)";
    EXPECT_FLOAT_EQ(c.contactX, -1);
    EXPECT_FLOAT_EQ(c.contactY, 0);

    // Moving away from a circle it already touches: contact, no vector.
    CollisionSegment away = Horizontal();
    CollisionCircle touching(5, 0.5f, 1, 0, 0);
    ASSERT_TRUE(away.SweepAgainstCircle(touching, 0, 0, 0, 0, 0, -0.1f, 10));
    // A true result does not guarantee a vector; code that uses the contact must compare it with
    // kNoContact first.
    EXPECT_EQ(touching.contactX, kNoContact);

    // A zero-length segment never touches a circle.
    CollisionSegment point(5, 5, 5, 5, 0, 0, 0);
    CollisionCircle onIt(5, 5, 3, 0, 0);
    EXPECT_FALSE(point.SweepAgainstCircle(onIt, 0, 0, 0, 0, 1, 0, 4));
}

// The wall runs from x = 0 to x = 10. Falling onto its middle, the circle is one radius away at t
// = 0.4, reported as 0.3. Sliding along it counts as contact but sets no time, so the motion is
// not cut short. At x = 13 or x = -3 the centre is 3 past an end, more than the radius of 2, so
// the circle drops by.
TEST(CircleSweep, AgainstSegmentRegions) {
    struct Case {
        const char* what;
        float cx, cy, r, mx, my;
        bool hit;
        float toi;  // kNoImpact for a contact that does not stop the circle
        bool vector;
    };
    const Case cases[] = {
        {"falls onto the middle", 5, -5, 1, 0, 10, true, 0.3f, false},
        {"slides exactly along", 5, -1, 1, 10, 0, true, kNoImpact, false},
        {"towards the end point", 13, 0, 1, -10, 0, true, 0.1f, true},
        {"beyond the end by more than its radius", 13, -5, 2, 0, 10, false, 0, false},
        {"beyond the start by more than its radius", -3, -5, 2, 0, 10, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollisionCircle mover(c.cx, c.cy, c.r, 0, 0);
        CollisionSegment wall = Horizontal();
        EXPECT_EQ(mover.SweepAgainstSegment(wall, 0, 0, 0, 0, c.mx, c.my, 10), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(mover.timeOfImpact, c.toi, 1e-5f);
        EXPECT_EQ(wall.contactX != kNoContact, c.vector);
    }
    // Towards the end point (10, 0) from the right: m = (-1, 0), turned to (0, -1).
    CollisionCircle mover(13, 0, 1, 0, 0);
    CollisionSegment wall = Horizontal();
    ASSERT_TRUE(mover.SweepAgainstSegment(wall, 0, 0, 0, 0, -10, 0, 10));
    EXPECT_FLOAT_EQ(wall.contactX, 0);
    // The turn is (x, y) to (-y, x), the same one that makes a segment's normal from its
    // direction.
    EXPECT_FLOAT_EQ(wall.contactY, -1);
}

// When the centres coincide at a sample, their difference is zero and gives no direction for a
// normal. Moving up by 1 per step, the circle lands on the obstacle at the first sample, t = 0.25,
// and the contact falls back to (0, 1), against the motion. Moving down it is still a hit, but
// without a vector.
TEST(CircleSweep, CoincidentCentresGiveUpwardNormalOnlyWhenMovingUp) {
    CollisionCircle up(0, 0, 1, 0, 0);
    CollisionCircle b1(0, -1, 0, 0, 0);
    ASSERT_TRUE(up.SweepAgainstCircle(b1, 0, 0, 0, 0, 0, -4, 4));
    EXPECT_EQ(b1.contactX, 0);
    EXPECT_EQ(b1.contactY, 1);
    EXPECT_EQ(up.timeOfImpact, 0);

    CollisionCircle down(0, 0, 1, 0, 0);
    CollisionCircle b2(0, 1, 0, 0, 0);
    ASSERT_TRUE(down.SweepAgainstCircle(b2, 0, 0, 0, 0, 0, 4, 4));
    EXPECT_EQ(b2.contactX, kNoContact);
}

// The contact is the unit vector from the obstacle's centre to the mover's at the sample that hit.
// The radii add up to 2, so the mover at x = 8 is just within reach of x = 10, which gives (-1,
// 0).
TEST(CircleSweep, CircleContactIsTheObstacleNormalTowardsTheMover) {
    CollisionCircle mover(0, 0, 1, 0, 0);
    CollisionCircle b(10, 0, 1, 0, 0);
    ASSERT_TRUE(mover.SweepAgainstCircle(b, 0, 0, 0, 0, 10, 0, 10));
    EXPECT_NEAR(mover.timeOfImpact, 0.7f, 1e-5f);  // first within reach at t = 0.8
    EXPECT_FLOAT_EQ(b.contactX, -1);
    EXPECT_FLOAT_EQ(b.contactY, 0);
}

}  // namespace
