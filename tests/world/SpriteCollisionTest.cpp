// Sprites swept against the map's shapes and against each other: the time of
// impact, the contact surface and the contact and touch records.
#include <string>

#include "world/SpriteFixture.h"

namespace {

// Adds a 640 x 480 board with 64-pixel cells and helpers that set up sprites and walls. Sprites
// use box mode unless a test calls SetCollisionType(0), which selects the shapes stored in their
// frames.
class SpriteCollisionTest : public SpriteTest {
protected:
    SpriteCollisionTest() {
        board = AddMap("board", kMapStandard, 0, 0);
        board->bitmapWidth = 640;
        board->bitmapHeight = 480;
        board->SetCellSize(64);
    }

    // Graphics entry e: one 32 x 32 frame with the collision box r.
    static Frame& BoxFrame(std::int32_t e, Rect r) {
        // The returned reference points into SpriteDataTable, so callers can chain AddSegment or
        // AddCircle onto the entry. Only the unflipped rectangle is set.
        Graphics(e, {{1}});
        Frame& f = *SpriteDataTable[e].animations[0]->frames[0];
        f.collisionRect[kFlipPlain] = r;
        return f;
    }
    // Writes the fields directly instead of going through SetSpriteData and a step, so the entry
    // is the shown one at once.
    static void Show(Sprite& s, std::int32_t e) {
        s.spriteData = e;
        s.animation = 0;
        s.frame = 0;
    }
    // A sprite of the level on the board, moving (dx, dy) at speed.
    Sprite* Mover(const char* name, std::int32_t entry, float dx, float dy, float speed, std::int32_t list = 0) {
        Sprite* s = level.Add(name, list);
        s->map = board;
        Show(*s, entry);
        s->SetSpeed(speed);
        s->SetDirection(dx, dy, 0);
        // The sweeps work on the velocity, so it is filled in here from direction and speed. A
        // test that later changes the speed or stops the sprite has to change the velocity too.
        s->velocityX = s->directionX * speed;
        s->velocityY = s->directionY * speed;
        s->collidable = 1;
        s->collidesWithSprites = 1;
        return s;
    }
    // The order of the end points decides which way a wall faces: top to bottom faces left, bottom
    // to top faces right. Note that pass comes before id here but after it in the CollisionSegment
    // constructor.
    void Wall(float x1, float y1, float x2, float y2, std::uint8_t pass = 0, std::uint32_t id = 0) {
        board->AddCollisionSegment(CollisionSegment(x1, y1, x2, y2, id, pass, 0));
    }

    Map* board = nullptr;
};

// ---- the map, box mode ----

TEST_F(SpriteCollisionTest, MapBoxModeTimeOfImpactBySample) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    struct Case {
        float wallX, dx, speed, want;
        const char* what;
    };
    // The box's right edge starts at 10. At speed 4 it stands at 11, 12 and 13 for the samples
    // 0.25, 0.5 and 0.75, so a wall at 13 is hit at 0.75 and the result is the sample before, 0.5.
    // The wall at 30 lies beyond the furthest edge, 14.
    const Case cases[] = {
        {13, 1, 4, 0.5f, "speed 4, first hit at the sample 0.75"},
        {11, 1, 1, 0.0f, "speed at most 1: every blocking contact gives 0"},
        {10, 0, 0, 0.0f, "at rest: t = 0 and t = 1, every segment faces"},
        {30, 1, 4, kNoImpact, "out of reach"},
    };
    for (const Case& c : cases) {
        // Each case needs a map holding just its own wall; with the earlier walls still present,
        // the out-of-reach case would report a hit.
        Map* m = AddMap("wall", kMapStandard, 0, 0);
        m->bitmapWidth = 640;
        m->bitmapHeight = 480;
        m->SetCellSize(64);
        m->AddCollisionSegment(CollisionSegment(c.wallX, 0, c.wallX, 100, 0, 0, 0));
        Sprite s;
        s.map = m;
        Show(s, 0);
        s.SetSpeed(c.speed);
        s.SetDirection(c.dx, 0, 0);
        s.velocityX = c.dx * c.speed;
        s.ResetCollisionRecord();
        s.CollideWithMap(m);
        EXPECT_EQ(s.timeOfImpact, c.want) << c.what;
        EXPECT_EQ(s.mapContact, c.want == kNoImpact ? 0 : 1) << c.what;
        EXPECT_FALSE(s.contactSegment.IsSet()) << "box mode leaves no contact surface";
    }
}

