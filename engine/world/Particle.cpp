/*
 * Keeps a ballistic path as a start point, a launch velocity and a time, from which
 * ParticleSystem::Update works out each position. SetAngle and SetSpeed refresh the velocity and
 * begin a new path at the present position, so the particle does not jump. CollideWithMap samples
 * the box along the frame's delta, then rests or reflects the particle through those same setters.
 * Positions have y up while boxes and shapes have y down, so signs flip where they meet.
 * WriteRecord and ReadRecord share one byte layout and must change together.
 */
#include "engine/world/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Geometry.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/ParticleWorld.h"

namespace {
constexpr float kDegreesToRadians = 0.017452778f;  // 2 pi taken as 6.283
constexpr float kRadiansToDegrees = 57.29747f;
constexpr float kFullTurn = 6.283f;
// A move is sampled at most this many times per shape, whatever its length
// (a speed read from a save can be anything).
constexpr float kMaxSamples = 4096.0f;

// Truncation toward zero that saturates and reads NaN as 0.
std::int32_t ToInt(float v) {
    if (!(v == v)) return 0;
    // The cast is undefined outside the range of int32, so both ends are tested first; 2147483520
    // is the largest float below 2^31.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Red sits in the low byte: 0x0080FF gives red 255, green 128, blue 0.
float RedOf(platform::Colorref c) { return static_cast<float>(c & 0xFF); }
float GreenOf(platform::Colorref c) { return static_cast<float>((c >> 8) & 0xFF); }
float BlueOf(platform::Colorref c) { return static_cast<float>((c >> 16) & 0xFF); }
}  // namespace

float Particle::Gravity() const { return owner ? owner->gravity : 0.0f; }

// Must follow a change of velocity: otherwise the new velocity would be applied to the whole time
// already flown and the particle would leap.
void Particle::RestartTrajectory() {
    startX = x;
    startY = y;
    time = 0;
}

void Particle::UpdateVelocity() {
    velocityX = speed * cosAngle;
    velocityY = speed * sinAngle;
}

void Particle::SetAngle(float degrees) {
    angle = degrees * kDegreesToRadians;
    cosAngle = std::cos(angle);
    sinAngle = std::sin(angle);
    UpdateVelocity();
    RestartTrajectory();
}

void Particle::SetSpeed(float s) {
    speed = s;
    speedSquared = s * s;
    UpdateVelocity();
    RestartTrajectory();
}

void Particle::SetLife(std::uint32_t frames) {
    // Only a dead particle starts over. A living one keeps its age, so frames is the total life:
    // at age 30, a life of 50 leaves 20 frames.
    if (IsDead()) {
        age = 0;
        time = 0;
    }
    life = frames;
    SetColors(colour, endColour);
}

// Resets age and time as well, so the full life begins once Update has counted the delay down.
void Particle::SetDelay(std::uint32_t frames) {
    delay = frames;
    age = 0;
    time = 0;
}

void Particle::SetColors(platform::Colorref start, platform::Colorref end) {
    // With no life yet the steps are left alone, which avoids dividing by zero; SetLife comes back
    // here once life is set, so either setter may be called first. Red from 200 to 50 over 30
    // frames steps by -5, hence the signed casts: unsigned bytes would wrap.
    if (life != 0) {
        const float l = static_cast<float>(life);
        redStep = static_cast<float>(static_cast<std::int32_t>(end & 0xFF) - static_cast<std::int32_t>(start & 0xFF)) / l;
        greenStep = static_cast<float>(static_cast<std::int32_t>((end >> 8) & 0xFF) -
                                       static_cast<std::int32_t>((start >> 8) & 0xFF)) / l;
        blueStep = static_cast<float>(static_cast<std::int32_t>((end >> 16) & 0xFF) -
                                      static_cast<std::int32_t>((start >> 16) & 0xFF)) / l;
    }
    colour = start;
    endColour = end;
    red = RedOf(start);
    green = GreenOf(start);
    blue = BlueOf(start);
}

// Expands the squared length of (velocityX, velocityY - g * t). With velocity (3, 4), g = 1 and t
// = 4 this is 25 - 32 + 16 = 9, so the speed is 3. Negative rounding and NaN give 0.
float Particle::SpeedAt(float t) const {
    const float tg = t * Gravity();
    const float v = speedSquared - 2.0f * tg * velocityY + tg * tg;
    return v > 0 ? std::sqrt(v) : 0.0f;
}

// Inverts the position formula of Update, by x where there is horizontal motion, else by the
// quadratic in y. The result 0 also stands for "no time found", for which SpeedAt yields the
// launch speed.
float Particle::TimeAt(float px, float py) const {
    const float g = Gravity();
    if (g == 0) return 0;
    if (velocityX != 0) {
        const float t = (px - startX) / velocityX;
        if (t > 0) return t;
    }
    const float d = velocityY * velocityY + 2 * g * startY - 2 * g * py;
    if (d == 0) {
        const float t = velocityY / g;
        return t > 0 ? t : 0.0f;
    }
    if (d < 0 || !(d == d)) return 0;
    const float root = std::sqrt(d);
    // A height is passed once rising and once falling, so the root within one frame of the current
    // time is taken. With velocityY = 10, g = 2 and py 16 above the start, d = 36 and the roots
    // are 2 and 8; at time 3 the answer is 2.
    const float t1 = (velocityY - root) / g;
    if (t1 >= time - 1 && t1 <= time + 1) return t1;
    const float t2 = (velocityY + root) / g;
    if (t2 >= time - 1 && t2 <= time + 1) return t2;
    return 0;
}

// Expects the box, delta and direction that Update has just set. The box is already at the new
// position, so sampling looks onward from there by the same delta.
void Particle::CollideWithMap(const node* map, float length) {
    if (!map) return;
    ParticleWorld& world = GetParticleWorld();
    ParticleMapGrid grid;
    if (!world.MapGrid(map, &grid) || grid.cellSize <= 0 || grid.columns <= 0 || grid.rows <= 0) return;

    const float sampleLength = std::min(length, kMaxSamples);
    // Samples lie about one unit apart. A length of 4 gives step 0.25 and lastSample = floor(5 -
    // 0.0001) = 4, so s runs from 0 to 1; a zero or NaN length gives step 1.
    const float step = sampleLength > 0 ? 1.0f / sampleLength : 1.0f;
    // Samples are counted, so which positions are tried does not depend on
    // how the float sum of the steps rounds.
    const std::int32_t lastSample = ToInt(std::floor((1.0f + step) / step - 1e-4f));

    // The cells around the box, widened by one on each side, inside the grid.
    auto cellOf = [&](float v, float limit) {
        // Clamping keeps a box outside the map on the border cells. A value equal to the limit can
        // still land one cell too far (640 / 32 = 20 of 20 columns), which the min with columns -
        // 1 below corrects.
        v = std::clamp(v, 0.0f, limit);
        return ToInt(v) / grid.cellSize;
    };
    std::int32_t c0 = cellOf(boxLeft, grid.width) - 1;
    std::int32_t c1 = cellOf(boxRight, grid.width) + 1;
    std::int32_t r0 = cellOf(boxTop, grid.height) - 1;
    std::int32_t r1 = cellOf(boxBottom, grid.height) + 1;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, grid.columns - 1);
    r1 = std::min(r1, grid.rows - 1);
    if (c0 > c1 || r0 > r1) return;

