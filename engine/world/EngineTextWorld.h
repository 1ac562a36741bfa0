#pragma once
// The texts' world as the engine has it: the current level's maps, the
// display's back buffer and screen size, debug lines, the viewport position
// the frame knows, and the mouse and keyboard. It is installed at start-up.
// What only the level knows (its Variable list, its view rectangle, the
// cursor's visibility, sprites' hot points) keeps the null answers here; the
// level code derives from this class and installs its own object.
#include "engine/core/TextWorld.h"

class EngineTextWorld : public TextWorld {
public:
    Map* FindMapByName(const char* name) override;
    const char* MapName(const Map* map) override;
    std::int32_t MapWidth(const Map* map) override;
    std::int32_t MapHeight(const Map* map) override;
    float MapWorldX(const Map* map) override;
    float MapWorldY(const Map* map) override;
    std::int32_t MapViewportX(const Map* map) override;
    std::int32_t MapViewportY(const Map* map) override;
    void SetMapParallax(Map* map, float x, float y) override;
    void AddMapText(Map* map, Variable* text) override;
    void ResetMapTextLists() override;

    float ViewportX() override;
    float ViewportY() override;
    std::int32_t ScreenWidth() override;
    std::int32_t ScreenHeight() override;

    platform::Surface* BackSurface() override;
    void DrawWorldLine(float x0, float y0, float x1, float y1, platform::Colorref colour) override;

    float MouseWorldX() override;
    float MouseWorldY() override;
    bool IsMouseButtonDown(std::int32_t button) override;
    bool WasMouseButtonPressed(std::int32_t button) override;
    bool IsKeyDown(std::uint8_t key) override;
    bool WasKeyPressed(std::uint8_t key) override;
};

// The object installed at start-up.
EngineTextWorld& TheEngineTextWorld();
