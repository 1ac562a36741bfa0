#pragma once
// What the sprites and their graphics reach of the level, the maps, the
// viewport, the display and the process state, as one narrow service. The
// level, map and display code install their own; until then the null world
// answers: no level, no maps, a viewport at (0, 0) of 1024 x 768, nothing
// inactive, nothing drawn.
#include <cstdint>

#include "engine/core/Geometry.h"

class node;
class NodeList;
class Stream;
class GameNode;
class Map;
class Sprite;
class MovementPattern;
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
    // Releases every frame surface of the sprite-data table.
    virtual void ReleaseAllFrameSurfaces() {}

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

    // ---- maps ----
    virtual Map* FindMapByName(const char* /*name*/) { return nullptr; }
    // 0 master, 1 standard, 2 wrapping.
    virtual std::int32_t MapKind(const Map* /*map*/) { return 0; }
    // The map's worldX / worldY.
    virtual float MapPositionX(const Map* /*map*/) { return 0; }
    virtual float MapPositionY(const Map* /*map*/) { return 0; }
    // Map::GetWorldX / GetWorldY: the position for a standard map, 0 for the other kinds.
    virtual float MapWorldX(const Map* /*map*/) { return 0; }
    virtual float MapWorldY(const Map* /*map*/) { return 0; }
    // The first alarm of the map with that exact name, or null.
    virtual node* FindAlarm(Map* /*map*/, const char* /*name*/) { return nullptr; }
    // The static default map a failed sprite lookup gives the dummy sprite.
    virtual Map* GetDummyMap() { return nullptr; }
    // A map as the object it is saved as, and back.
    virtual node* MapAsNode(Map* /*map*/) { return nullptr; }
    virtual Map* NodeAsMap(node* /*object*/) { return nullptr; }
    // The class names a saved sprite's references must carry.
    virtual const char* MapClassName() { return "Map"; }
    virtual const char* AlarmClassName() { return "Alarm"; }
    virtual const char* PathTraverserClassName() { return "PathStateMachineTraverser"; }

    // ---- viewport, display and process state ----
    virtual float ViewportX() { return 0; }
    virtual float ViewportY() { return 0; }
    virtual std::int32_t ViewWidth() { return 1024; }
    virtual std::int32_t ViewHeight() { return 768; }
    // The process is inactive (focus lost or paused): nothing is drawn.
    virtual bool IsInactive() { return false; }
    // The back buffer sprites draw into (null: nothing is drawn).
    virtual platform::Surface* BackSurface() { return nullptr; }
    // Debug drawing in world coordinates (the viewport is subtracted there).
    virtual void DrawLine(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, std::uint32_t /*colour*/) {}
    virtual void DrawCircle(float /*x*/, float /*y*/, float /*radius*/, std::uint32_t /*colour*/) {}

    // ---- the scripting parts a sprite holds ----
    // A new behaviour and a new local variable (by default objects of the
    // registered classes "Behavior" and "Variable", else plain nodes).
    virtual node* MakeBehavior();
    virtual node* MakeVariable();
    // Behavior::operator= (nothing while the target runs) and Variable::operator=.
    virtual void AssignBehavior(node& /*to*/, const node& /*from*/) {}
    virtual void AssignVariable(node& /*to*/, const node& /*from*/) {}
    // A deep copy of a path traverser (by default its Clone).
    virtual node* CopyPathTraverser(const node& from);
    // StopFollowing, then SetState with the station.
    virtual void SetPathStation(node& /*traverser*/, std::int32_t /*station*/) {}
    // Draws the traverser's path state machine for the sprite.
    virtual void DrawPath(node& /*traverser*/, std::uint32_t /*colour*/, Sprite& /*sprite*/) {}
    // The vectors of a movement pattern: unit direction times length.
    virtual std::int32_t MovementPatternVectorCount(const MovementPattern* /*pattern*/) { return 0; }
    virtual void MovementPatternVector(const MovementPattern* /*pattern*/, std::int32_t /*i*/, float& dx, float& dy) {
        dx = dy = 0;
    }
    // Called as a sprite of a level is destroyed, so that what refers to it
    // (alarm triggers, the re-sort queue, the cursor) lets go of it.
    virtual void SpriteRemoved(Sprite* /*sprite*/) {}

    // ---- the mouse and the input lock ----
    // By default the engine's mouse (TheMouse) and InputLock.
    virtual bool HasMouse();
    virtual std::int32_t MouseWorldX();
    virtual std::int32_t MouseWorldY();
    virtual void LockInput();
    virtual void UnlockInput();
};

// The installed world (never null; the null world by default). Not owned.
SpriteWorld& GetSpriteWorld();
void SetSpriteWorld(SpriteWorld* world);