    const float moveX = deltaX;
    const float moveY = -deltaY;  // map y points down
    bool hit = false;
    bool hitCircle = false;
    float hitS = 0;
    ParticleShape hitShape;
    // One visit for every cell, made once: nothing is allocated per cell.
    auto visit = [&](const ParticleShape& shape) {
        for (std::int32_t i = 0; i <= lastSample; ++i) {
            const float s = static_cast<float>(i) * step;
            const float left = boxLeft + s * moveX, right = boxRight + s * moveX;
            const float top = boxTop + s * moveY, bottom = boxBottom + s * moveY;
            bool touches;
            if (shape.isCircle) {
                touches = CircleIntersectsRect(shape.centreX, shape.centreY, shape.radius, left, right, top, bottom);
            } else {
                // A segment blocks only moves against its normal; directionY is negated because
                // the normal has y down. For a normal of (0, -1), falling gives -1 and touches,
                // rising gives 1 and passes.
                touches = SegmentIntersectsRect(shape.x1, shape.y1, shape.x2, shape.y2, left, right, top, bottom) &&
                          directionX * shape.normalX - directionY * shape.normalY <= 0;
            }
            if (touches) {
                hit = true;
                hitCircle = shape.isCircle;
                hitS = s;
                hitShape = shape;
                return true;
            }
            // A miss releases a resting particle, so Update lets its time run again; a hit sets
            // the flag back below.
            stopped = 0;
        }
        return false;
    };
    // The first touching shape in visiting order wins, which need not be the nearest along the
    // move.
    for (std::int32_t c = c0; c <= c1 && !hit; ++c)
        for (std::int32_t r = r0; r <= r1 && !hit; ++r) world.ForEachShapeInCell(map, c, r, visit);
    if (!hit) return;

