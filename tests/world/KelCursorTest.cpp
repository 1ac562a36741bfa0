/*
 * Checks the mouse cursor of the world layer: its built-in graphics, its place within the view,
 * its record on disk, and its share of a level record. Most tests use a fake world that hands out
 * a sprite and notes the values sent to it, so a position can be followed from the cursor to the
 * sprite and the mouse. Cursor coordinates are relative to the view, sprite coordinates add the
 * viewport position. TheMouse and TheCursor are shared globals: the fixture sets the first,
 * CreateSprite the second. The sprite fixture further down repeats the position checks with a real
 * sprite in a level.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/Image.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/BuiltInCursor.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/KelCursor.h"
#include "engine/world/SpriteData.h"
#include "tests/frame/input/InputTestSupport.h"

namespace {

// A level that makes the cursor sprite and notes where it is put.
class FakeCursorWorld : public CursorWorld {
public:
    // The instance installs itself for as long as it lives. The destructor sets null rather than
    // an earlier world, so two of them must not overlap.
    FakeCursorWorld() { SetCursorWorld(this); }
    ~FakeCursorWorld() override { SetCursorWorld(nullptr); }
    // Keeps a copy of the request for the test to inspect. The returned node is a member of this
    // object, so the cursor may point to it but must not delete it.
    node* CreateCursorSprite(const CursorSpriteRequest& r) override {
        requests.push_back(r);
        return &sprite;
    }
    void SetSpriteX(node* s, float v, bool move) override {
        EXPECT_EQ(s, &sprite);
        spriteX = v;
        moveX = move;
    }
    void SetSpriteY(node*, float v, bool move) override {
        spriteY = v;
        moveY = move;
    }
    float ViewportX() override { return viewX; }
    float ViewportY() override { return viewY; }
    // A view of 640 by 480 makes 639 and 479 the last positions inside it.
    std::int32_t ViewWidth() override { return 640; }
    std::int32_t ViewHeight() override { return 480; }

    node sprite;
    std::vector<CursorSpriteRequest> requests;
    float spriteX = -1, spriteY = -1;
    bool moveX = false, moveY = false;
    // Unequal and not zero, so a sprite position that leaves out the viewport or swaps the axes
    // gives a different sum.
    float viewX = 30, viewY = 20;
};

class KelCursorTest : public ::testing::Test {
protected:
    void SetUp() override { TheMouse = &mouse; }
    // Both globals would otherwise carry pointers to this test's objects into the next one.
    void TearDown() override {
        TheMouse = nullptr;
        TheCursor = nullptr;
    }
    FakeCursorWorld world;
    // Declared before the mouse because members are built in this order and the mouse is built
    // from the device.
    platform::ScriptedDevice device;
    Mouse mouse{device, Rect{0, 0, 640, 480}};
};

TEST_F(KelCursorTest, ConstructionBuildsTheBuiltInGraphicsAndBitmap) {
    KelCursor cursor;
    EXPECT_EQ(cursor.x, ScreenWidth / 2);
    EXPECT_EQ(cursor.y, ScreenHeight / 2);
    // A new cursor starts at the built-in index 1000, before any sprite is asked for.
    EXPECT_EQ(cursor.spriteData, 1000u);
    EXPECT_STREQ(cursor.GetClassName(), "KelCursor");
    Frame* f = FindFrame(kCursorSpriteData, 0, 0);
    ASSERT_NE(f, nullptr);
    // The entry holds a single frame in animation 0: the next frame and the next animation are
    // both absent.
    EXPECT_EQ(FindFrame(kCursorSpriteData, 0, 1), nullptr);
    EXPECT_EQ(FindAnimation(kCursorSpriteData, 1), nullptr);
    EXPECT_STREQ(f->bitmapName.c_str(), "TEXTSCURSOR");
    EXPECT_EQ(f->width, 10);
    EXPECT_EQ(f->height, 19);
    EXPECT_EQ(f->delay, 1);
    EXPECT_EQ(f->colorKey, 0xFFFFFFu);
    EXPECT_EQ(f->useColorKey, 1);
    EXPECT_EQ(f->mayFlipX + f->mayFlipY, 0);
    // The hot point 5, 9 is half of the 10 by 19 size, with 9.5 rounded down.
    EXPECT_EQ(f->hotPoints[kFlipPlain][0].x, 5);
    EXPECT_EQ(f->hotPoints[kFlipPlain][0].y, 9);
    EXPECT_EQ(f->collisionRect[kFlipPlain], (Rect{0, 0, 8, 8}));
    EXPECT_FLOAT_EQ(f->hotSpotX[kHotSpotPlain], 5);
    EXPECT_FLOAT_EQ(f->hotSpotY[kHotSpotPlain], 9);
    ASSERT_EQ(f->shapes[kFlipPlain].GetCount(), 1u);
    // The list hands out the base shape, so the cast also proves that the shape is a circle.
    const auto* circle = dynamic_cast<const CollisionCircle*>(f->shapes[kFlipPlain].First());
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->GetX(), 4);
    EXPECT_FLOAT_EQ(circle->GetRadius(), 3);
    EXPECT_EQ(circle->collisionId, 0u);

    // A second cursor rebuilds the entry rather than adding to it.
    KelCursor again;
    EXPECT_EQ(FindFrame(kCursorSpriteData, 0, 0)->shapes[kFlipPlain].GetCount(), 1u);

    // The bitmap is a resource: an arrow keyed on white with a black tip.
    platform::Resource r;
    ASSERT_TRUE(platform::FindResource("BITMAP", "textscursor", &r));
    auto image = platform::DecodeBitmap(r.data, r.size);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->Width(), 10);
    EXPECT_EQ(image->Height(), 19);
    EXPECT_EQ(image->PixelAt(0, 0), 0u);
    EXPECT_EQ(image->PixelAt(9, 0), 0xFFFFFFu);
    EXPECT_NE(image->PixelAt(2, 5), 0xFFFFFFu) << "the arrow's fill is not the key";
    // Counts the pixels that have the key color. Of the 190 pixels, 61 to 149 may be keyed, which
    // rules out a bitmap that is nearly all key or nearly all arrow without fixing the exact
    // drawing.
    int keyed = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 10; ++x) keyed += image->PixelAt(x, y) == 0xFFFFFFu;
    EXPECT_GT(keyed, 60);
    EXPECT_LT(keyed, 150);
}

// Index 2000 is kept on the cursor as given, but the world is asked for sprite data 1000. The
// request carries world coordinates: 100 + 30 = 130 and 50 + 20 = 70. The call also makes this
// cursor TheCursor and puts the mouse at the cursor's position.
TEST_F(KelCursorTest, CreateSpriteAsksForTheCursorSpriteAndKeepsIndex2000) {
    KelCursor cursor;
    cursor.x = 100;
    cursor.y = 50;
    cursor.CreateSprite(2000, 0, 0, 7);
    ASSERT_EQ(world.requests.size(), 1u);
    const CursorSpriteRequest& r = world.requests[0];
    EXPECT_EQ(r.spriteData, 1000);
    EXPECT_EQ(r.collisionType, 7);
    EXPECT_FLOAT_EQ(r.x, 130);
    EXPECT_FLOAT_EQ(r.y, 70);
    EXPECT_EQ(cursor.sprite, &world.sprite);
    EXPECT_EQ(cursor.spriteData, 2000u);
    EXPECT_EQ(TheCursor, &cursor);
    EXPECT_EQ(mouse.x, 100);
    EXPECT_EQ(mouse.y, 50);

    // Another index goes to the world unchanged, along with the animation and the frame.
    cursor.CreateSprite(3, 2, 1, 0);
    EXPECT_EQ(world.requests[1].spriteData, 3);
    EXPECT_EQ(world.requests[1].animation, 2);
    EXPECT_EQ(world.requests[1].frame, 1);
}

// Positions beyond the view, on either side, hold the cursor and its sprite
// at the view's edge.
TEST_F(KelCursorTest, SetPositionHoldsCursorAndSpriteInsideTheView) {
    KelCursor cursor;
    cursor.CreateSprite(1000, 0, 0, 0);
    struct Case {
        std::int32_t x, y;
        std::uint32_t ex, ey;
    };
    // The limits are 0 and the view size less one: 700 becomes 639 and 900 becomes 479, while -5
    // and -1 become 0. The axes are held separately, so 479 stays as it is beside the 700.
    const Case cases[] = {{10, 20, 10, 20}, {700, 479, 639, 479}, {-5, 900, 0, 479}, {639, -1, 639, 0}};
    for (const Case& c : cases) {
        cursor.SetPosition(c.x, c.y, false);
        EXPECT_EQ(cursor.x, c.ex);
        EXPECT_EQ(cursor.y, c.ey);
        // The sprite follows the held position, not the one asked for: for x = 700 it stands at 30
        // + 639 = 669.
        EXPECT_FLOAT_EQ(world.spriteX, 30.0f + c.ex);
        EXPECT_FLOAT_EQ(world.spriteY, 20.0f + c.ey);
        // The false passed to SetPosition arrives at the world as a plain placement, where
        // FollowMouse produces a move.
        EXPECT_FALSE(world.moveX);
        // The mouse is put at the held position too, so the two agree after the call.
        EXPECT_EQ(mouse.x, static_cast<std::int32_t>(c.ex));
    }
}

// The mouse starts at 100, 50 and the script moves it by 40 and -25, which gives 140, 25. With the
// viewport added the sprite stands at 170, 45.
TEST_F(KelCursorTest, FollowMouseMovesTheSpriteAsAMove) {
    FakeInputHost host;  // the mouse sees the same viewport
    host.viewportX = 30;
    host.viewportY = 20;
    KelCursor cursor;
    cursor.CreateSprite(1000, 0, 0, 0);
    device.Script({platform::ScriptedDevice::MoveX(40), platform::ScriptedDevice::MoveY(-25)});
    // Must come after CreateSprite, which puts the mouse at the cursor's own position, and before
    // Poll, which adds the scripted steps to this start.
    mouse.SetLocation(100, 50);
    MouseEvent events[kFrameEventCapacity];
    mouse.Poll(events);
    cursor.FollowMouse();
    EXPECT_EQ(cursor.x, 140u);
    EXPECT_EQ(cursor.y, 25u);
    EXPECT_FLOAT_EQ(world.spriteX, 170);
    EXPECT_FLOAT_EQ(world.spriteY, 45);
    EXPECT_TRUE(world.moveX && world.moveY);
}

// A cursor read from a record touches nothing of the running level: no
// sprite is made and TheCursor stays; the record's own sprite serves it.
TEST_F(KelCursorTest, LoadReadsTheRecordAndMakesNoSprite) {
    KelCursor cursor;
    cursor.CreateSprite(2000, 0, 0, 4);
    cursor.SetPosition(321, 123, false);
    cursor.SetUserDataClass(5);  // no such class: nothing
    EXPECT_EQ(cursor.userDataClass, -1);
    const std::string path = ::testing::TempDir() + "cursor.bin";
    {
        // Mode 1 writes and mode 0 below reads. The writer is closed and gone before the same file
        // is opened again.
        Stream w(path.c_str(), 1);
        cursor.Save(w);
        ASSERT_TRUE(w.Close());
    }
    Stream in(path.c_str(), 0);
    KelCursor back;
    // The first cursor's CreateSprite has left a request here. Without the clearing, the check for
    // an empty list after Load would fail.
    world.requests.clear();
    back.Load(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(back.spriteData, 2000u);
    EXPECT_EQ(back.collisionType, 4);
    EXPECT_EQ(back.x, 321u);
    EXPECT_EQ(back.y, 123u);
    EXPECT_TRUE(world.requests.empty());
    EXPECT_EQ(TheCursor, &cursor);
    EXPECT_TRUE(in.AtEnd());

    // A saved position outside the view stands as saved until the cursor
    // moves; data that end early fail the load.
    std::vector<std::uint8_t> bytes(in.Size());
    // Load has read to the end, so the stream goes back to the start before its bytes are copied
    // out.
    in.Seek(0);
    in.ReadBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // The saved x starts 16 bytes before the end of the record, low byte first. The saved 321
    // needs just the two low bytes, so replacing those with 0x88 and 0x13 gives 0x1388, which is
    // 5000. A field added after x in the record would shift this offset.
    const std::size_t xAt = bytes.size() - 16;
    bytes[xAt] = 0x88;  // x = 5000
    bytes[xAt + 1] = 0x13;
    auto far = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    KelCursor clamped;
    clamped.Load(*far);
    EXPECT_EQ(clamped.x, 5000u);
    clamped.SetPosition(static_cast<std::int32_t>(clamped.x), 0, false);
    EXPECT_EQ(clamped.x, 639u);
    world.requests.clear();
    // Three bytes cannot hold a record whose tail from x onward is already 16 bytes long.
    auto cut = Stream::FromMemory(bytes.data(), 3);
    KelCursor none;
    none.Load(*cut);
    EXPECT_TRUE(cut->Failed());
    EXPECT_TRUE(world.requests.empty());
}

}  // namespace

// Without a stand-in the cursor makes a real sprite in the level.
#include "tests/world/SpriteFixture.h"

namespace {

class KelCursorSpriteTest : public SpriteTest {};

// Runs the cursor against the level's own display list. With the view at 100, 50 the cursor at
// 300, 200 puts its sprite at 400, 250.
TEST_F(KelCursorSpriteTest, TheCursorSpriteJoinsTheLevelAndFollowsPositions) {
    level.viewX = 100;
    level.viewY = 50;
    level.viewWidth = 640;
    level.viewHeight = 480;
    KelCursor cursor;
    cursor.x = 300;
    cursor.y = 200;
    cursor.CreateSprite(2000, 0, 0, 3);
    ASSERT_EQ(level.lists[kCursorDisplayList].GetCount(), 1u);
    auto* s = static_cast<Sprite*>(level.lists[kCursorDisplayList].First());
    EXPECT_EQ(cursor.sprite, s);
    EXPECT_STREQ(s->GetName(), "KEL_CURSOR");
    EXPECT_EQ(s->GetPriority(), kCursorPriority);
    EXPECT_EQ(s->GetSpriteData(), 1000);
    EXPECT_EQ(s->collisionType, 3);
    EXPECT_EQ(s->collidable, 1);
    EXPECT_TRUE(s->IsInactive());
    // A search for the sprite's own name finds nothing; the longer name below is the one that
    // leads to it.
    EXPECT_EQ(FindSpriteByName("KEL_CURSOR"), nullptr);
    EXPECT_EQ(FindSpriteByName("KEL_CURSOR_ROSRUC_"), s);
    EXPECT_FLOAT_EQ(s->GetWorldX(), 400);
    EXPECT_FLOAT_EQ(s->GetWorldY(), 250);

    // 5000 is held at 639, so the sprite stands at 100 + 639 = 739, and y is 50 + 10 = 60.
    cursor.SetPosition(5000, 10, false);
    EXPECT_EQ(cursor.x, 639u);
    EXPECT_FLOAT_EQ(s->GetWorldX(), 739);
    EXPECT_FLOAT_EQ(s->GetWorldY(), 60);

    // Clears the cursor's pointer to the sprite, so that later position changes do not touch it.
    ForgetCursorSprite(s);
    EXPECT_EQ(cursor.sprite, nullptr);
    cursor.SetPosition(1, 1, false);  // no sprite: only the cursor moves
    EXPECT_EQ(cursor.x, 1u);
}

}  // namespace

// The level record's mouse and cursor blocks, staged and applied.
#include "engine/world/InputLevelState.h"

namespace {

// Loading has two phases: Load reads a block into a staging object, and Apply then changes the
// running game. A record that fails halfway can so be dropped with the game as it was. The blocks
// have to be read in the order they were written, mouse first.
TEST_F(KelCursorTest, LevelRecordBlocksStageAndApply) {
    mouse.scale = 2.0f;
    mouse.SetLocation(40, 41);
    mouse.doubleClickMax = 30;
    mouse.firstClickFrame[1] = 77;
    mouse.pollCount = 90;
    // On the heap because applying the cursor block deletes the current cursor and puts another in
    // its place.
    auto* cursor = new KelCursor();
    cursor->CreateSprite(2000, 0, 0, 6);
    cursor->SetPosition(200, 100, false);
    ASSERT_TRUE(LevelHasCursor());
    const std::string path = ::testing::TempDir() + "level_blocks.bin";
    {
        Stream w(path.c_str(), 1);
        SaveMouseRecord(w);
        SaveCursorRecord(w);
        ASSERT_TRUE(w.Close());
    }
    Stream in(path.c_str(), 0);
    auto mouseStage = StageMouseRecord();
    auto cursorStage = StageCursorRecord();
    mouseStage->Load(in);
    // The mouse block takes 68 bytes. A different length would make the cursor block start at the
    // wrong place.
    EXPECT_EQ(in.Tell(), 68u);
    cursorStage->Load(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_TRUE(in.AtEnd());

    // Nothing changes before Apply.
    mouse.scale = 1.0f;
    // Overwrites the live values after loading, so that the saved ones seen later can only have
    // come from the staged copy.
    mouse.SetLocation(1, 1);
    world.requests.clear();
    EXPECT_EQ(TheCursor, cursor);
    mouseStage->Apply();
    EXPECT_FLOAT_EQ(mouse.scale, 2.0f);
    EXPECT_EQ(mouse.doubleClickMax, 30u);
    EXPECT_EQ(mouse.firstClickFrame[1], 77u);
    EXPECT_EQ(mouse.pollCount, 90u);
    cursorStage->Apply();
    ASSERT_NE(TheCursor, nullptr);
    // Compares addresses only; the old cursor is gone by now and must not be read through this
    // pointer.
    EXPECT_NE(TheCursor, cursor) << "the old cursor was deleted and replaced";
    EXPECT_EQ(TheCursor->spriteData, 2000u);
    EXPECT_EQ(TheCursor->collisionType, 6);
    EXPECT_EQ(TheCursor->x, 200u);
    EXPECT_TRUE(world.requests.empty()) << "the loaded level holds the cursor's sprite";
    ShowCursorSprite(true);  // as the load sets the cursor's visibility
    EXPECT_EQ(mouse.x, 200);

    RunCursorBehavior();  // no game object: nothing runs
    DeleteLevelCursor();
    EXPECT_EQ(TheCursor, nullptr);
    EXPECT_FALSE(LevelHasCursor());

    // A block cut short stages nothing to apply.
    auto cut = Stream::FromMemory("\x01\x02", 2);
    auto bad = StageCursorRecord();
    bad->Load(*cut);
    EXPECT_TRUE(cut->Failed());
    // Apply may be called even after a failed load; it leaves TheCursor null.
    bad->Apply();
    EXPECT_EQ(TheCursor, nullptr);
}

}  // namespace
