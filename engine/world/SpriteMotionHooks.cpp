/*
 * Supplies the default motion behaviour and the switch that replaces it. Callers go through
 * GetSpriteMotionHooks, which picks the installed object or falls back to the static default, and
 * virtual dispatch does the rest. Most default setters write straight into the sprite's fields,
 * while direction, hot spot and alarm work is handed on to the sprite or to the free CheckAlarms.
 */
#include "engine/world/SpriteMotionHooks.h"

#include <cmath>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/world/Alarm.h"
#include "engine/world/AlarmTrigger.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"

namespace {
SpriteMotionHooks defaultHooks;
SpriteMotionHooks* installed = nullptr;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
}  // namespace

SpriteMotionHooks& GetSpriteMotionHooks() { return installed ? *installed : defaultHooks; }
// Only the pointer is kept, so the object must outlive its installation. Null brings the defaults
// back.
void SetSpriteMotionHooks(SpriteMotionHooks* hooks) { installed = hooks; }

void SpriteMotionHooks::SetFriction(Sprite& s, float friction) { s.friction = friction; }
void SpriteMotionHooks::SetCollidable(Sprite& s, std::uint8_t on) { s.collidable = on; }

// The angle is in degrees: 0 gives (1, 0) and 90 gives about (0, 1). The smoothing angle is
// ignored here.
void SpriteMotionHooks::SetDirectionAngle(Sprite& s, float angle, float /*smoothAngle*/) {
    s.SetDirectionDirect(std::cos(angle * kDegreesToRadians), std::sin(angle * kDegreesToRadians));
}

void SpriteMotionHooks::SetFrameMotionX(Sprite& s, std::uint8_t on) { s.frameMotionX = on; }
void SpriteMotionHooks::SetFrameMotionY(Sprite& s, std::uint8_t on) { s.frameMotionY = on; }
void SpriteMotionHooks::SetCollisionType(Sprite& s, std::uint8_t type) { s.collisionType = type; }
void SpriteMotionHooks::SetSpeed(Sprite& s, float speed) { s.speed = speed; }

void SpriteMotionHooks::SetMovementPattern(Sprite& s, std::uint32_t pattern) {
    // The first test stops values that the signed cast would turn negative: 0xFFFFFFFF would
    // become -1 and pass the second. A rejected index leaves the old pattern in place.
    if (pattern > 0x7FFFFFFFu || static_cast<std::int32_t>(pattern) > MovementPatternLastIndex) return;
    s.movementPatternIndex = static_cast<std::int32_t>(pattern);
}

void SpriteMotionHooks::SetTrajectory(Sprite& s, std::uint8_t on, float gravityPercent) {
    s.trajectory = on;
    s.gravity = gravityPercent;
}

void SpriteMotionHooks::SetBounceLoss(Sprite& s, float loss) { s.bounceLoss = loss; }

void SpriteMotionHooks::AnchorHotSpot(Sprite& s, bool /*atOnce*/) { s.AnchorHotSpot(); }

void SpriteMotionHooks::CheckAlarms(Sprite& s) {
    if (s.alarms.empty()) return;
    const Frame* f = s.CurrentFrame();
    AlarmProbe probe;
    probe.sprite = &s;
    // The flip index picks the rectangle that matches the sprite's mirroring. Without a frame the
    // probe keeps its default rectangle.
    if (f) probe.frameRect = f->collisionRect[FlipIndexOf(s.IsFlippedX(), s.IsFlippedY())];
    probe.x = s.x;
    probe.y = s.y;
    probe.directionX = s.directionX;
    probe.directionY = s.directionY;
    // An alarm's behaviour may change the sprite's attachments.
    const std::vector<Alarm*> alarms = s.alarms;
    ::CheckAlarms(probe, alarms.data(), alarms.size());
}

void SpriteMotionHooks::ClearMapContact(Sprite& s) { s.mapContact = 0; }
