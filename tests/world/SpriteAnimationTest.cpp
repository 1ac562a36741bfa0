/*
 * Checks how a sprite steps through its animations, turns a position into map, world and screen
 * values, and draws itself. The tests fill entries of the global SpriteDataTable through Graphics,
 * adjust frames or animations in place, and then point a sprite at an entry with SetSpriteData.
 * From there they call UpdateAnimation and read frame, delay and played sounds, or set a position
 * and compare fields with getters. The fixture's level supplies the view offset, the back surface
 * that Draw writes to, and the lists that collect overlay lines and circles.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/SpriteFixture.h"

namespace {

// Runs n animation steps and records "frame/delay" after each.
std::string Steps(Sprite& s, int n) {
    // The state is read after each step, so the starting frame is not in the output. An F marks a
    // shown animation that reports itself finished, which lets one string pin frame, delay and end
    // together.
    std::string out;
    for (int i = 0; i < n; ++i) {
        s.UpdateAnimation();
        out += std::to_string(s.frame) + "/" + std::to_string(s.delay) + (s.IsAnimationFinished(s.animation) ? "F" : "") + " ";
    }
    return out;
}

TEST_F(SpriteTest, AnimationStepsWithDelaysLoopFrameAndHold) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> delays;
        std::int32_t loopFrame;
        int steps;
        const char* expected;
    };
    // A step with delay left only lowers it; a step at delay 0 goes to the next frame and loads
    // its delay. A frame with delay d therefore shows for d + 1 steps: {1, 2} gives 0/0, then 1/2
    // 1/1 1/0, then back to 0/1. A loop frame past the end repeats the last frame and reloads its
    // delay.
    const Case cases[] = {
        {"delay 0 advances every step", {0, 0, 0}, 0, 4, "1/0 2/0F 0/0 1/0 "},
        {"delays 1 and 2 show for 2 and 3 steps", {1, 2}, 0, 6, "0/0 1/2 1/1 1/0F 0/1 0/0 "},
        {"loop frame 1", {0, 0, 0}, 1, 5, "1/0 2/0F 1/0 2/0F 1/0 "},
        {"loop frame at the last frame holds", {0, 0}, 1, 3, "1/0F 1/0F 1/0F "},
        {"loop frame beyond holds; d + 1 cycle", {0, 1}, 5, 5, "1/1 1/0F 1/1 1/0F 1/1 "},
        {"a one-frame animation stays", {0}, 0, 2, "0/0F 0/0F "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics(0, {c.delays});
        SpriteDataTable[0].animations[0]->loopFrame = c.loopFrame;
        Sprite s;
        s.SetSpriteData(0);
        // The first delay is loaded by SetSpriteData, not by the first step. Starting from 0
        // instead, the {1, 2} case would leave frame 0 one step early.
        EXPECT_EQ(s.delay, c.delays[0]);
        EXPECT_EQ(Steps(s, c.steps), c.expected);
    }
}

// The requested and the shown animation are separate: a request sets frame and delay at once, but
// the shown index follows in the next UpdateAnimation. The three animations have 4, 5 and 2
// frames, so frame 3 fits the first two and not the last.
TEST_F(SpriteTest, AnimationRequests) {
    Graphics(0, {{0, 0, 0, 0}, {5, 6, 7, 8, 9}, {1, 1}});
    Sprite s;
    s.SetSpriteData(0);
    s.frame = 3;
    s.delay = 0;

    s.SetAnimation(1);  // longer: the frame number is kept
    EXPECT_EQ(s.frame, 3);
    // The delay comes from the requested animation at the kept frame: entry 3 of {5, 6, 7, 8, 9}
    // is 8.
    EXPECT_EQ(s.delay, 8);
    EXPECT_EQ(s.GetAnimation(), 0) << "shown only from the next step";
    EXPECT_FALSE(s.IsAnimationFinished(1));
    // The request records the frame and animation shown until now; AnchorHotSpot leaves the frame
    // it handled in the same previousFrame field.
    EXPECT_EQ(s.previousFrame, 3);
    EXPECT_EQ(s.previousAnimation, 0);
    // One step both switches the shown animation and counts the delay down, from 8 to 7.
    s.UpdateAnimation();
    EXPECT_EQ(s.GetAnimation(), 1);
    EXPECT_EQ(s.delay, 7);

    s.SetAnimation(1);  // the one shown: no restart
    EXPECT_EQ(s.frame, 3);
    EXPECT_EQ(s.delay, 7);

    s.SetAnimation(2);  // shorter than the frame number: starts at 0
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.delay, 1);

    // With three animations the valid indices are 0 to 2. Both nearest invalid values and a
    // distant one leave the earlier request standing.
    for (std::int32_t bad : {-1, 3, 100}) {
        s.SetAnimation(bad);
        EXPECT_EQ(s.requestedAnimation, 2) << bad;
    }
    s.SetFrame(1);
    EXPECT_EQ(s.frame, 1);
    // Animation 1 is still the shown one and has five frames, so index 2 would fit there. The
    // limit comes from requested animation 2, whose last frame is 1.
    s.SetFrame(2);
    EXPECT_EQ(s.frame, 1) << "beyond the requested animation's frames";
    EXPECT_EQ(s.GetFrameWidth(), 32);
    EXPECT_FALSE(s.IsAnimationFinished(7));
}

TEST_F(SpriteTest, AnimationSoundsPlayOnChangeSpawnAndLoop) {
    Graphics(0, {{0, 0}, {0}});
    node loopSound, otherSound;
    SpriteDataTable[0].animations[0]->sound = &loopSound;
    SpriteDataTable[0].animations[0]->replaySoundOnLoop = 1;
    SpriteDataTable[0].animations[1]->sound = &otherSound;
    Sprite s;
    s.SetSpriteData(0);
    // Choosing the graphics leaves a sound pending, and the first step plays it while moving from
    // frame 0 to frame 1. The second step wraps to frame 0 and replays because of
    // replaySoundOnLoop; the third only advances and stays silent.
    s.UpdateAnimation();  // pending: plays once
    EXPECT_EQ(sounds.played, (std::vector<node*>{&loopSound}));
    s.UpdateAnimation();  // last frame ran out: replays
    EXPECT_EQ(sounds.played.size(), 2u);
    s.UpdateAnimation();
    EXPECT_EQ(sounds.played.size(), 2u);
    s.SetAnimation(1);
    s.UpdateAnimation();
    EXPECT_EQ(sounds.played.back(), &otherSound);
    SpriteDataTable[0].animations[1]->playSound = 0;
    // The pending mark is set by hand because the step before used it up. Both the mark and the
    // animation's playSound flag are needed for a sound.
    s.soundPending = 1;
    const auto before = sounds.played.size();
    s.UpdateAnimation();
    EXPECT_EQ(sounds.played.size(), before) << "play flag clear";
}

TEST_F(SpriteTest, MissingGraphicsNeverReadOutsideTheTable) {
    Graphics(0, {{0, 0}, {}});  // animation 1 has no frames
    Graphics(1, {{2}});
    Sprite s;
    // An index above the table falls back to the cursor's entry, a negative one to entry 0.
    s.SetSpriteData(5000);
    EXPECT_EQ(s.spriteData, kCursorSpriteData);
    s.SetSpriteData(-3);
    EXPECT_EQ(s.spriteData, 0);

    s.SetAnimation(1);
    s.UpdateAnimation();
    // The first step makes the frameless animation the shown one; the second would advance it, yet
    // the frame stays 0.
    s.UpdateAnimation();
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.CurrentFrame(), nullptr);
    EXPECT_FALSE(s.IsOnScreen());
    EXPECT_FALSE(s.IsAnimationFinished(1));
    EXPECT_EQ(s.GetFrameWidth(), 0);
    // These two calls have no expectation of their own: they must simply return when CurrentFrame
    // is null.
    s.Draw();
    s.AnchorHotSpot();

    // New graphics that lack the requested animation: it is dropped.
    s.SetSpriteData(1);
    EXPECT_EQ(s.requestedAnimation, 0);
    EXPECT_EQ(s.delay, 2);
    // The value -1 means that no frame is remembered, so the next AnchorHotSpot call stores the
    // frame and does not shift the sprite by a hot spot of the old graphics.
    EXPECT_EQ(s.previousFrame, -1);
    s.UpdateAnimation();
    EXPECT_EQ(s.animation, 0);
    // An empty entry.
    s.SetSpriteData(9);
    s.UpdateAnimation();
    EXPECT_EQ(s.GetHotPointX(0), 0);
    EXPECT_EQ(s.GetHotSpotX(), 0);
}

TEST_F(SpriteTest, PositionsInMapWorldAndScreenTerms) {
    Graphics(0, {{0}}, 32, 32, 16, 16);
    AddMap("board", kMapStandard, 100, 50);
    level.viewX = 30;
    level.viewY = 10;
    Sprite s;
    s.SetSpriteData(0);
    s.SetMap("board");

    // World is map position plus sprite position, and screen is world minus view: 10 + 100 = 110,
    // then 110 - 30 = 80. Vertically it is 20 + 50 = 70, then 70 - 10 = 60.
    s.SetPosition(10, 20);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.GetWorldX(), 110);
    EXPECT_EQ(s.GetWorldY(), 70);
    EXPECT_EQ(s.screenX, 80);
    EXPECT_EQ(s.screenY, 60);

    s.SetWorldX(200);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.screenX, 170);

    // With hot-spot positioning the values name the hot spot.
    s.SetHotSpotPositioning(1);
    EXPECT_EQ(s.GetX(), 100) << "the getter keeps its value";
    // The field x stays the top left corner: hot spot 100 minus offset 16 is 84. Switching the
    // mode moves the sprite so that GetX can go on returning 100.
    EXPECT_EQ(s.x, 84);
    s.SetPosition(100, 100);
    EXPECT_EQ(s.x, 84);
    EXPECT_EQ(s.y, 84);
    EXPECT_EQ(s.GetX(), 100);
    EXPECT_EQ(s.GetScreenX(), 170);
    s.SetHotSpotPositioning(0);
    EXPECT_EQ(s.GetX(), 100);
    EXPECT_EQ(s.x, 100);

    // A move leaves the position and starts a move of the difference; the
    // screen position shows the target at once.
    s.speed = 2.5f;
    s.SetX(140, 1);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.moveToActive, 1);
    // The target is kept as a distance, 140 - 100 = 40, and the speed is saved beside it. The
    // screen value uses the target: 140 + 100 - 30 = 210.
    EXPECT_EQ(s.moveToX, 40);
    EXPECT_EQ(s.moveToRestoreSpeed, 2.5f);
    EXPECT_EQ(s.screenX, 210);

    // Screen positions are truncated toward zero.
    level.viewX = 0.5f;
    s.SetTopLeftX(-100.7f);
    EXPECT_EQ(s.x, -100.7f);
    // The sum is -100.7 + 100 - 0.5 = -1.2, which truncates to -1; rounding down would give -2.
    EXPECT_EQ(s.screenX, -1);
}

TEST_F(SpriteTest, HotPointsHotSpotAndDistance) {
    Graphics(0, {{0}}, 32, 32, 16, 8);
    Frame& f = *SpriteDataTable[0].animations[0]->frames[0];
    f.hotPoints[kFlipPlain][4] = HotPoint{20, 30};
    f.hotPoints[kFlipX][4] = HotPoint{11, 30};
    Sprite s;
    s.SetSpriteData(0);
    EXPECT_EQ(s.GetHotPointX(4), 20);
    EXPECT_EQ(s.GetHotPointX(5), 0);
    EXPECT_EQ(s.GetHotPointX(-1), 0);
    s.hotSpotPositioning = 1;
    // With hot-spot positioning, hot points are measured from the hot spot: 20 - 16 = 4 and 30 - 8
    // = 22.
    EXPECT_EQ(s.GetHotPointX(4), 4);
    EXPECT_EQ(s.GetHotPointY(4), 22);
    s.hotSpotPositioning = 0;
    // The mirrored set is used whatever the frame allows (here: defaults).
    s.flippedX = 1;
    EXPECT_EQ(s.GetHotPointX(4), 11);
    EXPECT_EQ(s.GetHotSpotX(), 0);
    s.flippedX = 0;

    AddMap("a", kMapStandard, 0, 0);
    AddMap("b", kMapStandard, 500, 500);
    Sprite p, q;
    p.SetSpriteData(0);
    q.SetSpriteData(0);
    p.SetMap("a");
    q.SetMap("b");
    p.SetPosition(10, 10);
    q.SetPosition(10, 10);
    // Both sprites sit at (10, 10) of their own maps, 500 apart in the world, and the distance is
    // still 0. The next check moves one by 3 and 4, which gives 5.
    EXPECT_EQ(p.DistanceTo(&q), 0) << "map positions are not added";
    q.SetPosition(13, 14);
    EXPECT_FLOAT_EQ(p.DistanceTo(&q), 5);
    EXPECT_EQ(p.DistanceTo(nullptr), 0);
}

TEST_F(SpriteTest, AnchoringKeepsTheHotSpotInPlace) {
    Graphics(0, {{0, 0}});
    Frame& f0 = *SpriteDataTable[0].animations[0]->frames[0];
    Frame& f1 = *SpriteDataTable[0].animations[0]->frames[1];
    f0.hotSpotX[kHotSpotPlain] = 10;
    f1.hotSpotX[kHotSpotPlain] = 14;
    f1.hotSpotY[kHotSpotPlain] = 3;
    f0.anchorHotSpot = f1.anchorHotSpot = 1;
    Sprite s;
    s.SetSpriteData(0);
    s.SetPosition(100, 100);
    s.AnchorHotSpot();  // first call only remembers the frame
    EXPECT_EQ(s.previousFrame, 0);
    EXPECT_EQ(s.x, 100);
    s.UpdateAnimation();  // to frame 1
    s.AnchorHotSpot();
    // The sprite moves by old hot spot minus new: 100 + 10 - 14 = 96 across and 100 + 0 - 3 = 97
    // down.
    EXPECT_EQ(s.x, 96) << "the hot spot stays at 110";
    EXPECT_EQ(s.y, 97);
    EXPECT_EQ(s.x + s.GetHotSpotX(), 110);
    EXPECT_EQ(s.previousFrame, 1);
}

TEST_F(SpriteTest, OnScreenBoundaries) {
    Graphics(0, {{0}}, 32, 16);
    level.viewWidth = 640;
    level.viewHeight = 480;
    struct Case {
        std::int32_t x, y;
        bool on;
    };
    // Both limits are inclusive: x from -32 to 640 and y from -16 to 480 count as on screen for a
    // 32 x 16 frame. The screen fields are written directly, so no map or view takes part.
    const Case cases[] = {
        {-32, 0, true},   // right edge exactly at 0
        {-33, 0, false},
        {640, 0, true},   // touching the right edge from outside
        {641, 0, false},  // one pixel beyond the view width
        {0, -16, true},
        {0, -17, false},
        {0, 480, true},
        {0, 481, false},
    };
    for (const auto& c : cases) {
        Sprite s;
        s.SetSpriteData(0);
        s.screenX = c.x;
        s.screenY = c.y;
        EXPECT_EQ(s.IsOnScreen(), c.on) << c.x << "," << c.y;
    }
}

// A 3 x 2 frame image: each pixel its own colour, green (the key) in one corner.
platform::Surface Image(bool mirrored) {
    platform::Surface img(3, 2);
    const std::uint32_t px[2][3] = {{0x000001, 0x000002, 0x00FF00}, {0x000004, 0x000005, 0x000006}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.SetPixel(mirrored ? 2 - x : x, y, px[y][x]);
    img.SetColorKey(0x0000FF00u);
    return img;
}

std::string Dump(const platform::Surface& s) {
    std::string out;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const std::uint32_t p = s.PixelAt(x, y);
            // Green becomes G and the background fill a dot; other colours show their lowest hex
            // digit, which matches the digits 1 to 6 in Image.
            out += p == 0x00FF00 ? 'G' : p == 0xEEEEEE ? '.' : static_cast<char>('0' + (p & 0xF));
        }
        out += '\n';
    }
    return out;
}

TEST_F(SpriteTest, DrawsTheMirroredSurfaceWithTheColourKey) {
    Graphics(0, {{0}}, 3, 2);
    Frame& f = *SpriteDataTable[0].animations[0]->frames[0];
    platform::Surface plain = Image(false), mirrored = Image(true);
    f.surface = &plain;
    f.surfaceMirrorX = &mirrored;
    f.useColorKey = 1;
    level.back = std::make_unique<platform::Surface>(5, 3);

    struct Case {
        const char* what;
        std::uint8_t mayFlipX, flippedX, useKey;
        std::int32_t x, y;
        const char* golden;
    };
    // The goldens show a 5 x 3 surface. In the last case the mirrored rows G21 and 654 start at x
    // = -1, so their first column is cut off and 21 and 54 remain.
    const Case cases[] = {
        {"plain", 1, 0, 1, 1, 0, ".12..\n.456.\n.....\n"},
        {"mirrored left-right", 1, 1, 1, 1, 0, "..21.\n.654.\n.....\n"},
        {"flipped but may not flip", 0, 1, 1, 1, 0, ".12..\n.456.\n.....\n"},
        {"without the key", 1, 0, 0, 1, 0, ".12G.\n.456.\n.....\n"},
        {"clipped at the right and bottom", 1, 0, 1, 3, 2, ".....\n.....\n...12\n"},
        {"clipped at the left", 1, 1, 1, -1, 0, "21...\n54...\n.....\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level.back->Fill(0xEEEEEE);
        Sprite s;
        s.SetSpriteData(0);
        f.mayFlipX = c.mayFlipX;
        f.useColorKey = c.useKey;
        s.flippedX = c.flippedX;
        s.SetPosition(static_cast<float>(c.x), static_cast<float>(c.y));
        s.Draw();
        EXPECT_EQ(Dump(*level.back), c.golden);
    }

    // Invisible, inactive, or without a surface: nothing is drawn.
    level.back->Fill(0xEEEEEE);
    const std::string blank = Dump(*level.back);
    Sprite s;
    s.SetSpriteData(0);
    s.SetShowCollisionBox(1);
    s.SetVisible(0);
    s.Draw();
    EXPECT_EQ(Dump(*level.back), blank);
    EXPECT_EQ(level.lines.size(), 4u) << "overlays are drawn whether or not the image is";
    s.SetVisible(1);
    level.inactive = true;
    level.lines.clear();
    s.Draw();
    EXPECT_EQ(Dump(*level.back), blank);
    EXPECT_TRUE(level.lines.empty()) << "not even the overlays while inactive";
    level.inactive = false;
    f.surface = nullptr;
    s.Draw();
    EXPECT_EQ(Dump(*level.back), blank);
}

TEST_F(SpriteTest, DebugOverlaysInWorldCoordinates) {
    Graphics(0, {{0}}, 32, 32, 16, 16);
    Frame& f = *SpriteDataTable[0].animations[0]->frames[0];
    f.collisionRect[kFlipPlain] = Rect{1, 2, 30, 31};
    f.AddSegment(CollisionSegment(0, 0, 10, 0, 0, 0, 0));
    f.AddCircle(CollisionCircle(5, 6, 3, 0, 0));
    AddMap("board", kMapStandard, 100, 200);
    AddMap("master", kMapMaster, 100, 200);
    Sprite s;
    s.SetSpriteData(0);
    s.SetMap("board");
    s.SetPosition(10, 20);
    s.directionX = 1;

    // The box is the frame's rectangle moved by map and sprite position: left 1 + 10 + 100 = 111,
    // top 2 + 20 + 200 = 222, right 30 + 110 = 140, bottom 31 + 220 = 251.
    s.DrawCollisionBox(0xFFFFFF);
    ASSERT_EQ(level.lines.size(), 4u);
    EXPECT_EQ(level.lines[0].x1, 111);
    EXPECT_EQ(level.lines[0].y1, 222);
    EXPECT_EQ(level.lines[0].x2, 140);
    EXPECT_EQ(level.lines[2].y1, 251);
    level.lines.clear();

    s.DrawCollisionShapes(0x00FF00);
    ASSERT_EQ(level.lines.size(), 1u);
    EXPECT_EQ(level.lines[0].x1, 110);
    EXPECT_EQ(level.lines[0].x2, 120);
    ASSERT_EQ(level.circles.size(), 1u);
    EXPECT_EQ(level.circles[0].x, 115);
    EXPECT_EQ(level.circles[0].r, 3);
    level.lines.clear();

    // The line starts at the hot spot, 110 + 16 = 126, and runs 100 pixels along the direction.
    s.DrawDirectionLine(0);
    ASSERT_EQ(level.lines.size(), 1u);
    EXPECT_EQ(level.lines[0].x1, 126);
    EXPECT_EQ(level.lines[0].x2, 226);
    level.lines.clear();

    // A master map adds nothing; nor does the cursor sprite's own map.
    s.SetMap("master");
    s.DrawCollisionBox(0xFFFFFF);
    EXPECT_EQ(level.lines[0].x1, 11);
    level.lines.clear();
    s.SetMap("board");
    s.priority = kCursorSpritePriority;
    s.DrawCollisionBox(0xFFFFFF);
    EXPECT_EQ(level.lines[0].x1, 11);
}

}  // namespace
