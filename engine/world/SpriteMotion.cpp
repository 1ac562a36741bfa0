// A sprite's speed and direction, the velocity of each frame (plain,
// frame-driven or ballistic, with friction), the move and the impact step.
#include <algorithm>
#include <cmath>

#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Trigonometric components this small are taken as exactly 0, so that the
// axis angles give axis directions.
constexpr double kNegligible = 1e-9;
// The longest distance an arc may carry a sprite in one frame.
constexpr float kMaxBallisticStep = 500.0f;
// Ten halvings already reduce a turn to 1/1024 of its angle.
constexpr std::uint32_t kMaxSmoothFactor = 10;
constexpr std::uint32_t kDirectionLineColour = 0;

// NaN takes the lower bound.
float ClampTo(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

// acos of a direction component. A reflected or smoothed f32 unit vector can
// exceed 1 by an ulp, and acos would give NaN.
double AcosDegrees(float c) {
    double v = static_cast<double>(c);
    if (v != v) v = 0;  // a direction from a damaged save
    v = std::clamp(v, -1.0, 1.0);
    return std::acos(v) * kDegreesPerRadian;
}

float Negligible(double v) { return std::fabs(v) < kNegligible ? 0.0f : static_cast<float>(v); }

// The screen-oriented unit vector of an angle in degrees.
void DirectionOfAngle(double degrees, float& dx, float& dy) {
    // Screen y grows downward, hence the minus sign: 90 degrees gives (0, -1), straight up, and
    // 270 gives (0, 1).
    const double r = degrees / kDegreesPerRadian;
    dx = Negligible(std::cos(r));
    dy = Negligible(-std::sin(r));
}

// (x, y) divided by its length; false for a vector of no usable length. The
// float length is what the motion is built on; a length that leaves the
// float range is taken in double so that huge or tiny vectors still point.
bool Normalise(float& x, float& y) {
    float len = std::sqrt(x * x + y * y);
    // The negated test also catches NaN. A component of 1e30 overflows when squared as a float but
    // not as a double, so the second attempt still finds its direction.
    if (!(len > 0) || std::isinf(len)) {
        const double dx = x, dy = y;
        const double dl = std::sqrt(dx * dx + dy * dy);
        if (!(dl > 0) || std::isinf(dl)) return false;
        x = static_cast<float>(dx / dl);
        y = static_cast<float>(dy / dl);
        return true;
    }
    x /= len;
    y /= len;
    return true;
}

// Flip codes: 0 none, 1 X and Y, 2 X only, 3 Y only.
std::int32_t FlipCode(bool fx, bool fy) { return fx ? (fy ? 1 : 2) : (fy ? 3 : 0); }
bool CodeFlipsX(std::int32_t c) { return c == 1 || c == 2; }
bool CodeFlipsY(std::int32_t c) { return c == 1 || c == 3; }

}  // namespace

// ---- speed and direction ----

void Sprite::SetSpeed(float v) {
    // Written this way round so that NaN becomes 0 along with negative values.
    if (!(v >= 0)) v = 0;
    speed = v;
    // Keeps a speed set during a move-to from being lost when FinishMoveTo restores the speed.
    moveToRestoreSpeed = v;
}

// Has no effect while the motion comes from the frames; ApplyFrameMotion lifts that flag around
// its own call. A vector without a usable length leaves the sprite with no direction.
void Sprite::SetDirection(float dx, float dy, std::uint32_t smoothFactor) {
    if (frameDrivenMotion) return;
    if (dx == 0 && dy == 0) {
        directionX = directionY = 0;
        return;
    }
    const std::uint32_t k = std::min(smoothFactor, kMaxSmoothFactor);
    float nx = dx, ny = dy;
    if (!Normalise(nx, ny)) {
        directionX = directionY = 0;
        return;
    }
    // Each pass halves the angle left between the old and the new direction;
    // an exact reversal goes through straight up.
    const float ox = directionX, oy = directionY;
    // Every pass bisects the angle between the old direction and the latest result, so a higher
    // factor turns more slowly: for a change of 90 degrees, one pass turns 45 and two turn 22.5.
    for (std::uint32_t i = 0; i < k; ++i) {
        nx = ox + nx;
        ny = oy + ny;
        if (nx == 0 && ny == 0) {
            nx = 0;
            ny = -0.01f;
        }
        if (!Normalise(nx, ny)) {
            nx = 0;
            ny = -1;
        }
    }
    directionX = nx;
    directionY = ny;
}