TEST_F(SpriteCollisionTest, MapBoxModeCirclesPassThroughFacingAndLimits) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Sprite s;
    s.map = board;
    Show(s, 0);
    s.SetSpeed(4);
    s.SetDirection(1, 0, 0);
    s.velocityX = 4;

    // The circle's left side is at 15 - 3 = 12, which the box reaches at the sample 0.5. A segment
    // there would leave 0.25; the circle gives 0.
    board->AddCollisionCircle(CollisionCircle(15, 5, 3, 0, 0));
    s.ResetCollisionRecord();
    s.CollideWithMap(board);
    EXPECT_EQ(s.timeOfImpact, 0) << "a circle contact gives 0 whatever the sample";

    Map* other = AddMap("other", kMapStandard, 0, 0);
    other->bitmapWidth = 640;
    other->bitmapHeight = 480;
    other->SetCellSize(64);
    // Running from bottom to top makes this wall face right, the way the sprite moves, although it
    // stands where the wall of the first case was hit.
    other->AddCollisionSegment(CollisionSegment(13, 100, 13, 0, 0, 0, 0));  // faces along the motion
    s.map = other;
    s.ResetCollisionRecord();
    // With a null argument the sprite's own map is used.
    s.CollideWithMap(nullptr);
    EXPECT_EQ(s.mapContact, 0) << "a segment facing along the motion is neither hit nor recorded";
    EXPECT_TRUE(s.mapContacts.empty());

    // Twenty pass-through walls in reach: recorded (once each, up to 15),
    // never limiting, and the sampling goes on to the end.
    Map* pass = AddMap("pass", kMapStandard, 0, 0);
    pass->bitmapWidth = 640;
    pass->bitmapHeight = 480;
    pass->SetCellSize(64);
    // The walls stand at 11.0 to 12.9 and the right edge gets to 14, so all twenty are met and the
    // limit, not the reach, ends the list.
    for (int i = 0; i < 20; ++i)
        pass->AddCollisionSegment(CollisionSegment(11 + 0.1f * i, 0, 11 + 0.1f * i, 10, 0, 1, 0));
    s.map = pass;
    s.ResetCollisionRecord();
    s.CollideWithMap(nullptr);
    EXPECT_EQ(s.timeOfImpact, kNoImpact);
    EXPECT_EQ(s.mapContact, 1);
    EXPECT_EQ(s.mapContacts.size(), kContactLimit);
    for (std::size_t i = 0; i < s.mapContacts.size(); ++i)
        for (std::size_t j = i + 1; j < s.mapContacts.size(); ++j) EXPECT_NE(s.mapContacts[i], s.mapContacts[j]);

    // A sprite that passes through the map: the same, with solid walls.
    Map* solid = AddMap("solid", kMapStandard, 0, 0);
    solid->bitmapWidth = 640;
    solid->bitmapHeight = 480;
    solid->SetCellSize(64);
    solid->AddCollisionSegment(CollisionSegment(11, 0, 11, 100, 0, 0, 0));
    s.map = solid;
    // The flag on the sprite works like the one on a segment: the contact is recorded but sets no
    // time of impact. The wall at 11 touches the box from the sample 0.25 on, hence the check for
    // a single entry.
    s.SetPassThroughMap(1);
    s.ResetCollisionRecord();
    s.CollideWithMap(nullptr);
    EXPECT_EQ(s.timeOfImpact, kNoImpact);
    ASSERT_EQ(s.mapContacts.size(), 1u) << "seen at several samples, recorded once";
}

