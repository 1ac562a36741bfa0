// Speed, direction, frame-driven motion, friction, trajectories, the
// one-frame move, the impact clamp and the bounce.
#include <cmath>

#include "world/SpriteFixture.h"

namespace {

// Absorbs rounding from sines, cosines and normalising. Where a result has to be exact, the tests
// use EXPECT_EQ instead.
constexpr float kTol = 1e-4f;

void ExpectDirection(const Sprite& s, float dx, float dy, const char* what = "") {
    EXPECT_NEAR(s.directionX, dx, kTol) << what;
    EXPECT_NEAR(s.directionY, dy, kTol) << what;
}

// The screen direction of an angle in degrees.
float Cos(double deg) { return static_cast<float>(std::cos(deg * 3.14159265358979323846 / 180.0)); }
// Screen Y grows downwards, so the sine is negated: 90 degrees gives (0, -1), straight up.
float MinusSin(double deg) { return static_cast<float>(-std::sin(deg * 3.14159265358979323846 / 180.0)); }

// The sprite s belongs to the fixture, so it is new for each test but keeps its state between the
// steps inside one. Steps that need a clean start either reset the fields or use a local Sprite.
class SpriteMotionTest : public SpriteTest {
protected:
    // A sprite showing frame 0 of entry 0 (32 x 32).
    Sprite& Shown() {
        Graphics(0, {{1}});
        s.spriteData = 0;
        s.animation = 0;
        s.frame = 0;
        return s;
    }
    Frame& CurrentFrameOf() { return *s.CurrentFrame(); }
    Sprite s;
};

TEST_F(SpriteMotionTest, SetDirectionNormalisesSmoothsAndIgnoresFrameDrivenSprites) {
    // The vector has length 5, so it normalises to 3/5 and 4/5.
    s.SetDirection(3, 4, 0);
    ExpectDirection(s, 0.6f, 0.8f);
    s.SetDirection(0, 0, 5);
    ExpectDirection(s, 0, 0, "a zero vector clears the direction");

    struct Case {
        float fromX, fromY, toX, toY;
        std::uint32_t factor;
        float wantX, wantY;
        const char* what;
    };
    // The turn from (1, 0) to (0, 1) spans 90 degrees; factor 1 covers 45 of them and factor 2
    // covers 22.5. The target points down the screen, so the sine is needed with a positive sign.
    const float c225 = Cos(22.5), s225 = -MinusSin(22.5);
    const Case cases[] = {
        {1, 0, 0, 1, 1, 0.70710677f, 0.70710677f, "factor 1 turns half-way"},
        {1, 0, 0, 1, 2, c225, s225, "factor 2 turns a quarter of the way"},
        {1, 0, -1, 0, 1, 0, -1, "an exact reversal passes through straight up"},
        {0, 0, 0, 5, 3, 0, 1, "a sprite without a direction takes the new one at once"},
    };
    for (const Case& c : cases) {
        // The start direction is written straight to the fields because SetDirection blends from
        // whatever is there; otherwise each case would begin at the previous result.
        s.directionX = c.fromX;
        s.directionY = c.fromY;
        s.SetDirection(c.toX, c.toY, c.factor);
        ExpectDirection(s, c.wantX, c.wantY, c.what);
    }

    Sprite a, b;
    a.directionX = b.directionX = 1;
    a.SetDirection(0, 1, 10);
    b.SetDirection(0, 1, 200);
    EXPECT_EQ(a.directionX, b.directionX) << "factors above 10 count as 10";
    EXPECT_EQ(a.directionY, b.directionY);

    s.directionX = 1;
    s.directionY = 0;
    // Switched on only after the direction is in place, since from here on both setters have to
    // leave it alone.
    s.SetFrameDrivenMotion(1);
    s.SetDirection(0, 1, 0);
    s.SetDirectionAngle(90, 0);
    ExpectDirection(s, 1, 0, "frame-driven motion keeps the direction");
}

TEST_F(SpriteMotionTest, SetDirectionAngleTurnsTheShorterWayByAtMostTheSmoothAngle) {
    struct Case {
        float fromX, fromY, angle, smooth;
        double wantDegrees;
        const char* what;
    };
    // With a smooth angle of 0 the direction jumps to the target. Otherwise it turns by at most
    // that angle: from 0 to 270 the short way is 90 clockwise, so a step of 10 gives 350. A zero
    // direction starts from 90, so going to 0 it reaches 80.
    const Case cases[] = {
        {1, 0, 90, 0, 90, "angle 90 at once is straight up"},
        {1, 0, -90, 0, 90, "a negative angle counts by its size"},
        {1, 0, 360, 0, 359, "angles stop at 359"},
        {1, 0, 180, 10, 10, "exactly ahead by 180: counter-clockwise"},
        {1, 0, 270, 10, 350, "270 from 0: clockwise"},
        {1, 0, 5, 10, 5, "less than the smooth angle left: lands on the target"},
        {0, 0, 0, 10, 80, "no direction counts as 90"},
        {1, 0, 20, -10, 10, "a negative smooth angle counts by its size"},
    };
    for (const Case& c : cases) {
        s.directionX = c.fromX;
        s.directionY = c.fromY;
        s.SetDirectionAngle(c.angle, c.smooth);
        ExpectDirection(s, Cos(c.wantDegrees), MinusSin(c.wantDegrees), c.what);
    }
    s.SetDirectionAngle(90, 0);
    // The cosine of a rounded 90 degrees is tiny but not 0, so this exact comparison holds only if
    // axis angles are treated specially.
    EXPECT_EQ(s.directionX, 0.0f) << "axis angles give exact axis directions";
    EXPECT_EQ(s.directionY, -1.0f);
    // From 5 to 355 is 10 degrees across 0, exactly the smooth angle, so one call lands on the
    // target.
    s.SetDirectionAngle(5, 0);
    s.SetDirectionAngle(355, 10);
    ExpectDirection(s, Cos(355), MinusSin(355), "across 0 the short way");
}

TEST_F(SpriteMotionTest, GetDirectionAngleRoundsAndNeverGoesNaN) {
    struct Case {
        float dx, dy, want;
    };
    // Angles run counter-clockwise from the right. The sixth case lies about a quarter of a degree
    // below 360 and rounds up to 360; it is not wrapped to 0, so callers can see both values for
    // "right".
    const Case cases[] = {
        {0, 0, 90}, {1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {0.99999f, 0.0044f, 360},
        // Rounded to the nearest degree.
        {Cos(45.4), MinusSin(45.4), 45}, {Cos(45.6), MinusSin(45.6), 46},
        // A reflected direction can be an ulp beyond the unit circle.
        {std::nextafter(1.0f, 2.0f), 0, 0}, {std::nextafter(-1.0f, -2.0f), 0, 180},
    };
    for (const Case& c : cases) {
        s.directionX = c.dx;
        s.directionY = c.dy;
        EXPECT_EQ(s.GetDirectionAngle(), c.want) << c.dx << ", " << c.dy;
    }
    // The arc cosine of a value just above 1 is NaN, and a NaN angle would spread into the
    // direction through the smoothed turn. The expected result is the same 10-degree turn that an
    // exact (1, 0) gives.
    s.directionX = std::nextafter(1.0f, 2.0f);
    s.directionY = 0;
    s.SetDirectionAngle(90, 10);
    EXPECT_FALSE(std::isnan(s.directionX));
    ExpectDirection(s, Cos(10), MinusSin(10));
}

TEST_F(SpriteMotionTest, SpeedFrictionBounceLossAndGravityAreBroughtIntoRange) {
    s.SetSpeed(-3);
    EXPECT_EQ(s.speed, 0);
    // SetSpeed also stores the speed that is put back after a one-frame move, so both fields have
    // to follow the same limits.
    EXPECT_EQ(s.moveToRestoreSpeed, 0);
    s.SetSpeed(7);
    EXPECT_EQ(s.moveToRestoreSpeed, 7);
    // NaN fails every ordered comparison, so a plain "below 0" check would let it through.
    s.SetSpeed(std::nanf(""));
    EXPECT_EQ(s.speed, 0);

    // Friction is given in hundredths and kept as pixels per frame: 150 is limited to 100, which
    // is stored as 1.0.
    s.SetFriction(150);
    EXPECT_FLOAT_EQ(s.friction, 1.0f);
    s.SetFriction(-5);
    EXPECT_EQ(s.friction, 0);
    s.SetBounceLoss(250);
    EXPECT_EQ(s.bounceLoss, 100);

    // 0.5 minus a friction of 1.0 would be -0.5 and would turn the sprite around, so the speed has
    // to stop at 0.
    s.SetSpeed(0.5f);
    s.SetFriction(100);
    s.directionX = 1;
    s.ComputeVelocity();
    EXPECT_EQ(s.speed, 0) << "friction stops at 0";
    EXPECT_EQ(s.velocityX, 0);
}

TEST_F(SpriteMotionTest, TrajectoryFollowsTheArcAndStopsWithDefaults) {
    s.SetSpeed(10);
    s.SetDirection(1, 0, 0);
    s.SetTrajectory(1, 50);
    EXPECT_FLOAT_EQ(s.gravity, 0.5f);
    s.ComputeVelocity();
    EXPECT_NEAR(s.velocityX, 10, kTol);
    // The drop follows g * t * t / 2 with g = 50 / 100 = 0.5: 0.25 after one frame and 1.0 after
    // two. The second frame's velocity is the difference, 0.75.
    EXPECT_NEAR(s.velocityY, 0.25f, kTol);
    s.Move();
    s.ComputeVelocity();
    EXPECT_NEAR(s.velocityX, 10, kTol);
    EXPECT_NEAR(s.velocityY, 0.75f, kTol);
    EXPECT_EQ(s.trajectoryTime, 2);

    // Stopping ignores the gravity passed in: it goes back to 0.2, not to 0.5, and the arc's time
    // and speed are cleared.
    s.SetTrajectory(0, 50);
    EXPECT_EQ(s.trajectory, 0);
    EXPECT_FLOAT_EQ(s.gravity, 0.2f);
    EXPECT_EQ(s.trajectoryTime, 0);
    EXPECT_EQ(s.trajectorySpeed, 0);

    // A step never goes further than 500 pixels.
    s.x = s.y = 0;
    s.SetSpeed(1000);
    s.SetDirection(1, 0, 0);
    s.SetTrajectory(1, 0);
    s.ComputeVelocity();
    EXPECT_NEAR(s.speed, 500, kTol);
    EXPECT_NEAR(s.velocityX, 500, kTol);
}

TEST_F(SpriteMotionTest, TrajectoryImpactRestartsTheArcAlsoWithoutGravity) {
    s.SetSpeed(10);
    s.SetDirection(1, 0, 0);
    s.SetBounce(1);
    s.SetBounceLoss(2);
    s.SetTrajectory(1, 0);
    s.ComputeVelocity();
    // The impact comes half-way through the step, so 10 pixels shrink to 5. The clamp has to run
    // before Move, which then uses the shortened velocity and restarts the arc at the impact
    // point.
    s.timeOfImpact = 0.5f;
    s.ClampVelocityToImpact();
    EXPECT_NEAR(s.velocityX, 5, kTol);
    s.Move();
    // Linear arc: 5 pixels along at speed 10 is half a frame in.
    EXPECT_FALSE(std::isnan(s.trajectoryState));
    EXPECT_NEAR(s.trajectoryState, 10, kTol) << "speed at the impact of a straight arc";
    // The loss is subtracted as a speed, 10 - 2 = 8; it is not a percentage, which would give 9.8.
    EXPECT_NEAR(s.trajectorySpeed, 8, kTol) << "the bounce loss is taken from it";
    EXPECT_EQ(s.trajectoryStartX, s.x);
    EXPECT_EQ(s.trajectoryTime, 0);
    EXPECT_NEAR(s.speed, 10, kTol);

    // With gravity: dropping from rest, the impact speed is g * T.
    Sprite d;
    d.SetDirection(0, 1, 0);
    d.SetTrajectory(1, 100);
    for (int i = 0; i < 4; ++i) {
        d.ComputeVelocity();
        d.Move();
    }
    d.ComputeVelocity();
    // An impact at 1 falls at the very end of the fifth step, so the whole step is travelled and
    // no clamp is needed. Gravity is 100 / 100 = 1, so the speed by then is 1 * 5 = 5.
    d.timeOfImpact = 1;
    d.Move();
    EXPECT_NEAR(d.trajectoryState, 5, 1e-3) << "g = 1 after 5 frames";
    EXPECT_EQ(d.trajectorySpeed, 0) << "without bounce the arc restarts from rest";
}

TEST_F(SpriteMotionTest, ImpactClampAndOneFrameMove) {
    s.SetSpeed(8);
    s.SetDirection(1, 0, 0);
    s.ComputeVelocity();
    s.timeOfImpact = 0.5f;
    s.ClampVelocityToImpact();
    s.Move();
    EXPECT_EQ(s.x, 4);
    // Values above 1 mean no impact within this frame. The velocity is computed afresh first,
    // because the clamp before left it at 4.
    s.timeOfImpact = 1.5f;
    s.ComputeVelocity();
    s.ClampVelocityToImpact();
    EXPECT_EQ(s.velocityX, 8) << "no impact leaves the velocity";

    Sprite m;
    m.SetSpeed(3);
    m.SetDirection(0, -1, 0);
    // The last argument asks for the move to be made in a single frame: the velocity becomes the
    // whole distance (30, 40) and the speed its length, 50. FinishMoveTo has to follow Move to
    // bring back the speed 3.
    m.SetPosition(30, 40, 1);
    m.ComputeVelocity();
    EXPECT_NEAR(m.velocityX, 30, kTol);
    EXPECT_NEAR(m.velocityY, 40, kTol);
    EXPECT_EQ(m.speed, 50);
    m.Move();
    m.FinishMoveTo();
    EXPECT_NEAR(m.x, 30, kTol);
    EXPECT_NEAR(m.y, 40, kTol);
    EXPECT_EQ(m.speed, 3) << "the old speed is back";
    ExpectDirection(m, 0, 0, "the sprite stands after the move");
    EXPECT_EQ(m.moveToActive, 0);

    Sprite f;
    // 200 is limited to a friction of 1.0, so the move's speed of 50 drops to 49.
    f.SetFriction(200);
    f.SetPosition(30, 40, 1);
    f.ComputeVelocity();
    EXPECT_FLOAT_EQ(f.speed, 49) << "friction applies to the move's speed";
    f.SetFrozen(1);
    f.FinishMoveTo();
    EXPECT_EQ(f.moveToActive, 1) << "a frozen sprite keeps its move pending";
}

TEST_F(SpriteMotionTest, BounceReflectsOnlyForCollisionTypeZero) {
    for (std::uint8_t type : {0, 1}) {
        Sprite b;
        b.SetBounce(1);
        b.SetCollisionType(type);
        b.SetSpeed(4);
        b.SetDirection(1, 0, 0);
        b.ComputeVelocity();
        // An impact at 0 leaves no distance to travel, so x stays 0 and only the direction can
        // change. Reflecting (1, 0) about the normal (-1, 0) gives (-1, 0).
        b.timeOfImpact = 0;
        b.contactSegment.normalX = -1;
        b.contactSegment.normalY = 0;
        b.ClampVelocityToImpact();
        b.Move();
        EXPECT_EQ(b.x, 0);
        ExpectDirection(b, type == 0 ? -1.0f : 1.0f, 0, type == 0 ? "type 0 reflects" : "type 1 keeps");
    }
}

TEST_F(SpriteMotionTest, FlipsFollowTheDirectionWhereTheFrameAllows) {
    Shown();
    Frame& f = CurrentFrameOf();
    f.mayFlipX = 1;
    s.SetSpeed(1);
    s.SetDirection(-1, 1, 0);
    s.ComputeVelocity();
    EXPECT_EQ(s.flippedX, 1);
    EXPECT_EQ(s.flippedY, 0) << "the frame may not flip up-down";
    s.SetDirection(0, 1, 0);
    s.ComputeVelocity();
    EXPECT_EQ(s.flippedX, 1) << "a zero component leaves the flip";
    // Without automatic flipping the fixed flags are copied as they are: the X flip left by the
    // earlier direction disappears, and the Y flip is set even though the frame does not allow it
    // for automatic flips.
    s.autoFlip = 0;
    s.fixedFlipY = 1;
    s.ComputeVelocity();
    EXPECT_EQ(s.flippedX, 0);
    EXPECT_EQ(s.flippedY, 1);
}

TEST_F(SpriteMotionTest, FrameDrivenMotionTakesTheFrameVectorAndDisablesAxesForGood) {
    Shown();
    Frame& f = CurrentFrameOf();
    f.motionX = 3;
    f.motionY = 4;
    s.SetSpeed(2);
    s.SetFriction(100);
    s.SetFrameDrivenMotion(1);
    s.ComputeVelocity();
    ExpectDirection(s, 0.6f, 0.8f);
    // The direction is the unit vector of (3, 4), but the velocity uses the unscaled vector: 3 * 2
    // and 4 * 2.
    EXPECT_EQ(s.velocityX, 6) << "the frame's own vector times the speed";
    EXPECT_EQ(s.velocityY, 8);
    EXPECT_EQ(s.speed, 2) << "friction does not apply";

    s.SetFrameMotionY(0);
    s.ComputeVelocity();
    EXPECT_EQ(s.velocityY, 0);
    EXPECT_EQ(s.directionY, 0);
    s.SetFrameMotionY(1);
    s.ComputeVelocity();
    EXPECT_EQ(s.velocityY, 0) << "an axis once disabled stays without frame motion";

    s.timeOfImpact = 0.5f;
    s.ClampVelocityToImpact();
    // 0.6 * speed 2 * impact 0.5 = 0.6. The X direction is still 0.6 because it is not normalised
    // again after Y was switched off.
    EXPECT_NEAR(s.velocityX, 0.6f, kTol) << "the clamp recomputes from the unit direction";
}

TEST_F(SpriteMotionTest, MoveSetsTheScreenPositionFromTheViewOrTheMap) {
    level.viewX = 10.5f;
    level.viewY = 2;
    s.x = 30.75f;
    s.y = 5;
    s.Move();
    // Without a map the view position is subtracted and the fraction dropped: 30.75 - 10.5 = 20.25
    // gives 20.
    EXPECT_EQ(s.screenX, 20);
    EXPECT_EQ(s.screenY, 3);

    Map* board = AddMap("board", kMapStandard, 100, 50);
    s.map = board;
    s.Move();
    // With a map its viewport position is added instead, and level.viewX and viewY no longer
    // count.
    EXPECT_EQ(s.screenX, board->GetViewportX() + 30);
    EXPECT_EQ(s.screenY, board->GetViewportY() + 5);

    s.SetPriority(kCursorSpritePriority);
    // -1 is a marker that Move would overwrite for an ordinary sprite.
    s.screenX = -1;
    s.Move();
    EXPECT_EQ(s.screenX, -1) << "the cursor sprite keeps its screen position";
}

TEST_F(SpriteMotionTest, FlipOffsetShiftsAnAnchoredSpriteWhenItsFlipChanges) {
    Shown();
    Frame& f = CurrentFrameOf();
    f.anchorHotSpot = 1;
    f.hotSpotX[kHotSpotFlipOffset] = 6.7f;
    f.hotSpotY[kHotSpotFlipOffset] = -3.2f;
    s.hotSpotPositioning = 1;
    s.Move();
    EXPECT_EQ(s.flipStateKnown, 1);
    EXPECT_EQ(s.x, 0) << "the first move only learns the flip state";
    s.flippedX = 1;
    s.Move();
    EXPECT_EQ(s.x, 6) << "X flip on: trunc(sx)";
    EXPECT_EQ(s.flipState, 2);
    s.flippedX = 0;
    s.flippedY = 1;
    s.Move();
    // Truncation works the same in both directions: 6.7 gives 6 and -6.7 gives -6, so switching a
    // flip on and off returns to 0. Rounding down would give -7 and let the sprite drift.
    EXPECT_EQ(s.x, 0) << "X flip off: trunc(-sx)";
    EXPECT_EQ(s.y, -3) << "Y flip on: trunc(sy)";
}

}  // namespace
