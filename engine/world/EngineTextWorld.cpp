/*
 * Answers the texts' questions about the game from the engine's globals: the current level, game,
 * display, mouse and keyboard. The level, game, mouse and keyboard pointers are tested on each
 * call, and a missing one gives null, false or 0. One shared object does this work and is
 * registered before main runs.
 */
#include "engine/world/EngineTextWorld.h"

#include <algorithm>

#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"

namespace {
// Sizes above the signed range are clamped, so 0x80000000 becomes 2147483647 and not a negative
// number.
std::int32_t ToI32(std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, 0x7FFFFFFF)); }
}  // namespace

NodeList* EngineTextWorld::LevelVariables() { return CurrentLevel ? &CurrentLevel->variables : nullptr; }

bool EngineTextWorld::SpriteHotPoint(const Sprite* sprite, std::int32_t hotPoint, float* x, float* y) {
    // On false, x and y are left unwritten, so the caller must test the result first.
    if (!sprite) return false;
    *x = sprite->GetX() + sprite->GetHotPointX(hotPoint);
    *y = sprite->GetY() + sprite->GetHotPointY(hotPoint);
    return true;
}

bool EngineTextWorld::IsCursorVisible() { return TheGame && TheGame->IsCursorVisible(); }

float EngineTextWorld::ViewportX() {
    float x = 0, y = 0;
    DebugDrawViewportPosition(&x, &y);
    return x;
}

float EngineTextWorld::ViewportY() {
    float x = 0, y = 0;
    DebugDrawViewportPosition(&x, &y);
    return y;
}

// The leading :: is needed: inside the class the plain name would find this member function and
// not the global.
std::int32_t EngineTextWorld::ScreenWidth() { return ToI32(::ScreenWidth); }
std::int32_t EngineTextWorld::ScreenHeight() { return ToI32(::ScreenHeight); }

platform::Surface* EngineTextWorld::BackSurface() { return ::BackSurface; }

void EngineTextWorld::DrawWorldLine(float x0, float y0, float x1, float y1, platform::Colorref colour) {
    // Stands in when no shared DebugDraw exists; it lives for this one call.
    DebugDraw local;
    (TheDebugDraw ? *TheDebugDraw : local).DrawLine(x0, y0, x1, y1, colour);
}

float EngineTextWorld::MouseWorldX() { return TheMouse ? static_cast<float>(TheMouse->GetWorldX()) : 0.0f; }
float EngineTextWorld::MouseWorldY() { return TheMouse ? static_cast<float>(TheMouse->GetWorldY()) : 0.0f; }

bool EngineTextWorld::IsMouseButtonDown(std::int32_t button) {
    // Negative buttons are refused before the cast, which would turn -1 into 4294967295.
    return TheMouse && button >= 0 && TheMouse->IsButtonDown(static_cast<std::uint32_t>(button));
}

bool EngineTextWorld::WasMouseButtonPressed(std::int32_t button) {
    return TheMouse && button >= 0 && TheMouse->WasButtonPressed(static_cast<std::uint32_t>(button));
}

bool EngineTextWorld::IsKeyDown(std::uint8_t key) { return TheKeyboard && TheKeyboard->IsKeyDown(key); }
bool EngineTextWorld::WasKeyPressed(std::uint8_t key) { return TheKeyboard && TheKeyboard->WasKeyPressed(key); }

EngineTextWorld& TheEngineTextWorld() {
    // Built on the first call, so it is ready for the initialiser below whatever order the
    // program's globals are set up in.
    static EngineTextWorld world;
    return world;
}

namespace {
// Before main: texts reach the engine's maps, display and input from the start.
[[maybe_unused]] const bool installed = [] {
    SetTextWorld(&TheEngineTextWorld());
    return true;
}();
}  // namespace