TEST_F(SpriteCollisionTest, MapStepUsesTheMapPositionAndTheCursorsOwnCoordinates) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Map* far = AddMap("far", kMapStandard, 1000, 0);
    far->bitmapWidth = 640;
    far->bitmapHeight = 480;
    far->SetCellSize(64);
    far->AddCollisionSegment(CollisionSegment(13, 0, 13, 100, 0, 0, 0));
    Sprite s;
    s.map = far;
    Show(s, 0);
    s.SetSpeed(4);
    s.SetDirection(1, 0, 0);
    s.velocityX = 4;
    // The board passed in is ignored because the sprite has a map of its own. The map's x of 1000
    // must not be added either, or the wall at 13 would be missed.
    s.CollideWithMap(board);
    EXPECT_EQ(s.timeOfImpact, 0.5f) << "a sprite collides with its own map, at map-relative positions";

    Sprite cursor;
    cursor.SetPriority(kCursorSpritePriority);
    Show(cursor, 0);
    // World x 1000 less the map's 1000 puts the cursor at 0 on that map, so the wall at 13 gives
    // the same 0.5 as for an ordinary sprite. It has no map of its own set.
    cursor.x = 1000;
    cursor.SetSpeed(4);
    cursor.SetDirection(1, 0, 0);
    cursor.velocityX = 4;
    cursor.CollideWithMap(far);
    EXPECT_EQ(cursor.timeOfImpact, 0.5f) << "the cursor's coordinates are world coordinates on the pass's map";
}

TEST_F(SpriteCollisionTest, ASweptBoxOnTheMapsRightEdgeVisitsTheExtraColumn) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Wall(640, 0, 640, 100);  // on the right edge of a 640-wide map of 64-pixel cells
    Sprite s;
    s.map = board;
    Show(s, 0);
    s.x = 626;
    s.SetSpeed(4);
    s.SetDirection(1, 0, 0);
    s.velocityX = 4;
    // The right edge moves from 636 to 640. The wall at 640 falls into column 640 / 64 = 10, the
    // eleventh, so a grid of just ten columns would lose it.
    s.CollideWithMap(nullptr);
    EXPECT_EQ(s.timeOfImpact, 0.75f) << "reached at the sample 1.0";
    EXPECT_EQ(board->GetGridColumns(), 11u);
}

// ---- the map, shape mode ----

TEST_F(SpriteCollisionTest, MapShapeModeRowsGiveANormalFromTheObstacleToTheSprite) {
    // Entry 0: a right-facing segment on the right side; entry 1: a circle.
    BoxFrame(0, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(10, 10, 10, 0, 0, 0, 0));
    BoxFrame(1, Rect{0, 0, 10, 10}).AddCircle(CollisionCircle(5, 5, 5, 0, 0));
    struct Case {
        std::int32_t entry;
        bool wallIsCircle;
        const char* what;
    };
    // Both own shapes reach x = 10 and move 8 pixels, to 18. The segment wall at 14 and the
    // circle's left side at 20 - 4 = 16 lie in between, so each pairing must end with an impact
    // before 1.
    const Case cases[] = {
        {0, false, "segment against segment"},
        {0, true, "segment against circle"},
        {1, false, "circle against segment"},
        {1, true, "circle against circle"},
    };
    for (const Case& c : cases) {
        Map* m = AddMap(c.what, kMapStandard, 0, 0);
        m->bitmapWidth = 640;
        m->bitmapHeight = 480;
        m->SetCellSize(64);
        if (c.wallIsCircle) m->AddCollisionCircle(CollisionCircle(20, 5, 4, 7, 0));
        else m->AddCollisionSegment(CollisionSegment(14, 0, 14, 30, 7, 0, 0));
        Sprite s;
        s.map = m;
        s.SetCollisionType(0);
        Show(s, c.entry);
        s.SetSpeed(8);
        s.SetDirection(1, 0, 0);
        s.velocityX = 8;
        s.ResetCollisionRecord();
        s.CollideWithMap(nullptr);
        EXPECT_EQ(s.mapContact, 1) << c.what;
        EXPECT_LT(s.timeOfImpact, 1.0f) << c.what;
        EXPECT_GE(s.timeOfImpact, 0.0f) << c.what;
        // The normal points from the obstacle back to the sprite, so it is close to -1 for a wall
        // met while moving right, whichever shapes are involved.
        EXPECT_LT(s.contactSegment.normalX, -0.9f) << c.what;
        EXPECT_NEAR(s.contactSegment.normalY, 0, 0.3f) << c.what;
        ASSERT_EQ(s.mapContacts.size(), 1u) << c.what;
        ASSERT_EQ(s.hitFrameShapes.size(), 1u) << c.what;

        // The move stops short of the wall.
        s.ClampVelocityToImpact();
        s.Move();
        EXPECT_LT(s.x, 8.0f) << c.what;
    }
}

