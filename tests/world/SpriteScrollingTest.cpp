// The main character stays in the world and scrolls the viewport through its
// scrolling box.
#include "engine/world/ViewPort.h"
#include "world/SpriteFixture.h"

namespace {

// A level with a replaceable viewport. With a null pointer the view counts as standing at (0, 0),
// so the last test can check the world's edges without scrolling.
class ScrollingLevel : public FakeLevel {
public:
    ViewPort* GetViewPort() override { return viewPort; }
    float WorldWidth() override { return 2000; }
    float WorldHeight() override { return 480; }
    float ViewportX() override { return viewPort ? viewPort->GetX() : 0; }
    float ViewportY() override { return viewPort ? viewPort->GetY() : 0; }
    ViewPort* viewPort = nullptr;
};

// Swaps the base fixture's level for the scrolling one. The destructor has to put the old one
// back, because world is destroyed right after it and the global pointer would be left dangling.
class SpriteScrollingTest : public SpriteTest {
protected:
    SpriteScrollingTest() : vp(2000, 480, 0, 0, 640, 480) {
        SetSpriteWorld(&world);
        world.viewPort = &vp;
        vp.SetScrollBox(100, 0, 440, 480);  // left 100, right 540
        vp.SetRightEdgeLimit(8);
        Graphics(0, {{1}});
        SpriteDataTable[0].animations[0]->frames[0]->collisionRect[kFlipPlain] = Rect{0, 0, 32, 32};
        hero.SetMainCharacter(1);
        hero.y = 100;
    }
    ~SpriteScrollingTest() override { SetSpriteWorld(&level); }

    // One frame's move with velocity (vx, 0), then the frame's end.
    void Step(float vx) {
        hero.velocityX = vx;
        hero.velocityY = 0;
        hero.Move();
        vp.CommitPending();
    }

    ScrollingLevel world;
    ViewPort vp;
    Sprite hero;
};

TEST_F(SpriteScrollingTest, InsideTheBoxTheSpriteMovesAndTheViewStays) {
    hero.x = 200;
    Step(4);
    EXPECT_EQ(hero.x, 204);
    EXPECT_EQ(hero.screenX, 204);
    EXPECT_EQ(vp.GetX(), 0);
    EXPECT_EQ(vp.GetPendingY(), 0) << "a velocity of 0 never pushes";
}

TEST_F(SpriteScrollingTest, AcrossTheBoxEdgeTheViewScrollsAndTheSpriteKeepsItsScreenPlace) {
    hero.x = 506;  // rectangle right at 538
    Step(4);
    EXPECT_EQ(hero.x, 510);
    EXPECT_EQ(vp.GetX(), 4);
    // 506 - 0 in the first frame and 510 - 4 in the second: both give 506.
    EXPECT_EQ(hero.screenX, 506) << "the screen position is taken before the move";
    Step(4);
    EXPECT_EQ(hero.x, 514);
    EXPECT_EQ(vp.GetX(), 8);
    EXPECT_EQ(hero.screenX, 506);
}

TEST_F(SpriteScrollingTest, AtTheWorldsEndTheEdgeWidensThenTheSpriteStops) {
    vp.SetX(1360);  // the view's right end
    // 1868 + 32 = 1900 = 1360 + 540. The view cannot scroll past 2000 - 640 = 1360, so each step
    // widens the box edge by 4 until the limit of 8 is used up at 548.
    hero.x = 1868;  // rectangle right on the box edge
    Step(4);
    EXPECT_EQ(vp.GetScrollBoxRight(), 544);
    EXPECT_EQ(hero.x, 1872);
    Step(4);
    EXPECT_EQ(vp.GetScrollBoxRight(), 548);
    EXPECT_EQ(hero.x, 1876);
    Step(4);
    EXPECT_EQ(vp.GetScrollBoxRight(), 548) << "the edge's limit is used up";
    EXPECT_EQ(hero.x + hero.GetFrameWidth(), vp.GetX() + vp.GetScrollBoxRight()) << "stopped at the edge";

    // Moving back while touching neither side pulls the widened edge in.
    Step(-4);
    EXPECT_EQ(hero.x, 1872);
    EXPECT_EQ(vp.GetScrollBoxRight(), 544);
}

TEST_F(SpriteScrollingTest, TheCollisionRectangleNeverLeavesTheWorld) {
    world.viewPort = nullptr;
    hero.x = 2;
    // 2 - 5 would be -3, so the step is cut to the 2 pixels left.
    Step(-5);
    EXPECT_EQ(hero.x, 0) << "vx = -5 becomes -2";
    hero.x = 1960;
    // The right side is at 1992, so only 8 of the 20 pixels are travelled.
    Step(20);
    EXPECT_EQ(hero.x, 2000 - 32) << "the right side lands on the world width";
    EXPECT_EQ(hero.velocityX, 20) << "the velocity fields are not changed";
}

}  // namespace