void Sprite::SetDirectionAngle(float angle, float smoothAngle) {
    if (frameDrivenMotion) return;
    // The sign is dropped and the angle is capped, not wrapped: -90 means 90, and 400 or NaN
    // becomes 359.
    double a = std::fabs(static_cast<double>(angle));
    if (!(a <= 359.0)) a = 359.0;
    double s = std::fabs(static_cast<double>(smoothAngle));
    if (s != s) s = 0;
    float tx, ty;
    DirectionOfAngle(a, tx, ty);
    if (s == 0) {
        directionX = tx;
        directionY = ty;
        return;
    }
    // acos covers only 0 to 180, so a direction pointing down the screen is mirrored into the
    // other half: (0, 1) gives 90 and then 270.
    double c = AcosDegrees(directionX);
    if (directionY > 0) c = 360.0 - c;
    // The four cases turn by smoothAngle along the shorter way round. From 350 to 10 the
    // difference is -340, leaving 20 degrees to go upward; a step of 5 gives 355, while a step
    // above 20 lands on the target itself.
    const double e = a - c;
    bool reach;
    double b;
    if (e > 0 && e <= 180) {
        reach = s > e;
        b = c + s;
    } else if (e > 180) {
        reach = s > 360 - e;
        b = c - s;
    } else if (e >= -180) {
        reach = s > -e;
        b = c - s;
    } else {
        reach = s > 360 + e;
        b = c + s;
    }
    if (reach) {
        directionX = tx;
        directionY = ty;
        return;
    }
    // Brings a step across 0 back into range: 365 becomes 5 and -10 becomes 350.
    b = std::fmod(b, 360.0);
    if (b < 0) b += 360.0;
    DirectionOfAngle(b, directionX, directionY);
}

// Rounds to whole degrees, with an exact half going down. The result lies between 0 and 360, and
// 360 itself appears for a direction barely below the horizontal to the right. A sprite without a
// direction reports 90.
float Sprite::GetDirectionAngle() const {
    const double a = AcosDegrees(directionX);
    double whole = std::floor(a);
    if (a - whole > 0.5) whole += 1;
    return static_cast<float>(directionY > 0 ? 360.0 - whole : whole);
}

// Stored as the speed lost per frame: 50 percent takes 0.5 off the speed each time ApplyFriction
// runs.
void Sprite::SetFriction(float percent) { friction = ClampTo(percent, 0, 100) * 0.01f; }

void Sprite::SetBounceLoss(float v) { bounceLoss = ClampTo(v, 0, 100); }

// Freezes the present position, speed and direction as the launch values of the arc, so they must
// be set before this call. StepTrajectory computes every later point from them. Switching off
// restores the default gravity of 0.2.
void Sprite::SetTrajectory(std::uint8_t on, float gravityPercent) {
    const float p = ClampTo(gravityPercent, 0, 100);
    trajectoryTime = 0;
    if (on) {
        trajectory = 1;
        gravity = p * 0.01f;
        trajectoryStartX = x;
        trajectoryStartY = y;
        trajectorySpeed = speed;
        trajectoryDirectionX = directionX;
        trajectoryDirectionY = directionY;
        trajectoryState = 0;
    } else {
        trajectory = 0;
        trajectoryStartX = trajectoryStartY = 0;
        gravity = 0.2f;
        trajectorySpeed = 0;
        trajectoryDirectionX = trajectoryDirectionY = 0;
    }
}

// ---- the velocity of a frame ----

void Sprite::UpdateFlipFromDirection() {
    // A direction component of 0 keeps the flip as it was, so a sprite that stops goes on facing
    // the same way. A frame that may not flip clears it, and with autoFlip off the fixed flips
    // override both.
    const Frame* f = CurrentFrame();
    const bool mayX = f && f->mayFlipX == 1;
    const bool mayY = f && f->mayFlipY == 1;
    if (!mayX) flippedX = 0;
    else if (directionX < 0) flippedX = 1;
    else if (directionX > 0) flippedX = 0;
    if (!mayY) flippedY = 0;
    else if (directionY < 0) flippedY = 1;
    else if (directionY > 0) flippedY = 0;
    if (!autoFlip) {
        flippedX = fixedFlipX;
        flippedY = fixedFlipY;
    }
}

void Sprite::ApplyFriction() {
    if (friction == 0) return;
    speed -= friction;
    if (speed < 0) speed = 0;
}

// Computes the point of the arc for the new time from the launch values and takes the way there
// from the present position as the velocity, so rounding errors do not add up. Launched from (0,
// 0) to the right with speed 4 and gravity 0.2, the points are (4, 0.1) and (8, 0.4), and the
// second velocity is (4, 0.3).
void Sprite::StepTrajectory() {
    // The counter stops at its limit, which keeps the squared time below bounded.
    if (trajectoryTime < kMaxTrajectoryTime) ++trajectoryTime;
    const std::int32_t t = trajectoryTime;
    const float tf = static_cast<float>(t);
    const float w = trajectorySpeed;
    const float px = trajectoryStartX + tf * trajectoryDirectionX * w;
    const float py = trajectoryStartY + tf * trajectoryDirectionY * w + 0.5f * gravity * tf * tf;
    const float dx = px - x, dy = py - y;
    SetDirection(dx, dy, 0);
    const float dist = std::min(std::sqrt(dx * dx + dy * dy), kMaxBallisticStep);
    velocityX = directionX * dist;
    velocityY = directionY * dist;
    speed = dist;
}