TEST_F(SpriteCollisionTest, MapShapeModeSkipsBackFacingOwnSegmentsAndSweepsAtRestAlongTheNormal) {
    // A left-facing own segment on the right side: never swept moving right.
    BoxFrame(0, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(10, 0, 10, 10, 0, 0, 0));
    Wall(12, 0, 12, 30);
    Sprite s;
    s.map = board;
    s.SetCollisionType(0);
    Show(s, 0);
    s.SetSpeed(8);
    s.SetDirection(1, 0, 0);
    s.velocityX = 8;
    // The own segment would cross the wall at 12 on its way from 10 to 18, but it faces against
    // the motion and is left out. This keeps the rear sides of a sprite from causing hits.
    s.CollideWithMap(nullptr);
    EXPECT_EQ(s.mapContact, 0);
    EXPECT_EQ(s.timeOfImpact, kNoImpact);

    // At rest, a right-facing own segment is swept along its normal.
    BoxFrame(1, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(5, 10, 5, 0, 0, 0, 0));
    Map* near = AddMap("near", kMapStandard, 0, 0);
    near->bitmapWidth = 640;
    near->bitmapHeight = 480;
    near->SetCellSize(64);
    Sprite r;
    r.map = near;
    r.SetCollisionType(0);
    Show(r, 1);
    // The first call runs on a map without shapes and shows that being at rest makes no contact by
    // itself. The second differs only by the wall at 5.5, just ahead of the own segment at 5.
    r.CollideWithMap(nullptr);
    EXPECT_EQ(r.mapContact, 0);
    near->AddCollisionSegment(CollisionSegment(5.5f, 0, 5.5f, 10, 0, 0, 0));
    r.CollideWithMap(nullptr);
    EXPECT_EQ(r.mapContact, 1) << "the wall half a pixel away is met along the own normal";
}

TEST_F(SpriteCollisionTest, ResetEmptiesTheRecordInPlace) {
    Sprite s;
    for (int i = 0; i < 12; ++i) s.touchedNames.push_back(String("x"));
    CollisionSegment seg;
    s.mapContacts.assign(15, &seg);
    s.mapContact = 1;
    s.timeOfImpact = 0.25f;
    s.contactSegment.normalX = 1;
    // The array addresses are taken before the reset and compared after it. Emptying a vector in
    // place keeps its storage, so equal addresses show that nothing was reallocated.
    const auto* names = s.touchedNames.data();
    const auto* contacts = s.mapContacts.data();
    s.ResetCollisionRecord();
    EXPECT_TRUE(s.touchedNames.empty());
    EXPECT_TRUE(s.mapContacts.empty());
    EXPECT_EQ(s.touchedNames.data(), names) << "no new array every frame";
    EXPECT_EQ(s.mapContacts.data(), contacts);
    EXPECT_EQ(s.mapContact, 0);
    EXPECT_EQ(s.timeOfImpact, kNoImpact);
    EXPECT_FALSE(s.contactSegment.IsSet());

    // The cursor's later passes keep the lists and only forget the impact.
    s.touchedNames.push_back(String("kept"));
    s.timeOfImpact = 0;
    // Passing false clears the impact but leaves the touches, so contacts gathered in an earlier
    // pass stay visible.
    s.ResetCollisionRecord(false);
    EXPECT_EQ(s.touchedNames.size(), 1u);
    EXPECT_EQ(s.timeOfImpact, kNoImpact);
}

