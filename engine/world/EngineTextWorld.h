#pragma once
// The texts' world as the engine has it: the current level's Variables and
// maps (through MapTextWorld), sprites' hot points, the display's back buffer
// and screen size, debug lines, the viewport position the frame knows, the
// engine cursor's visibility, and the mouse and keyboard. It is installed at
// start-up. The view rectangle keeps the whole screen until the level code,
// which owns the viewport, derives from this class and installs its object.
#include "engine/world/MapWorlds.h"

class EngineTextWorld : public MapTextWorld {
public:
    NodeList* LevelVariables() override;
    bool SpriteHotPoint(const Sprite* sprite, std::int32_t hotPoint, float* x, float* y) override;
    bool IsCursorVisible() override;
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
