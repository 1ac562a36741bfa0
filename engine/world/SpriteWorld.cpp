/*
 * Keeps the pointer to the installed world and supplies the default answers that lean on other
 * services: the map services for the world's size, the display's globals for the rest.
 */
#include "engine/world/SpriteWorld.h"

#include "engine/frame/display/WindowState.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"
#include "engine/world/MapServices.h"

namespace {
// Built on first use, so it is ready whenever another static object asks for it.
SpriteWorld& NullWorld() {
    static SpriteWorld world;
    return world;
}
SpriteWorld* installed = nullptr;
}  // namespace

bool SpriteWorld::IsInactive() { return Inactive != 0; }
platform::Surface* SpriteWorld::BackSurface() { return ::BackSurface; }

float SpriteWorld::WorldWidth() { return GetMapServices().WorldWidth(); }
float SpriteWorld::WorldHeight() { return GetMapServices().WorldHeight(); }

void SpriteWorld::DrawLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    if (TheDebugDraw) TheDebugDraw->DrawLine(x1, y1, x2, y2, colour);
}

void SpriteWorld::DrawCircle(float x, float y, float radius, std::uint32_t colour) {
    if (TheDebugDraw) TheDebugDraw->DrawCircle(x, y, radius, colour);
}

// Setting null brings the null world back.
SpriteWorld& GetSpriteWorld() { return installed ? *installed : NullWorld(); }
void SetSpriteWorld(SpriteWorld* world) { installed = world; }
