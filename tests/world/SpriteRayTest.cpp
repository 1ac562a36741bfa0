// Rays against sprites and the map, paths and movement patterns.
#include <cstring>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "world/SpriteFixture.h"

namespace {

// Gives each test a 640 x 480 map with 64-pixel cells and a 10 x 10 collision box in graphics
// entry 0, which placed sprites use unless a test gives them another entry. A sprite at x = 100
// therefore covers 100 to 110, and the distances in the tests are counted from there.
class SpriteRayTest : public SpriteTest {
protected:
    SpriteRayTest() {
        board = AddMap("board", kMapStandard, 0, 0);
        board->bitmapWidth = 640;
        board->bitmapHeight = 480;
        board->SetCellSize(64);
        Graphics(0, {{1}});
        SpriteDataTable[0].animations[0]->frames[0]->collisionRect[kFlipPlain] = Rect{0, 0, 10, 10};
    }
    // The definition tables are global, so they are freed here to keep a test from starting with
    // those of the one before; the path test relies on finding no table at first.
    ~SpriteRayTest() override { FreeDefinitionTables(); }

    // The list number picks the display list, and so the place in the search order, which matters
    // when several sprites could block.
    Sprite* Placed(const char* name, float x, float y, std::int32_t list = 0) {
        Sprite* s = level.Add(name, list);
        s->map = board;
        s->x = x;
        s->y = y;
        return s;
    }

    Map* board = nullptr;
};

TEST_F(SpriteRayTest, RaysFindOtherSpritesButNeverSelfCursorOrInactive) {
    Sprite* walker = Placed("walker", 100, 100);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 15, nullptr), nullptr) << "never itself";

    // A sprite whose box touches edge to edge blocks even a ray of 0.
    Sprite* tower = Placed("range_tower_general", 110, 100, 3);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, nullptr), tower);
    EXPECT_EQ(walker->RayTestSprites(LEFT, 0, nullptr), nullptr);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, "range_tower_general"), tower);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, "slow_tower_general"), nullptr) << "the name filter";
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, "Range_tower_general"), nullptr) << "names compare with case";

    // The first found in display-list order wins.
    Sprite* early = Placed("wall", 112, 100, 1);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, nullptr), early);

    early->SetInactive(1);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, nullptr), tower) << "inactive sprites are passed over";
    tower->SetPriority(kCursorSpritePriority);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, nullptr), nullptr) << "and the cursor sprite";

    // A sprite of another map counts: positions are compared without maps.
    Map* far = AddMap("far", kMapStandard, 5000, 0);
    // The walker's bottom is at 110, so a ray of 15 just reaches 125. If the other map's offset of
    // 5000 were added, the two would be far apart.
    Sprite* elsewhere = Placed("elsewhere", 100, 125, 2);
    elsewhere->map = far;
    EXPECT_EQ(walker->RayTestSprites(DOWN, 15, nullptr), elsewhere);
    EXPECT_EQ(walker->RayTestSprites(UP, 15, nullptr), nullptr);

    // The cursor sprite's own rays find nothing.
    walker->SetPriority(kCursorSpritePriority);
    EXPECT_EQ(walker->RayTestSprites(DOWN, 15, nullptr), nullptr);
}