// ---- other sprites ----

TEST_F(SpriteCollisionTest, TouchesAreRecordedBothWaysAndDuplicatesCount) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Sprite* a = Mover("Monster1", 0, 1, 0, 2);
    Sprite* b = Mover("cursorless", 0, 0, 0, 0, 1);
    b->x = 5;
    // The boxes span 0 to 10 and 5 to 15. One call fills the lists of both sprites, so a sprite's
    // lists can grow during another sprite's step.
    a->CollideWithSprites(board);
    ASSERT_EQ(a->touchedNames.size(), 1u);
    EXPECT_STREQ(a->touchedNames[0].c_str(), "cursorless");
    ASSERT_EQ(b->touchedNames.size(), 1u);
    EXPECT_STREQ(b->touchedNames[0].c_str(), "Monster1");
    ASSERT_EQ(b->touchedSprites.size(), 1u);
    EXPECT_EQ(b->touchedSprites[0], a);

    // b's own step empties b's lists first and records the pair again.
    b->ResetCollisionRecord();
    b->CollideWithSprites(board);
    EXPECT_EQ(b->touchedNames.size(), 1u);
    ASSERT_EQ(a->touchedNames.size(), 2u) << "a pair touched from both sides fills two entries";
    EXPECT_STREQ(a->touchedNames[1].c_str(), "cursorless");

    // A null name asks whether anything was touched at all, and gives false for a sprite with an
    // empty list.
    EXPECT_TRUE(a->HasCollidedWith(nullptr));
    EXPECT_TRUE(a->HasCollidedWith("cursorless"));
    EXPECT_FALSE(b->HasCollidedWith("monster1")) << "names compare with case";
    EXPECT_TRUE(b->HasCollidedWith("Monster1"));
    Sprite lonely;
    EXPECT_FALSE(lonely.HasCollidedWith(nullptr));
}

TEST_F(SpriteCollisionTest, TheTouchListsStopAtTen) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Sprite* a = Mover("hub", 0, 0, 0, 0);
    for (int i = 0; i < 11; ++i) {
        Sprite* o = Mover(("o" + std::to_string(i)).c_str(), 0, 0, 0, 0, 1);
        o->x = 5;
    }
    a->CollideWithSprites(board);
    EXPECT_EQ(a->touchedNames.size(), kTouchLimit) << "the 11th touch is dropped";
    EXPECT_EQ(a->touchedSprites.size(), kTouchLimit);

    // Ten touches from the same sprite count ten times.
    Sprite* c = Mover("c", 0, 0, 0, 0, 2);
    Sprite* d = Mover("d", 0, 0, 0, 0, 3);
    c->x = d->x = 300;
    // The pair is handed over directly twelve times. Repeats are not merged, so a single partner
    // can fill the list, and touches after the tenth are dropped.
    for (int i = 0; i < 12; ++i) c->CollideWithSprite(*d);
    EXPECT_EQ(c->touchedNames.size(), kTouchLimit);
    EXPECT_TRUE(c->HasCollidedWith("d"));
}

