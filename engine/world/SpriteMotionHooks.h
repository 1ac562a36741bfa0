#pragma once
// The sprite operations that the scene reader and the frame call and whose
// code belongs to sprite motion, paths, movement patterns and collisions:
// one narrow service that the motion code installs. Until it does, the
// defaults store what a sprite has a field for, test alarms with the
// sprite's current frame, and move nothing.
#include <cstdint>

class Sprite;
class Map;

class SpriteMotionHooks {
public:
    virtual ~SpriteMotionHooks() = default;

    // ---- scene-file setters ----
    virtual void SetFriction(Sprite& sprite, float friction);
    virtual void SetCollidable(Sprite& sprite, std::uint8_t on);
    virtual void SetPath(Sprite& /*sprite*/, std::uint32_t /*path*/) {}
    virtual void SetDestinationStation(Sprite& /*sprite*/, std::uint32_t /*station*/) {}
    virtual void SetDirectionAngle(Sprite& sprite, float angle, float smoothAngle);
    virtual void SetFrameMotionX(Sprite& sprite, std::uint8_t on);
    virtual void SetFrameMotionY(Sprite& sprite, std::uint8_t on);
    virtual void SetCollisionType(Sprite& sprite, std::uint8_t type);
    virtual void SetSpeed(Sprite& sprite, float speed);
    virtual void SetMovementPattern(Sprite& sprite, std::uint32_t pattern);
    // The pattern starts at the sprite's position.
    virtual void SetMovementPatternOrigin(Sprite& /*sprite*/, std::uint8_t /*loop*/, std::uint8_t /*returnToOrigin*/) {}
    virtual void SetTrajectory(Sprite& sprite, std::uint8_t on, float gravityPercent);
    virtual void SetBounceLoss(Sprite& sprite, float loss);

    // ---- the frame's per-sprite steps ----
    virtual void UpdateMovementPattern(Sprite& /*sprite*/) {}
    virtual void ComputeVelocity(Sprite& /*sprite*/) {}
    virtual void AnchorHotSpot(Sprite& sprite, bool atOnce);
    virtual void CheckAlarms(Sprite& sprite);
    virtual void ClearMapContact(Sprite& sprite);
    virtual void CollideWithMap(Sprite& /*sprite*/, Map& /*map*/) {}
    virtual void UpdatePathReattach(Sprite& /*sprite*/) {}
    virtual void CollideWithSprite(Sprite& /*sprite*/, Sprite& /*other*/) {}
    virtual void ClampVelocityToImpact(Sprite& /*sprite*/) {}
    virtual void Move(Sprite& /*sprite*/) {}
};

// The installed hooks (never null; the defaults until one is installed). Not owned.
SpriteMotionHooks& GetSpriteMotionHooks();
void SetSpriteMotionHooks(SpriteMotionHooks* hooks);