void Sprite::ApplyFrameMotion() {
    const Frame* f = CurrentFrame();
    const float mx = f ? f->motionX : 0.0f;
    const float my = f ? f->motionY : 0.0f;
    // SetDirection refuses to act while this flag is set, so it is lifted for the one call.
    frameDrivenMotion = 0;
    SetDirection(mx, my, 0);
    frameDrivenMotion = 1;
    directionX *= frameMotionSignX;
    directionY *= frameMotionSignY;
    // An axis found disabled loses its sign for good.
    if (!frameMotionX) {
        directionX = 0;
        frameMotionSignX = 0;
    }
    if (!frameMotionY) {
        directionY = 0;
        frameMotionSignY = 0;
    }
    const bool mayX = f && f->mayFlipX == 1;
    const bool mayY = f && f->mayFlipY == 1;
    if (!mayX || frameMotionSignX == 1.0f) flippedX = 0;
    if (!mayY || frameMotionSignY == 1.0f) flippedY = 0;
    if (!autoFlip) {
        flippedX = fixedFlipX;
        flippedY = fixedFlipY;
    }
}

void Sprite::ComputeVelocity() {
    // The flips follow the direction here.
    NoteCollisionChange();
    // The move-to vector is the step wanted for this frame, split into direction and speed: (3, 4)
    // becomes (0.6, 0.8) at speed 5. FinishMoveTo later puts the old speed back.
    if (moveToActive) {
        SetDirection(moveToX, moveToY, 0);
        speed = std::sqrt(moveToX * moveToX + moveToY * moveToY);
    }
    if (!frameDrivenMotion) {
        UpdateFlipFromDirection();
        // This must precede the plain velocity, which uses the reduced speed. On an arc it has no
        // lasting effect, since StepTrajectory works from trajectorySpeed and overwrites speed.
        ApplyFriction();
        if (trajectory) {
            StepTrajectory();
        } else {
            velocityX = directionX * speed;
            velocityY = directionY * speed;
        }
        return;
    }
    ApplyFrameMotion();
    const Frame* f = CurrentFrame();
    const float mx = f ? f->motionX : 0.0f;
    const float my = f ? f->motionY : 0.0f;
    // The frame's motion is used at its full length, not as a unit vector, so speed acts as a
    // factor: motion 2 at speed 3 moves the sprite by 6.
    velocityX = mx * frameMotionSignX * speed;
    velocityY = my * frameMotionSignY * speed;
}

// Shortens the move so that it ends at the impact: speed 8 to the right with time 0.25 leaves a
// velocity of 2. A time above 1 lies beyond this frame's move and changes nothing. It has to run
// between the collision sweep and Move.
void Sprite::ClampVelocityToImpact() {
    if (!(timeOfImpact <= 1.0f)) return;
    if (trajectory) {
        velocityX *= timeOfImpact;
        velocityY *= timeOfImpact;
    } else {
        velocityX = directionX * timeOfImpact * speed;
        velocityY = directionY * timeOfImpact * speed;
    }
}

// ---- the move ----

void Sprite::TakeFlipOffset(float& shiftX, float& shiftY) {
    shiftX = shiftY = 0;
    const Frame* f = CurrentFrame();
    if (!hotSpotPositioning || !f || !f->anchorHotSpot) return;
    const std::int32_t c = FlipCode(flippedX, flippedY);
    // The first call has no earlier state to compare with, so it only records the present one and
    // shifts nothing.
    if (!flipStateKnown) {
        previousFlipState = c;
        flipStateKnown = 1;
        return;
    }
    flipState = c;
    if (c != previousFlipState) {
        const float sx = f->hotSpotX[kHotSpotFlipOffset];
        const float sy = f->hotSpotY[kHotSpotFlipOffset];
        const bool wasX = CodeFlipsX(previousFlipState), nowX = CodeFlipsX(c);
        const bool wasY = CodeFlipsY(previousFlipState), nowY = CodeFlipsY(c);
        // The shift is applied once, when an axis changes its flip, and with the opposite sign on
        // the way back. An offset of 6 moves the sprite by 6 when it flips and by -6 when it flips
        // back, so repeated turns do not make it drift.
        if (wasX != nowX) shiftX = static_cast<float>(TruncateToInt(nowX ? sx : -sx));
        if (wasY != nowY) shiftY = static_cast<float>(TruncateToInt(nowY ? sy : -sy));
    }
    previousFlipState = c;
}