    float normalX, normalY;
    if (!hitCircle) {
        // A particle without motion is held only by a segment whose normal points up (negative y);
        // against a wall or ceiling it is let go, so gravity can act.
        if (directionX == 0 && directionY == 0 && hitShape.normalY >= 0) {
            stopped = 0;
            return;
        }
        x += hitS * deltaX;
        y += hitS * deltaY;
        normalX = hitShape.normalX;
        normalY = hitShape.normalY;
    } else {
        // Against a circle the particle goes back to the last sample before contact: a hit at 0.5
        // with step 0.25 places it at 0.25.
        const float before = hitS == 0 ? 0.0f : hitS - step;
        x += before * deltaX;
        y += before * deltaY;
        // From the centre to the box's top-left corner at the hitting sample.
        normalX = boxLeft + hitS * moveX - hitShape.centreX;
        normalY = boxTop + hitS * moveY - hitShape.centreY;
        const float len = std::sqrt(normalX * normalX + normalY * normalY);
        if (len != 0) {
            normalX /= len;
            normalY /= len;
        }
    }
    stopped = 1;
    if (!bounces) {
        // Also restarts the path at the corrected position; with stopped set, time stays 0 and
        // Update keeps the particle there.
        SetSpeed(0);
        return;
    }
    // Reflect the direction, taken in map coordinates.
    const float dx = directionX, dy = -directionY;
    // Computes r = d - 2(d.n)n. A direction of (0.8, 0.6) on a floor normal of (0, -1) gives dot
    // -0.6 and r = (0.8, -0.6), which goes up.
    const float dot = dx * normalX + dy * normalY;
    const float rx = dx - 2 * dot * normalX;
    const float ry = dy - 2 * dot * normalY;
    float newAngle = std::acos(std::clamp(rx, -1.0f, 1.0f));
    // acos covers only the upper half turn, so a direction that points down takes the mirrored
    // angle.
    if (!(-ry >= 0)) newAngle = kFullTurn - newAngle;
    // Must be read before SetAngle, which resets the start, time and velocity that both functions
    // use.
    float newSpeed = SpeedAt(TimeAt(x, y));
    if (bounceLoss != 0) newSpeed -= bounceLoss;
    if (!(newSpeed > 0)) newSpeed = 0;
    SetAngle(newAngle * kRadiansToDegrees);
    SetSpeed(newSpeed);
    const bool staysStill = newSpeed == 0 && (!hitCircle || normalY < 0);
    // Update does not advance time while stopped is set, so at time 0 the particle would stay on
    // the surface; starting at 1 makes the next frame leave it.
    if (!staysStill) time = 1.0f;
}

namespace {
void PutF32(std::uint8_t* p, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void PutU32(std::uint8_t* p, std::uint32_t u) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
    // The top byte is widened first, since 128 or more shifted by 24 as an int would reach the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
float GetF32(const std::uint8_t* p) {
    const std::uint32_t u = GetU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
}  // namespace

void Particle::WriteRecord(std::uint8_t* out) const {
    // Clears the gaps at bytes 0-3, 129-131 and 151-171, which ParticleSystem::Load checks by
    // encoding the record again.
    std::memset(out, 0, kParticleRecordBytes);
    const float floats[] = {startX, startY, x, y, previousX, previousY, deltaX, deltaY, directionX, directionY,
                            velocityX, velocityY, angle, cosAngle, sinAngle, speed, speedSquared, time, bounceLoss};
    for (std::size_t i = 0; i < std::size(floats); ++i) PutF32(out + 4 + 4 * i, floats[i]);
    PutU32(out + 80, size);
    PutU32(out + 84, life);
    PutU32(out + 88, age);
    PutU32(out + 92, delay);
    PutU32(out + 96, colour);
    PutU32(out + 100, endColour);
    const float channels[] = {red, green, blue, redStep, greenStep, blueStep};
    for (std::size_t i = 0; i < std::size(channels); ++i) PutF32(out + 104 + 4 * i, channels[i]);
    out[128] = visible;
    PutF32(out + 132, boxTop);
    PutF32(out + 136, boxLeft);
    PutF32(out + 140, boxBottom);
    PutF32(out + 144, boxRight);
    out[148] = stopped;
    out[149] = bounces;
    out[150] = collidesWithMap;
}

// Restores derived values such as cosAngle and speedSquared as stored, without recomputing them;
// the caller must set owner.
void Particle::ReadRecord(const std::uint8_t* in) {
    float* floats[] = {&startX, &startY, &x, &y, &previousX, &previousY, &deltaX, &deltaY, &directionX, &directionY,
                       &velocityX, &velocityY, &angle, &cosAngle, &sinAngle, &speed, &speedSquared, &time, &bounceLoss};
    for (std::size_t i = 0; i < std::size(floats); ++i) *floats[i] = GetF32(in + 4 + 4 * i);
    size = GetU32(in + 80);
    life = GetU32(in + 84);
    age = GetU32(in + 88);
    delay = GetU32(in + 92);
    colour = GetU32(in + 96);
    endColour = GetU32(in + 100);
    float* channels[] = {&red, &green, &blue, &redStep, &greenStep, &blueStep};
    for (std::size_t i = 0; i < std::size(channels); ++i) *channels[i] = GetF32(in + 104 + 4 * i);
    visible = in[128];
    boxTop = GetF32(in + 132);
    boxLeft = GetF32(in + 136);
    boxBottom = GetF32(in + 140);
    boxRight = GetF32(in + 144);
    stopped = in[148];
    bounces = in[149];
    collidesWithMap = in[150];
}
