/*
 * Implements the ScriptedSprite interface over plain public fields, so a test can set the inputs,
 * run the code under test and read back what it did. Steering calls only record a direction and
 * count themselves; the position changes through Move or SetPositionDirect.
 */
#pragma once
// A sprite stand-in for the path and movement-pattern code: it moves by its
// speed along its direction when Move is called.
#include <cmath>
#include <set>

#include "engine/core/Node.h"
#include "engine/core/ScriptedSprite.h"

namespace script_test {

class FakeSprite : public node, public ScriptedSprite {
public:
    float GetReferenceX() const override { return x + hotX; }
    float GetReferenceY() const override { return y + hotY; }
    float GetMapWorldX() const override { return mapX; }
    float GetMapWorldY() const override { return mapY; }
    float GetSpeed() const override { return speed; }
    // Scales the direction to unit length: (3, 4) has length 5 and is stored as (0.6, 0.8). A zero
    // vector is stored as (0, 0), which avoids a division by zero.
    void SetDirection(float dx, float dy, std::uint32_t smooth) override {
        const float len = std::sqrt(dx * dx + dy * dy);
        dirX = len > 0 ? dx / len : 0;
        dirY = len > 0 ? dy / len : 0;
        lastSmooth = smooth;
        ++directionCalls;
    }
    // Stores the values unscaled, so the caller must pass a unit vector for Move to cover exactly
    // speed.
    void SetDirectionDirect(float ux, float uy) override {
        dirX = ux;
        dirY = uy;
        ++directCalls;
    }
    float GetX() const override { return x; }
    float GetY() const override { return y; }
    void SetPositionDirect(float nx, float ny) override {
        x = nx;
        y = ny;
    }
    bool UsesHotSpotPositioning() const override { return hotSpot; }
    bool IsNetworkPlayer() const override { return networkPlayer; }
    bool IsOwnKeyDown(std::uint8_t key) const override { return ownKeys.count(key) != 0; }
    MovementPatternState& PatternState() override { return pattern; }

    void Move() {
        x += dirX * speed;
        y += dirY * speed;
    }

    float x = 0, y = 0, hotX = 0, hotY = 0, mapX = 0, mapY = 0;
    float speed = 1;
    float dirX = 0, dirY = 0;
    std::uint32_t lastSmooth = 0;
    int directionCalls = 0, directCalls = 0;
    bool hotSpot = false, networkPlayer = false;
    std::set<std::uint8_t> ownKeys;
    MovementPatternState pattern;
};

}  // namespace script_test