TEST_F(SpriteCollisionTest, CandidatesAreFilteredByListFlagsAndMap) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    // All sprites here stand at the same place, so overlap is certain and just the filters decide
    // who is recorded. One partner fails each filter: own list, collidable flag, inactive flag and
    // map.
    Sprite* s = Mover("s", 0, 0, 0, 0, 4);
    Sprite* same = Mover("sameList", 0, 0, 0, 0, 4);
    Sprite* off = Mover("notCollidable", 0, 0, 0, 0, 5);
    off->collidable = 0;
    Sprite* sleeping = Mover("inactive", 0, 0, 0, 0, 5);
    sleeping->inactive = 1;
    Map* elsewhere = AddMap("elsewhere", kMapStandard, 0, 0);
    Sprite* away = Mover("otherMap", 0, 0, 0, 0, 5);
    away->map = elsewhere;
    Mover("seen", 0, 0, 0, 0, 6);
    s->CollideWithSprites(board);
    ASSERT_EQ(s->touchedNames.size(), 1u);
    EXPECT_STREQ(s->touchedNames[0].c_str(), "seen");

    s->ResetCollisionRecord();
    // The flag admits the sprites of the same display list, yet the sprite still skips itself when
    // it comes up there.
    s->SetCollidesInOwnDisplayList(1);
    s->CollideWithSprites(board);
    EXPECT_TRUE(s->HasCollidedWith("sameList"));
    EXPECT_FALSE(s->HasCollidedWith("s")) << "never itself";
    (void)same;

    s->ResetCollisionRecord();
    s->collidable = 0;
    s->CollideWithSprites(board);
    EXPECT_FALSE(s->HasCollidedWith(nullptr)) << "the sprite's own step needs it collidable";
}

TEST_F(SpriteCollisionTest, TheCursorIsMetOnlyInItsOwnStep) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Sprite* s = Mover("walker", 0, 0, 0, 0, 0);
    Sprite* cursor = Mover("cursor", 0, 0, 0, 0, 15);
    cursor->SetPriority(kCursorSpritePriority);
    // The cursor overlaps the walker but is passed over as a candidate. The pair is recorded when
    // the cursor makes its own step, and then in both sprites, so a query on the walker depends on
    // the cursor having stepped.
    s->CollideWithSprites(board);
    EXPECT_FALSE(s->HasCollidedWith("cursor"));
    cursor->CollideWithSprites(board);
    EXPECT_TRUE(s->HasCollidedWith("cursor")) << "the cursor's step records it in the other sprite";
    EXPECT_TRUE(cursor->HasCollidedWith("walker"));
}

TEST_F(SpriteCollisionTest, BoxModeSamplesTheVelocity) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    struct Case {
        float otherX, speed, want;
        std::uint8_t otherType;
        const char* what;
    };
    // With the other sprite at 13 and speed 4, the right edge is at 12 for the sample 0.5 and at
    // 14 for 1.0, so 0.5 is the result. At 10 the first sample already overlaps and nothing is
    // left of the move.
    const Case cases[] = {
        {13, 4, 0.5f, 1, "speed 4, first overlap at the sample 1.0"},
        {10, 4, 0.0f, 1, "speed 4, overlap at the first sample"},
        {11, 1, 0.0f, 1, "speed 1: any overlap gives 0"},
        {13, 4, 0.5f, 0, "box mode when only the mover is a box"},
    };
    for (const Case& c : cases) {
        // The lists are emptied for each case so that sprites of the previous one are not
        // candidates.
        for (auto& l : level.lists) l.Clear();
        Sprite* s = Mover("s", 0, 1, 0, c.speed);
        Sprite* o = Mover("o", 0, 0, 0, 0, 1);
        o->x = c.otherX;
        o->SetCollisionType(c.otherType);
        s->CollideWithSprites(board);
        EXPECT_EQ(s->timeOfImpact, c.want) << c.what;
        EXPECT_TRUE(s->HasCollidedWith("o")) << c.what;
    }
    for (auto& l : level.lists) l.Clear();
    Sprite* s = Mover("s", 0, 1, 0, 1);
    Sprite* o = Mover("o", 0, 0, 0, 0, 1);
    o->x = 12;
    // At speed 1 the right edge is tried at 11, 12 and 13. A sprite at 12 is overlapped by the
    // third sample; one at 13 is merely touched by it, and touching edges do not count between
    // sprites.
    s->CollideWithSprites(board);
    EXPECT_EQ(s->timeOfImpact, 0.0f) << "speed 1 samples 1, 2 and 3 times the velocity";
    o->x = 13;
    s->ResetCollisionRecord();
    s->CollideWithSprites(board);
    EXPECT_FALSE(s->HasCollidedWith(nullptr)) << "beyond three times the velocity";

    // Box mode is also chosen when only the other sprite is a box.
    BoxFrame(1, Rect{0, 0, 10, 10});
    s->SetCollisionType(0);
    Show(*s, 1);
    o->x = 12;
    o->SetCollisionType(1);
    s->ResetCollisionRecord();
    // One box on either side is enough for box mode. Entry 1 has no shapes, so the touch can only
    // come from comparing the boxes.
    s->CollideWithSprites(board);
    EXPECT_TRUE(s->HasCollidedWith("o")) << "shape mode would have found no shapes";
}

