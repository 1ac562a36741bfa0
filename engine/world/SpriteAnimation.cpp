// A sprite's positions, animation, hot points and hot spot.
#include <cmath>

#include "engine/core/AudioServices.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {
// A sprite without a map gets 0, so its world position and its map position are the same.
float MapOffset(const Sprite& s, bool xAxis) {
    if (!s.map) return 0;
    return xAxis ? s.map->worldX : s.map->worldY;
}

// A frame that can't be found counts as delay 0, which lets UpdateAnimation step on its next call.
std::int32_t FrameDelay(std::int32_t spriteData, std::int32_t animation, std::int32_t frame) {
    const Frame* f = FindFrame(spriteData, animation, frame);
    return f ? f->delay : 0;
}

void PlaySoundOf(const Animation& a) {
    if (a.playSound && a.sound) Audio().PlaySound(a.sound);
}
}  // namespace

Frame* Sprite::CurrentFrame() const { return FindFrame(spriteData, animation, frame); }

// Reads the hot spot of the flip state passed in, so AnchorHotSpot can ask for an earlier frame
// under its earlier flips. A null frame gives 0.
float Sprite::HotSpotXOf(const Frame* f, bool fx, bool fy) { return f ? f->hotSpotX[HotSpotIndexOf(fx, fy)] : 0.0f; }
float Sprite::HotSpotYOf(const Frame* f, bool fx, bool fy) { return f ? f->hotSpotY[HotSpotIndexOf(fx, fy)] : 0.0f; }

// ---- positions ----

std::int32_t Sprite::GetHotSpotX() const {
    // Whole pixels only: the getters and setters work with this truncated value, while
    // AnchorHotSpot and DistanceTo keep the fraction.
    return TruncateToInt(HotSpotXOf(CurrentFrame(), flippedX, flippedY));
}
std::int32_t Sprite::GetHotSpotY() const {
    return TruncateToInt(HotSpotYOf(CurrentFrame(), flippedX, flippedY));
}

// The field x holds the top left corner; with hot spot positioning on, callers see the hot spot's
// position instead.
float Sprite::GetX() const { return x + (hotSpotPositioning ? static_cast<float>(GetHotSpotX()) : 0.0f); }
float Sprite::GetY() const { return y + (hotSpotPositioning ? static_cast<float>(GetHotSpotY()) : 0.0f); }
float Sprite::GetWorldX() const { return MapOffset(*this, true) + GetX(); }
float Sprite::GetWorldY() const { return MapOffset(*this, false) + GetY(); }
std::int32_t Sprite::GetScreenX() const {
    // Adding as unsigned makes an overflow wrap, where a signed overflow would be undefined
    // behaviour.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(screenX) + static_cast<std::uint32_t>(hotSpotPositioning ? GetHotSpotX() : 0));
}
std::int32_t Sprite::GetScreenY() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(screenY) + static_cast<std::uint32_t>(hotSpotPositioning ? GetHotSpotY() : 0));
}

// Shared by the position setters that honour hot spot positioning. It turns the caller's value
// back into a top left, then either places the sprite there or sets up a move.
void Sprite::SetAxis(bool xAxis, float value, bool world, std::uint8_t move) {
    const float hotSpot = hotSpotPositioning ? static_cast<float>(xAxis ? GetHotSpotX() : GetHotSpotY()) : 0.0f;
    const float offset = MapOffset(*this, xAxis);
    // With hot spot positioning on, a world value of 300, a map at 200 and a hot spot of 16 give a
    // stored target of 84.
    const float target = world ? value - offset - hotSpot : value - hotSpot;
    float& pos = xAxis ? x : y;
    if (!move) {
        pos = target;
    } else {
        // The position stays put here; only the distance still to go is stored. From 10 to a
        // target of 25, moveToX becomes 15.
        moveToActive = 1;
        (xAxis ? moveToX : moveToY) = target - pos;
        moveToRestoreSpeed = speed;
    }
    // The screen position shows the target even while a move runs.
    SpriteWorld& w = GetSpriteWorld();
    const float view = xAxis ? w.ViewportX() : w.ViewportY();
    (xAxis ? screenX : screenY) = TruncateToInt(target + offset - view);
    NoteCollisionChange();
}

void Sprite::SetX(float value, std::uint8_t move) { SetAxis(true, value, false, move); }
void Sprite::SetY(float value, std::uint8_t move) { SetAxis(false, value, false, move); }
void Sprite::SetPosition(float px, float py, std::uint8_t move) {
    SetAxis(true, px, false, move);
    SetAxis(false, py, false, move);
}
void Sprite::SetWorldX(float value, std::uint8_t move) { SetAxis(true, value, true, move); }
void Sprite::SetWorldY(float value, std::uint8_t move) { SetAxis(false, value, true, move); }

