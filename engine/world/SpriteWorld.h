#pragma once
// What the sprites and their graphics reach of the level and the viewport, as
// one narrow service that the level code installs. Until then the default
// answers: no level and a viewport at (0, 0) of 1024 x 768; the back buffer,
// the inactive flag and debug drawing are the display's own.
#include <cstdint>

#include "engine/core/Geometry.h"

class node;
class NodeList;
class Stream;
class GameNode;
class Sprite;
class ViewPort;
namespace platform {
class Surface;
}

class SpriteWorld {
public:
    virtual ~SpriteWorld() = default;

    // ---- the level being started and its scene file ----
    // The open scene-file stream (null when none is open).
    virtual Stream* SceneStream() { return nullptr; }
    // The scene file's name, for error reports.
    virtual const char* SceneFileName(GameNode* /*level*/) { return ""; }
    // Creates a sound in the level from a WAVE resource or file of that name
    // (nothing when neither exists).
    virtual void CreateSound(GameNode* /*level*/, const char* /*name*/, const char* /*fileName*/,
                             std::uint8_t /*loop*/, std::uint32_t /*restartPercentage*/) {}

    // ---- the current level ----
    // Display list 0..15 of the current level, or null without a level.
    virtual NodeList* DisplayList(std::int32_t /*index*/) { return nullptr; }
    // Adds a sprite to the current level: next id, inserted by priority into
    // its display list, main character when flagged. On refusal (no level,
    // display list outside 0..15) the sprite has been deleted and the answer
    // is false.
    virtual bool AddSprite(Sprite* sprite);
    // The global main character (the sprite the viewport follows).
    virtual void SetMainCharacter(Sprite* /*sprite*/) {}
    virtual Sprite* GetMainCharacter() { return nullptr; }

    // ---- viewport, display and process state ----
    // The current level's viewport, which the main character scrolls (null:
    // none, and the main character moves like any sprite).
    virtual ViewPort* GetViewPort() { return nullptr; }
    // The current level's world size (by default the map services' answer).
    virtual float WorldWidth();
    virtual float WorldHeight();
    virtual float ViewportX() { return 0; }
    virtual float ViewportY() { return 0; }
    virtual std::int32_t ViewWidth() { return 1024; }
    virtual std::int32_t ViewHeight() { return 768; }
    // The process is inactive (focus lost or paused): nothing is drawn.
    virtual bool IsInactive();
    // The back buffer sprites draw into (null: nothing is drawn).
    virtual platform::Surface* BackSurface();
    // Debug drawing in world coordinates (the viewport is subtracted there).
    virtual void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    virtual void DrawCircle(float x, float y, float radius, std::uint32_t colour);

    // Called as a sprite of a level is destroyed, so that what refers to it
    // (alarm triggers, the re-sort queue, the cursor) lets go of it.
    virtual void SpriteRemoved(Sprite* /*sprite*/) {}
};

// The installed world (never null; the null world by default). Not owned.
SpriteWorld& GetSpriteWorld();
void SetSpriteWorld(SpriteWorld* world);