TEST_F(SpriteCollisionTest, PassThroughRecordsButDoesNotBlock) {
    BoxFrame(0, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(10, 10, 10, 0, 0, 0, 0));
    BoxFrame(1, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(0, 0, 0, 10, 0, 0, 0));
    for (std::uint8_t type : {1, 0}) {
        for (auto& l : level.lists) l.Clear();
        Sprite* s = Mover("s", 0, 1, 0, 4);
        Sprite* o = Mover("o", 1, 0, 0, 0, 1);
        s->SetCollisionType(type);
        o->SetCollisionType(type);
        o->x = 12;
        // The flag sits on the sprite that is met, not on the mover, and still keeps the mover
        // from being stopped.
        o->SetPassThroughSprites(1);
        s->CollideWithSprites(board);
        EXPECT_TRUE(s->HasCollidedWith("o")) << int(type);
        EXPECT_EQ(s->timeOfImpact, kNoImpact) << int(type);
        EXPECT_FALSE(s->contactSegment.IsSet()) << int(type);
        if (type == 0) {
            // Shape mode also keeps the shape that was met, even though it does not block.
            EXPECT_EQ(s->spriteContactShapes.size(), 1u);
        }
    }
}

TEST_F(SpriteCollisionTest, ShapeModeBlocksAndPushesABouncingSprite) {
    // s: a right-facing segment on its right; o: a left-facing one on its left.
    BoxFrame(0, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(10, 10, 10, 0, 0, 0, 0));
    BoxFrame(1, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(0, 0, 0, 10, 0, 0, 0));
    Sprite* s = Mover("s", 0, 1, 0, 8);
    Sprite* o = Mover("o", 1, 0, 0, 0, 1);
    s->SetCollisionType(0);
    o->SetCollisionType(0);
    o->x = 14;
    o->SetBounce(1);
    o->SetPassThroughSprites(1);
    // The right-facing segment moves from 10 to 18 and meets the other's left side at 14. The
    // normal there is -1, so the bouncing sprite is given the direction +1.
    s->CollideWithSprites(board);
    EXPECT_TRUE(s->HasCollidedWith("o"));
    EXPECT_EQ(s->timeOfImpact, kNoImpact) << "the other sprite passes through";
    EXPECT_EQ(o->directionX, 1.0f) << "pushed along the negated normal, pass-through or not";
    EXPECT_EQ(o->directionY, 0.0f);

    o->SetPassThroughSprites(0);
    // The push from the first step is cleared so that old state cannot pass for a new result; the
    // record is emptied for the same reason.
    o->directionX = 0;
    s->ResetCollisionRecord();
    s->CollideWithSprites(board);
    EXPECT_LT(s->timeOfImpact, 1.0f);
    EXPECT_EQ(s->contactSegment.normalX, -1.0f) << "the surface met";
    ASSERT_EQ(s->spriteContactShapes.size(), 1u);
    ASSERT_EQ(s->hitFrameShapes.size(), 1u);

    // A sprite at rest pushes nobody (its segment, in the middle of its
    // box, is swept along its normal into the other's).
    BoxFrame(2, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(5, 10, 5, 0, 0, 0, 0));
    Show(*s, 2);
    o->directionX = 0;
    s->SetDirection(0, 0, 0);
    s->velocityX = 0;
    s->SetSpeed(0);
    // The own segment stands at 5 and the other's left side at 5.5, close enough to be met along
    // the normal. The other sprite still has its bounce flag, so its unchanged direction is due to
    // the mover being at rest.
    o->x = 5.5f;
    s->ResetCollisionRecord();
    s->CollideWithSprites(board);
    EXPECT_TRUE(s->HasCollidedWith("o"));
    EXPECT_EQ(o->directionX, 0.0f);
}

