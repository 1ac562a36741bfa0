#pragma once
// What texts need of the world around them: the current level's Variable
// list, its maps and viewport, the back buffer, debug lines, sprites' hot
// points, the mouse and the keyboard. The world code installs an
// implementation; until then the null world answers (no level, no maps, no
// back buffer, nothing pressed), so a Variable works as a plain script value.
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/platform/Surface.h"

class Map;
class NodeList;
class Sprite;
class Variable;

class TextWorld {
public:
    virtual ~TextWorld() = default;

    // The current level's Variables (null without a level).
    virtual NodeList* LevelVariables() { return nullptr; }

    // Maps of the current level.
    virtual Map* FindMapByName(const char* /*name*/) { return nullptr; }
    virtual const char* MapName(const Map* /*map*/) { return ""; }
    virtual std::int32_t MapWidth(const Map* /*map*/) { return 0; }
    virtual std::int32_t MapHeight(const Map* /*map*/) { return 0; }
    virtual float MapWorldX(const Map* /*map*/) { return 0.0f; }
    virtual float MapWorldY(const Map* /*map*/) { return 0.0f; }
    virtual std::int32_t MapViewportX(const Map* /*map*/) { return 0; }
    virtual std::int32_t MapViewportY(const Map* /*map*/) { return 0; }
    virtual void SetMapParallax(Map* /*map*/, float /*x*/, float /*y*/) {}
    // Appends a text to the map's text array (not owned).
    virtual void AddMapText(Map* /*map*/, Variable* /*text*/) {}
    virtual void ResetMapTextLists() {}

    // The current level's viewport position and view rectangle on the screen.
    virtual float ViewportX() { return 0.0f; }
    virtual float ViewportY() { return 0.0f; }
    virtual Rect ViewRect() { return Rect{0, 0, ScreenWidth(), ScreenHeight()}; }
    virtual std::int32_t ScreenWidth() { return 1024; }
    virtual std::int32_t ScreenHeight() { return 768; }

    // The back buffer, or null while it cannot be drawn on.
    virtual platform::Surface* BackSurface() { return nullptr; }
    // A debug line in world coordinates.
    virtual void DrawWorldLine(float /*x0*/, float /*y0*/, float /*x1*/, float /*y1*/, platform::Colorref /*c*/) {}

    // The sprite's map-relative position plus its hot point; false for none.
    virtual bool SpriteHotPoint(const Sprite* /*sprite*/, std::int32_t /*hotPoint*/, float* /*x*/, float* /*y*/) {
        return false;
    }

    // Input: the engine cursor's visibility, the mouse in world coordinates
    // with button 0, and keys by their key code (the low byte is used).
    virtual bool IsCursorVisible() { return false; }
    virtual float MouseWorldX() { return 0.0f; }
    virtual float MouseWorldY() { return 0.0f; }
    virtual bool IsMouseButtonDown(std::int32_t /*button*/) { return false; }
    virtual bool WasMouseButtonPressed(std::int32_t /*button*/) { return false; }
    virtual bool IsKeyDown(std::uint8_t /*key*/) { return false; }
    virtual bool WasKeyPressed(std::uint8_t /*key*/) { return false; }
};

// The installed world (never null; the null world by default). Not owned.
TextWorld& GetTextWorld();
void SetTextWorld(TextWorld* world);