void Sprite::SetHotSpotPositioning(std::uint8_t on) {
    // The flag must change before the calls below, because SetAxis reads it. With x at 100 and a
    // hot spot of 16, switching on stores 84 and GetX still returns 100; switching off again
    // stores 100.
    hotSpotPositioning = on;
    // The getters keep their values; the image shifts by the hot spot (at
    // every call, also when the value does not change).
    if (on == 0) {
        SetX(x + static_cast<float>(GetHotSpotX()));
        SetY(y + static_cast<float>(GetHotSpotY()));
    } else {
        SetX(x);
        SetY(y);
    }
}

// Takes the corner itself: unlike SetX, it ignores hot spot positioning and leaves the move fields
// alone.
void Sprite::SetTopLeftX(float value) {
    x = value;
    screenX = TruncateToInt(value + MapOffset(*this, true) - GetSpriteWorld().ViewportX());
    NoteCollisionChange();
}

void Sprite::SetTopLeftY(float value) {
    y = value;
    screenY = TruncateToInt(value + MapOffset(*this, false) - GetSpriteWorld().ViewportY());
    NoteCollisionChange();
}

// ---- animation ----

void Sprite::SetSpriteData(std::int32_t index) {
    // Negative indices are not graphics; above the table is the cursor's entry.
    if (index > kCursorSpriteData) index = kCursorSpriteData;
    if (index < 0) index = 0;
    spriteData = index;
    animation = 0;
    frame = 0;
    delay = FrameDelay(spriteData, 0, 0);
    // Makes the next UpdateAnimation play the animation's sound even if the animation number stays
    // the same.
    soundPending = 1;
    // A requested animation the new graphics lack would be shown next step;
    // the previous frame names the old graphics.
    if (!FindAnimation(spriteData, requestedAnimation)) requestedAnimation = 0;
    previousFrame = -1;
    NoteCollisionChange();
}

// Only records the request; UpdateAnimation makes the switch, and until then CurrentFrame still
// looks in the old animation. An animation the graphics lack is ignored.
void Sprite::SetAnimation(std::int32_t a) {
    const Animation* anim = FindAnimation(spriteData, a);
    if (!anim) return;
    previousFrame = frame;
    // The frame number carries over where it fits: frame 2 stays 2 in a four-frame animation, but
    // frame 5 becomes 0.
    if (frame >= anim->frameCount || frame < 0) frame = 0;
    previousAnimation = animation;
    requestedAnimation = a;
    // Asking again for the running animation must not restart its delay, or repeated calls would
    // hold the frame.
    if (a != animation) delay = FrameDelay(spriteData, a, frame);
    NoteCollisionChange();
}

void Sprite::SetFrame(std::int32_t f) {
    // Checked against the requested animation, so a frame can be chosen right after SetAnimation.
    const Animation* anim = FindAnimation(spriteData, requestedAnimation);
    if (!anim || f < 0 || f >= anim->frameCount) return;
    frame = f;
    delay = FrameDelay(spriteData, requestedAnimation, f);
    NoteCollisionChange();
}

bool Sprite::IsAnimationFinished(std::int32_t a) const {
    const Animation* anim = FindAnimation(spriteData, a);
    // True only while the last frame's delay is used up. If that delay is above 0, the next
    // UpdateAnimation reloads it even for a held frame, and the result turns false again.
    return anim && animation == a && anim->frameCount > 0 && frame == anim->frameCount - 1 && delay == 0;
}

void Sprite::UpdateAnimation() {
    // Every path below may change the frame shown.
    struct Noted {
        const Sprite& s;
        // The destructor runs at each return, after the frame has changed.
        ~Noted() { s.NoteCollisionChange(); }
    } noted{*this};
    if (animation != requestedAnimation) {
        animation = requestedAnimation;
        delay = FrameDelay(spriteData, animation, frame);
        if (const Animation* a = FindAnimation(spriteData, animation)) PlaySoundOf(*a);
        soundPending = 0;
    } else if (soundPending) {
        if (const Animation* a = FindAnimation(spriteData, animation)) PlaySoundOf(*a);
        soundPending = 0;
    }
    const Animation* a = FindAnimation(spriteData, animation);
    // Missing graphics or a frameless animation: nothing to step.
    if (!a || a->frameCount <= 0) return;
    if (frame < 0 || frame >= a->frameCount) frame = 0;

    if (delay > 0) {
        // A frame with delay 2 lasts three calls: two count down to 0 and the third steps on.
        --delay;
        return;
    }
    const std::int32_t last = a->frameCount - 1;
    if (frame != last) {
        ++frame;
    } else {
        // A held or single frame comes through here each time its delay runs out, so a sound set
        // to replay on loop repeats then too.
        if (a->frameCount <= 1)
            frame = 0;
        else if (a->loopFrame >= 0 && a->loopFrame < a->frameCount)
            frame = a->loopFrame;
        // else the last frame is held
        if (a->playSound && a->replaySoundOnLoop == 1 && a->sound) Audio().PlaySound(a->sound);
    }
    delay = FrameDelay(spriteData, animation, frame);
}