void Sprite::UpdateScreenPosition() {
    if (priority == kCursorSpritePriority) return;
    // Without a map, or on the master map, the world's viewport is subtracted; on another map that
    // map's own viewport value is added.
    if (!map || map->isMaster) {
        SpriteWorld& w = GetSpriteWorld();
        screenX = TruncateToInt(x - w.ViewportX());
        screenY = TruncateToInt(y - w.ViewportY());
        return;
    }
    screenX = TruncateToInt(static_cast<float>(map->GetViewportX()) + x);
    screenY = TruncateToInt(static_cast<float>(map->GetViewportY()) + y);
}

void Sprite::Move() {
    if (showDirection) DrawDirectionLine(kDirectionLineColour);
    if (mainCharacter) {
        MoveMainCharacter();
    } else {
        float shiftX, shiftY;
        TakeFlipOffset(shiftX, shiftY);
        x += velocityX + shiftX;
        y += velocityY + shiftY;
        UpdateScreenPosition();
    }
    // Comes after the position update because an interrupted arc restarts from the position
    // reached.
    ImpactStep();
    NoteCollisionChange();
}

// Mirrors the direction at a surface with unit normal n by d - 2(d.n)n. Direction (0.6, 0.8) on a
// floor with normal (0, -1) has a product of -0.8 and becomes (0.6, -0.8). The sign of the normal
// does not matter, and a zero normal changes nothing.
void Sprite::ReflectDirection(float nx, float ny) {
    const float dot = directionX * nx + directionY * ny;
    directionX -= 2 * dot * nx;
    directionY -= 2 * dot * ny;
    // An arc is computed from its launch direction, so the bounce has to be written there too.
    if (trajectory) {
        trajectoryDirectionX = directionX;
        trajectoryDirectionY = directionY;
    }
}

void Sprite::ImpactStep() {
    if (!(timeOfImpact <= 1.0f)) return;
    if (trajectory) {
        const float w = trajectorySpeed;
        const float tx = trajectoryDirectionX, ty = trajectoryDirectionY;
        const float g = gravity;
        const float t = static_cast<float>(trajectoryTime);
        // The moment of impact is recovered from the sum of both axes, rise = w*s*t + g*t*t/2,
        // solved for t. With w 2, s 1 and g 1, a rise of 6 gives d 16 and the roots 2 and -6.
        const float s = tx + ty;
        const float rise = x + y - trajectoryStartX - trajectoryStartY;
        const float d = w * w * s * s + 2 * g * rise;
        if (d >= 0) {
            float impact;
            if (g != 0) {
                const float root = std::sqrt(d);
                const float t1 = (-w * s - root) / g;
                const float t2 = (-w * s + root) / g;
                // The root within two frames of the running time is the plausible one, the later
                // root being tried first. If neither is near, the larger is taken.
                if (t - 2 < t2 && t2 < t + 2) impact = t2;
                else if (t - 2 < t1 && t1 < t + 2) impact = t1;
                else impact = std::max(t1, t2);
            } else {
                // Without gravity the arc is a straight line: the distance
                // covered along it over its speed, 0 for an arc at rest.
                const float along = w * s;
                impact = along != 0 ? rise / along : 0.0f;
            }
            // The square of the speed on the arc at that moment, for a unit launch direction: w 2,
            // level launch, g 1 and time 2 give 4 + 0 + 4 = 8, a speed of about 2.83.
            const float sq = w * w + 2 * g * w * ty * impact + g * g * impact * impact;
            trajectoryState = sq >= 0 ? std::sqrt(sq) : 0.0f;
        } else {
            // No real solution exists, so the present speed stands in for the speed at impact.
            trajectoryState = speed;
        }
        // A new arc begins at the point of impact. With bounce it starts at the impact speed less
        // bounceLoss, not below 0; without it the launch speed is 0 and gravity alone moves the
        // sprite on.
        trajectoryStartX = x;
        trajectoryStartY = y;
        trajectorySpeed = bounce ? std::max(trajectoryState - bounceLoss, 0.0f) : 0.0f;
        trajectoryTime = 0;
        speed = trajectoryState;
    }
    // Reflection needs the contact surface, which the box test does not provide, and frame-driven
    // motion would set the direction anew in the next frame anyway.
    if (bounce && collisionType == 0 && !frameDrivenMotion)
        ReflectDirection(contactSegment.normalX, contactSegment.normalY);
}

// Ends a move-to after its step and leaves the sprite without a direction, at the speed it had
// before. A frozen sprite keeps the pending move. This must come after ComputeVelocity has used
// the vector, since it is cleared here.
void Sprite::FinishMoveTo() {
    if (frozen || !moveToActive) return;
    moveToActive = 0;
    speed = moveToRestoreSpeed;
    moveToRestoreSpeed = 0;
    moveToX = moveToY = 0;
    directionX = directionY = 0;
}