TEST_F(SpriteRayTest, ModesDirectionsAndTheMap) {
    Sprite* walker = Placed("walker", 100, 100);
    // The gap from 110 to 126 is 16 pixels: a ray of 10 plus the 3 beyond ends at 13 and misses,
    // while 15 plus 3 gives 18 and hits. The fifth number, 4, is the collision ID that the filter
    // compares; -1 accepts any ID.
    board->AddCollisionSegment(CollisionSegment(126, 0, 126, 300, 4, 0, 0));  // faces left
    EXPECT_FALSE(walker->RayTestMap(RIGHT, 10, -1)) << "10 pixels and 3 beyond do not reach";
    EXPECT_TRUE(walker->RayTestMap(RIGHT, 15, -1));
    EXPECT_TRUE(walker->RayTestMap(RIGHT, 15, 4));
    EXPECT_FALSE(walker->RayTestMap(RIGHT, 15, 5)) << "only shapes of that collision ID";
    EXPECT_FALSE(walker->RayTestMap(LEFT, 15, -1));
    // Mode 1 asks the map, mode 2 is satisfied by the map or a sprite, and mode 0 does not see the
    // map.
    EXPECT_TRUE(walker->RayTest(RIGHT, 15, 1));
    EXPECT_TRUE(walker->RayTest(RIGHT, 15, 2));
    EXPECT_FALSE(walker->RayTest(RIGHT, 15, 0));
    EXPECT_FALSE(walker->RayTest(RIGHT, 15, 3)) << "unknown modes answer false";

    // Mode 2 answers from a sprite alone.
    Placed("tower", 100, 80, 1);
    EXPECT_TRUE(walker->RayTest(UP, 10, 2));
    EXPECT_FALSE(walker->RayTest(UP, 10, 1));

    const float x = walker->x, y = walker->y;
    EXPECT_FALSE(walker->RayTest(4, 15, 2)) << "a direction above 3 is never blocked";
    EXPECT_EQ(walker->x, x);
    EXPECT_EQ(walker->y, y);

    // A segment facing along the ray does not block it.
    Map* other = AddMap("other", kMapStandard, 0, 0);
    other->bitmapWidth = 640;
    other->bitmapHeight = 480;
    other->SetCellSize(64);
    // The same line with its ends swapped. The order of the end points decides which way a segment
    // faces, so this one faces right, along the ray.
    other->AddCollisionSegment(CollisionSegment(126, 300, 126, 0, 0, 0, 0));
    walker->map = other;
    EXPECT_FALSE(walker->RayTestMap(RIGHT, 15, -1));
    walker->map = nullptr;
    EXPECT_FALSE(walker->RayTestMap(RIGHT, 15, -1)) << "no map, nothing in the way";
}

TEST_F(SpriteRayTest, ShapeModeUsesTheShapesAndAShapelessCandidateEndsTheSearch) {
    // Entry 1: a box with a right-facing own segment; entry 2: a box with a
    // left-facing segment on its left; entry 3: a box without shapes.
    Graphics(1, {{1}});
    Frame& mine = *SpriteDataTable[1].animations[0]->frames[0];
    mine.collisionRect[kFlipPlain] = Rect{0, 0, 10, 10};
    // Runs from bottom to top, which makes it face right; the other sprite's segment runs from top
    // to bottom and faces left, so the two oppose each other.
    mine.AddSegment(CollisionSegment(10, 10, 10, 0, 0, 0, 0));
    Graphics(2, {{1}});
    Frame& theirs = *SpriteDataTable[2].animations[0]->frames[0];
    theirs.collisionRect[kFlipPlain] = Rect{0, 0, 10, 10};
    theirs.AddSegment(CollisionSegment(0, 0, 0, 10, 0, 0, 0));
    Graphics(3, {{1}});
    SpriteDataTable[3].animations[0]->frames[0]->collisionRect[kFlipPlain] = Rect{0, 0, 10, 10};

    Sprite* walker = Placed("walker", 100, 100);
    walker->spriteData = 1;
    // Collision type 0 makes the ray compare segments where the other tests compare boxes only.
    walker->SetCollisionType(0);
    Sprite* tower = Placed("tower", 116, 100, 5);
    tower->spriteData = 2;
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 5, nullptr), tower);
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 0, nullptr), nullptr) << "the shapes do not meet yet";

    // List 2 comes before the tower's list 5, so this sprite is met first. Its box is in the way,
    // but without segments it cannot answer, and the search stops there with nothing.
    Sprite* bare = Placed("bare", 112, 100, 2);
    bare->spriteData = 3;
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 5, nullptr), nullptr)
        << "a shape-less sprite in the way ends the search, though a later one would block";
    // The name filter passes over the bare sprite before it can end the search, so the tower is
    // reached again.
    EXPECT_EQ(walker->RayTestSprites(RIGHT, 5, "tower"), tower);
}

TEST_F(SpriteRayTest, RaysPutTheExactCoordinateBack) {
    Sprite* walker = Placed("walker", 0.1f, 1e7f + 3);
    Placed("tower", 30, 1e7f);
    const float x = walker->x, y = walker->y;
    for (int i = 0; i < 1000; ++i) {
        // Covers all four directions with lengths from 15 to 21. The position has to come back bit
        // for bit each time, otherwise small errors would add up over the thousand rounds and move
        // a sprite that only looked around.
        walker->RayTest(static_cast<std::uint32_t>(i % 4), 15 + static_cast<std::uint32_t>(i % 7), 2);
        walker->RayTestMap(RIGHT, 13, 2);
    }
    EXPECT_EQ(walker->x, x) << "0.1 + 15 - 15 is not 0.1 in floats";
    EXPECT_EQ(walker->y, y);
}

