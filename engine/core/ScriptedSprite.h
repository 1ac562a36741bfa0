#pragma once
// The sprite as path state machines and movement patterns see it. The world's
// Sprite implements this; the scripting code reaches nothing else of it.
#include <cstdint>

// A sprite's progress along its movement pattern (kept in the sprite and saved
// with it).
struct MovementPatternState {
    float distance = 0.0f;       // walked along the current vector
    std::int32_t vector = -1;    // current vector; -1 when the pattern is stopped
    std::uint8_t loop = 0;       // 1: start again after the last vector
    std::uint8_t returnToOrigin = 0;
    float originX = 0.0f;        // world position where the pattern was started
    float originY = 0.0f;
};

class ScriptedSprite {
public:
    virtual ~ScriptedSprite() = default;

    // Map-relative position of hot point 0 (the path reference position).
    virtual float GetReferenceX() const = 0;
    virtual float GetReferenceY() const = 0;
    // World position of the sprite's map (0, 0 without a map).
    virtual float GetMapWorldX() const = 0;
    virtual float GetMapWorldY() const = 0;
    // Speed in pixels per frame.
    virtual float GetSpeed() const = 0;
    // Steers through the sprite's own direction rule (smoothing included);
    // (0, 0) stops the sprite.
    virtual void SetDirection(float dx, float dy, std::uint32_t smoothFactor) = 0;
    // Writes the unit direction directly, bypassing smoothing.
    virtual void SetDirectionDirect(float ux, float uy) = 0;
    // Map-relative top-left position, written directly.
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
    virtual void SetPositionDirect(float x, float y) = 0;
    virtual bool UsesHotSpotPositioning() const = 0;
    // A network player's keys come from its own records, not the keyboard.
    virtual bool IsNetworkPlayer() const = 0;
    virtual bool IsOwnKeyDown(std::uint8_t key) const = 0;
    virtual MovementPatternState& PatternState() = 0;
};

// The key test of path states: a network player's own records, else the keyboard.
bool IsPathKeyDown(const ScriptedSprite& sprite, std::uint8_t key);