std::int32_t Sprite::GetFrameWidth() const {
    // Uses the requested animation, so the size is already the new one before UpdateAnimation
    // switches.
    const Frame* f = FindFrame(spriteData, requestedAnimation, frame);
    return f ? f->width : 0;
}

std::int32_t Sprite::GetFrameHeight() const {
    const Frame* f = FindFrame(spriteData, requestedAnimation, frame);
    return f ? f->height : 0;
}

// ---- hot points, flips, anchoring, distance ----

float Sprite::GetHotPointX(std::int32_t point) const {
    const Frame* f = CurrentFrame();
    if (!f || point < 0 || point >= kHotPointCount) return 0;
    float v = static_cast<float>(f->hotPoints[FlipIndexOf(flippedX, flippedY)][point].x);
    // Keeps the point relative to what GetX returns. With x at 100, a hot spot of 16 and a point
    // at 20, the sum is 120 either way: 100 + 20, or 116 + 4.
    if (hotSpotPositioning) v -= static_cast<float>(GetHotSpotX());
    return v;
}

float Sprite::GetHotPointY(std::int32_t point) const {
    const Frame* f = CurrentFrame();
    if (!f || point < 0 || point >= kHotPointCount) return 0;
    float v = static_cast<float>(f->hotPoints[FlipIndexOf(flippedX, flippedY)][point].y);
    if (hotSpotPositioning) v -= static_cast<float>(GetHotSpotY());
    return v;
}

// Stores the flips AnchorHotSpot applies to the previous frame, so it has to run before the flips
// change.
void Sprite::SaveFlipState() {
    previousFlippedX = flippedX;
    previousFlippedY = flippedY;
}

// Shifts the sprite when its frame or flip changes so that the hot spot stays where it was.
void Sprite::AnchorHotSpot() {
    const Frame* f = CurrentFrame();
    if (!f || !f->anchorHotSpot) return;
    const Animation* a = FindAnimation(spriteData, animation);
    // There is no usable earlier frame after new graphics, or when its number lies past the end of
    // the same animation; the current one is just recorded.
    if (previousFrame == -1 || (a && previousFrame > a->frameCount - 1 && previousAnimation == animation)) {
        previousFrame = frame;
        return;
    }
    // Acts only while the frame is fresh: with a frame delay of 5, it goes on at 5 or 4 left and
    // returns at 3.
    if (static_cast<std::uint32_t>(delay) + 1u < static_cast<std::uint32_t>(f->delay)) return;
    flipStateKnown = 0;
    const Frame* p = FindFrame(spriteData, previousAnimation, previousFrame);
    if (p) {
        // An old hot spot of 10 and a new one of 14 give -4, so x goes from 100 to 96 and the hot
        // spot stays at 110.
        const float dx = HotSpotXOf(p, previousFlippedX, previousFlippedY) - HotSpotXOf(f, flippedX, flippedY);
        const float dy = HotSpotYOf(p, previousFlippedX, previousFlippedY) - HotSpotYOf(f, flippedX, flippedY);
        if (dx != 0) SetTopLeftX(x + dx);
        if (dy != 0) SetTopLeftY(y + dy);
    }
    previousFrame = frame;
    previousAnimation = animation;
}

// Measures between the hot spots, whether or not hot spot positioning is on. Map offsets are not
// added, and a null sprite gives 0, the same as two hot spots that coincide.
float Sprite::DistanceTo(const Sprite* other) const {
    if (!other) return 0;
    const Frame* mine = CurrentFrame();
    const Frame* theirs = other->CurrentFrame();
    const float ax = x + HotSpotXOf(mine, flippedX, flippedY);
    const float ay = y + HotSpotYOf(mine, flippedX, flippedY);
    const float bx = other->x + HotSpotXOf(theirs, other->flippedX, other->flippedY);
    const float by = other->y + HotSpotYOf(theirs, other->flippedX, other->flippedY);
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// ---- the sprite as the path and pattern code see it ----

float Sprite::GetReferenceX() const { return GetX() + GetHotPointX(0); }
float Sprite::GetReferenceY() const { return GetY() + GetHotPointY(0); }
float Sprite::GetMapWorldX() const { return MapOffset(*this, true); }
float Sprite::GetMapWorldY() const { return MapOffset(*this, false); }

// Stores the components as given, without normalising them.
void Sprite::SetDirectionDirect(float ux, float uy) {
    directionX = ux;
    directionY = uy;
}

// Sets the top left corner at once, with no hot spot correction and no move.
void Sprite::SetPositionDirect(float px, float py) {
    SetTopLeftX(px);
    SetTopLeftY(py);
}