TEST_F(SpriteRayTest, PathsAndStationsAreRangeChecked) {
    Sprite s;
    s.SetPath(0);
    EXPECT_EQ(s.GetPathTraverser(), nullptr) << "no table";
    AllocatePathStateMachineTable(1);
    s.SetPath(1);
    EXPECT_EQ(s.GetPathTraverser(), nullptr) << "an index beyond the table";
    s.SetPath(0);
    ASSERT_NE(s.GetPathTraverser(), nullptr);
    s.SetDestinationStation(-1);
    s.SetDestinationStation(0);  // a machine without stations: nothing
    EXPECT_FALSE(s.GetPathTraverser()->IsFollowing());
    PathStateMachineTraverser* first = s.GetPathTraverser();
    s.SetPath(0);
    EXPECT_NE(s.GetPathTraverser(), nullptr);
    (void)first;
    s.UpdatePathReattach();
    EXPECT_EQ(s.framesOffPath, 0);
}

// Adds two patterns to the ray fixture: the first is one long vector for counting frames, the
// second two short vectors for looping.
class SpritePatternTest : public SpriteRayTest {
protected:
    SpritePatternTest() {
        AllocateMovementPatternTable(2);
        MovementPattern& one = *MovementPatternTable[0];
        one.SetVectorCount(1);
        // At speed 1, 453 frames cover 453 pixels, just short of the length. The 454th step would
        // pass the end, so the pattern stops there without steering.
        one.SetVector(0, 453, 2);  // 453.0044 long
        MovementPattern& two = *MovementPatternTable[1];
        two.SetVectorCount(2);
        two.SetVector(0, 3, 0);
        two.SetVector(1, 0, 3);
    }
};

TEST_F(SpritePatternTest, APatternSetsTheDirectionForItsLengthThenStops) {
    Sprite s;
    s.SetSpeed(1);
    s.SetMovementPattern(0);
    int steered = 0;
    for (int frame = 1; frame <= 460; ++frame) {
        // Cleared before each update, so a non-zero value afterwards can only have been set by
        // this call.
        s.directionX = s.directionY = 0;
        s.UpdateMovementPattern();
        if (s.directionX != 0) ++steered;
    }
    EXPECT_EQ(steered, 0) << "set but never started";

    // Choosing a pattern does not start it; this call does, and it also records the current
    // position as the origin.
    s.SetMovementPatternOrigin(0, 0);
    int lastSteered = 0;
    steered = 0;
    for (int frame = 1; frame <= 460; ++frame) {
        s.directionX = s.directionY = 0;
        s.UpdateMovementPattern();
        if (s.directionX != 0) {
            ++steered;
            lastSteered = frame;
        }
        if (frame == 454) {
            EXPECT_EQ(s.pattern.vector, -1) << "stopped in the 454th frame";
        }
    }
    EXPECT_EQ(steered, 453);
    EXPECT_EQ(lastSteered, 453);
}

TEST_F(SpritePatternTest, LoopingReturnsToTheOriginUnlessHotSpotPositioned) {
    Sprite s;
    s.map = board;
    s.x = 40;
    s.y = 50;
    s.SetSpeed(2);
    s.SetMovementPattern(1);
    s.SetMovementPatternOrigin(7, 1);
    EXPECT_EQ(s.pattern.loop, 1) << "any non-zero loop flag loops";
    for (int i = 0; i < 8; ++i) {
        s.UpdateMovementPattern();
        s.x += 5;  // as if it moved
    }
    EXPECT_NE(s.pattern.vector, -1);
    // Without the return x would be 40 + 8 * 5 = 80. The value 45 means that the eighth update put
    // x back to 40 before the last 5 were added.
    EXPECT_EQ(s.x, 40 + 5) << "back at the origin when the pattern started again, then moved once";

    s.SetMovementPattern(5);
    EXPECT_EQ(s.movementPatternIndex, 1) << "an index beyond the table is ignored";
    s.SetMovementPattern(-1);
    EXPECT_EQ(s.movementPatternIndex, 1);
}

}  // namespace
