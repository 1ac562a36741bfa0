#pragma once
// What the engine cursor needs of the level and its viewport: making the
// cursor sprite in the current level, moving it, and the view's position and
// size. The defaults do it with the engine's sprites and their world
// (SpriteWorld); tests install their own.
#include <cstdint>

class node;

// The sprite the cursor asks the level for. The rest of it is fixed: the name
// "KEL_CURSOR", display list 15, priority 17381 (found again by the key
// "KEL_CURSOR_ROSRUC_"), collides in its own display list, passes through
// sprites and the map, shows neither collision shapes nor box, collidable,
// collides with sprites and with the map, inactive.
struct CursorSpriteRequest {
    std::int32_t spriteData = 1000;
    std::int32_t animation = 0;
    std::int32_t frame = 0;
    std::uint8_t collisionType = 0;
    float x = 0;  // world position: viewport plus the cursor's screen position
    float y = 0;
};

constexpr const char* kCursorSpriteName = "KEL_CURSOR";
constexpr const char* kCursorSpriteKey = "KEL_CURSOR_ROSRUC_";
constexpr std::int32_t kCursorDisplayList = 15;
constexpr std::uint32_t kCursorPriority = 17381;

class CursorWorld {
public:
    virtual ~CursorWorld() = default;
    // Makes the sprite in the current level and returns the level's copy
    // (the sprite found by kCursorSpriteKey), or null without a level.
    virtual node* CreateCursorSprite(const CursorSpriteRequest& request);
    // Sprite::SetX and Sprite::SetY; asMove makes the change a one-frame move.
    virtual void SetSpriteX(node* sprite, float x, bool asMove);
    virtual void SetSpriteY(node* sprite, float y, bool asMove);
    virtual float ViewportX();
    virtual float ViewportY();
    virtual std::int32_t ViewWidth();
    virtual std::int32_t ViewHeight();
};

CursorWorld& GetCursorWorld();
// The level is destroying this sprite: a cursor that holds it lets go.
void ForgetCursorSprite(const node* sprite);
// Not owned; nullptr restores the default.
void SetCursorWorld(CursorWorld* world);
