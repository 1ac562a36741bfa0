/*
 * Drives MovementPattern::Advance frame by frame against a FakeSprite and checks the steering, the
 * switch between vectors, looping and reading from a record. The pattern holds just the vectors;
 * progress lives in the sprite's pattern state, where vector is the current index and -1 means
 * stopped. Each call adds the sprite's speed to the distance covered and steers only while that
 * stays below the vector's length.
 */
#include <gtest/gtest.h>

#include "engine/core/MovementPattern.h"
#include "tests/core/FakeSprite.h"
#include "tests/core/ScriptFixture.h"

using namespace script_test;

namespace {

// Frames in which the pattern set the sprite's direction, until it stops or
// `limit` frames pass.
int SteeredFrames(const MovementPattern& p, FakeSprite& s, int limit) {
    // The sprite is never moved here, so the count depends on its speed and the vector's length,
    // not on its position.
    int frames = 0;
    for (int f = 0; f < limit && s.pattern.vector != -1; ++f) {
        const int before = s.directCalls;
        p.Advance(s);
        if (s.directCalls != before) ++frames;
    }
    return frames;
}

// The count must be set before the vector, because SetVector ignores an index outside the current
// count.
MovementPattern OneVector(std::int32_t dx, std::int32_t dy) {
    MovementPattern p;
    p.SetName("MonsterPath");
    p.SetVectorCount(1);
    p.SetVector(0, dx, dy);
    return p;
}

TEST(MovementPattern, VectorLengthAndDirection) {
    MovementPattern p = OneVector(-2, 453);
    const auto* v = p.GetVector(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->length, 453.0044f);
    EXPECT_FLOAT_EQ(v->ux, -2.0f / 453.0044f);
    // A zero vector has no direction; its unit components are 0 rather than the result of dividing
    // by zero.
    p.SetVector(0, 0, 0);
    EXPECT_EQ(p.GetVector(0)->length, 0.0f);
    EXPECT_EQ(p.GetVector(0)->ux, 0.0f);
    p.SetVector(1, 5, 5);  // outside: ignored
    p.SetVector(-1, 5, 5);
    EXPECT_EQ(p.GetVectorCount(), 1);
    p.SetVectorCount(0);   // ignored
    EXPECT_EQ(p.GetVectorCount(), 1);
    p.SetVector(0, 2147483647, 2147483647);  // no overflow in the length
    EXPECT_GT(p.GetVector(0)->length, 3.0e9f);
    p.SetName(nullptr);
    EXPECT_TRUE(p.GetName().Equals("MonsterPath"));
}

TEST(MovementPattern, FrameCountsAlongOneVector) {
    struct Case {
        float speed;
        std::uint8_t loop;
        int steered;
    };
    for (const Case& c : {Case{3, 0, 151}, Case{1, 0, 453}, Case{3, 1, 151}}) {
        MovementPattern p = OneVector(-2, 453);
        FakeSprite s;
        s.speed = c.speed;
        s.pattern.vector = 0;
        s.pattern.loop = c.loop;
        // At speed 3, 151 frames cover 453, just short of 453.0044, and frame 152 ends the vector
        // without steering. A looping pattern never stops by itself, so its limit is exactly 152,
        // the frame in which it starts again.
        EXPECT_EQ(SteeredFrames(p, s, 1000 * (1 - c.loop) + 152 * c.loop), c.steered) << c.speed;
        if (c.loop) {
            EXPECT_EQ(s.pattern.vector, 0);  // started again
        } else {
            EXPECT_EQ(s.pattern.vector, -1);
            // It keeps the last direction; a stopped pattern steers no more.
            EXPECT_FLOAT_EQ(s.dirY, 453.0f / 453.0044f);
            p.Advance(s);
            EXPECT_EQ(s.pattern.distance, 0.0f);
        }
    }
}

TEST(MovementPattern, NextVectorTakesOverOnTheFollowingFrame) {
    MovementPattern p;
    p.SetVectorCount(2);
    p.SetVector(0, 2, 0);
    p.SetVector(1, 0, 3);
    FakeSprite s;
    s.pattern.vector = 0;
    // Vector 0 is 2 long and the speed is 1: this frame reaches distance 1 and steers, the next
    // reaches 2 and switches.
    p.Advance(s);
    EXPECT_EQ(s.dirX, 1.0f);
    p.Advance(s);  // reaches the end of vector 0: switches, direction unchanged
    EXPECT_EQ(s.pattern.vector, 1);
    EXPECT_EQ(s.dirX, 1.0f);
    p.Advance(s);
    EXPECT_EQ(s.dirY, 1.0f);
}

TEST(MovementPattern, LoopReturnsToOriginUnlessHotSpotPositioned) {
    for (bool hotSpot : {false, true}) {
        MovementPattern p = OneVector(4, 0);
        FakeSprite s;
        s.mapX = 100;  // the origin is a world position
        s.mapY = 20;
        s.x = 7;
        s.y = 8;
        s.hotSpot = hotSpot;
        // The origin is the map position plus the starting position, 100 + 7 and 20 + 8, so going
        // back means subtracting the map position again.
        s.pattern = {0.0f, 0, 1, 1, 107.0f, 28.0f};
        for (int f = 0; f < 3; ++f) {
            p.Advance(s);
            s.Move();
        }
        // Moves the sprite off its path, so that a return to 7 can be told from simply staying
        // put.
        s.x = 50;
        p.Advance(s);  // the vector ends: back to the start
        EXPECT_EQ(s.pattern.vector, 0);
        EXPECT_EQ(s.x, hotSpot ? 50.0f : 7.0f);
        EXPECT_EQ(s.y, 8.0f);
    }
}

TEST(MovementPattern, StoppedOrOutOfRangeVectorDoesNothing) {
    MovementPattern p = OneVector(1, 1);
    // With one vector the only valid index is 0, so these are the stopped value, the first index
    // past the end and two far outside.
    for (std::int32_t v : {-1, 1, 57, -9}) {
        FakeSprite s;
        s.pattern.vector = v;
        s.pattern.loop = 7;
        p.Advance(s);
        EXPECT_EQ(s.directCalls, 0);
        EXPECT_EQ(s.pattern.distance, 0.0f);
    }
    // A loop value other than 1 ends the pattern after its last vector.
    FakeSprite s;
    s.pattern.vector = 0;
    s.pattern.loop = 7;
    // Speed 5 exceeds the vector's length of about 1.41, so the first frame already ends it.
    s.speed = 5;
    p.Advance(s);
    EXPECT_EQ(s.pattern.vector, -1);
    MovementPattern none;
    s.pattern.vector = 0;
    none.Advance(s);
    EXPECT_EQ(s.pattern.vector, 0);
}

TEST(MovementPattern, ReadsGameFileRecord) {
    Record record;
    // The layout is the name, the vector count, then a pair of signed components per vector; (3,
    // 4) gives the length 5 checked below.
    record.str("MonsterPath").u32(2).i32(-2).i32(453).i32(3).i32(4);
    auto in = record.Reader();
    MovementPattern p;
    ASSERT_TRUE(p.Read(*in));
    EXPECT_TRUE(in->AtEnd());
    EXPECT_TRUE(p.GetName().Equals("MonsterPath"));
    ASSERT_EQ(p.GetVectorCount(), 2);
    EXPECT_EQ(p.GetVector(1)->length, 5.0f);

    Record absurd;
    // The count claims 536,870,912 vectors where data for one follows. At eight bytes each that is
    // 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so a size check must not multiply in 32
    // bits.
    absurd.str("x").u32(0x20000000).i32(1).i32(1);
    auto bad = absurd.Reader();
    MovementPattern q;
    EXPECT_FALSE(q.Read(*bad));
    EXPECT_EQ(q.GetVectorCount(), 0);
}

}  // namespace