TEST_F(SpriteCollisionTest, ShapeModeWithoutShapesOrOverlapDoesNothing) {
    BoxFrame(0, Rect{0, 0, 10, 10}).AddSegment(CollisionSegment(10, 10, 10, 0, 0, 0, 0));
    BoxFrame(1, Rect{0, 0, 10, 10});
    Sprite* s = Mover("s", 0, 1, 0, 8);
    Sprite* o = Mover("o", 1, 0, 0, 0, 1);
    s->SetCollisionType(0);
    o->SetCollisionType(0);
    o->x = 12;
    // The boxes would overlap, as 10 + 8 = 18 is past 12, but entry 1 has no shapes. In shape mode
    // overlapping boxes alone are no touch.
    s->CollideWithSprites(board);
    EXPECT_FALSE(s->HasCollidedWith(nullptr));
    EXPECT_EQ(s->timeOfImpact, kNoImpact);
}

TEST_F(SpriteCollisionTest, RemovedSpritesLeaveTheTouchListsButNotTheNames) {
    BoxFrame(0, Rect{0, 0, 10, 10});
    Sprite* a = Mover("a", 0, 0, 0, 0, 0);
    Sprite* b = Mover("b", 0, 0, 0, 0, 1);
    a->CollideWithSprites(board);
    ASSERT_EQ(a->touchedSprites.size(), 1u);
    // Erasing the sprite from its display list also takes its pointer out of the touch lists of
    // others, so no stale pointer is left behind. Names are separate entries and survive.
    level.lists[1].Erase(b);
    for (Sprite* t : a->touchedSprites) EXPECT_NE(t, b);
    EXPECT_TRUE(a->HasCollidedWith("b")) << "the name stays until the next reset";
}

}  // namespace

namespace {

TEST(SelectContactSegment, CornersTakeTheOwnSegmentReversedElseTheMostOpposedContact) {
    Sprite s;
    s.directionX = 1;
    s.directionY = 0;
    // Two contacts: the one facing the motion head-on wins over a slanted one.
    CollisionSegment slanted(20, 0, 30, 10, 1, 0, 0);
    CollisionSegment wall(20, 0, 20, 10, 2, 0, 0);
    s.SelectContactSegment({&slanted, &wall});
    EXPECT_EQ(s.contactSegment.collisionId, 2u);
    EXPECT_EQ(s.contactSegment.normalX, -1.0f);

    // A corner: the own segment, reversed, is the surface; sliding along it
    // with no time left, its normal is the direction negated.
    CollisionSegment own(0, 0, 10, 0, 3, 0, 0);  // along the motion
    // The inside end point marks the own segment as having met a corner. Its entry in
    // hitFrameShapes then takes precedence over the contacts passed in.
    own.endPointInside = 1;
    // The surface from the first part is cleared so that the checks below cannot pass on its
    // values.
    s.contactSegment = CollisionSegment();
    s.hitFrameShapes = {&own};
    s.timeOfImpact = 0;
    s.SelectContactSegment({&wall});
    EXPECT_EQ(s.contactSegment.collisionId, 3u) << "the contact list is not looked at";
    EXPECT_EQ(s.contactSegment.directionX, -1.0f);
    // Reversing the segment gives the direction (-1, 0), whose own normal would be vertical and
    // would not oppose the motion. With a time of impact of 0 it is replaced by the negated sprite
    // direction, (-1, 0).
    EXPECT_EQ(s.contactSegment.normalX, -1.0f) << "the sprite's direction negated";
    EXPECT_EQ(s.contactSegment.normalY, 0.0f);
}

}  // namespace
