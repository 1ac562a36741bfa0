/*
 * Answers what maps ask of the display and the level, through one replaceable MapServices object.
 * GetMapServices returns the installed object or, without one, a shared default. The base class
 * forwards to the display's globals and functions, while LevelMapServices answers from the
 * viewport, map list and world size last given to Attach. The rounding helper at the end turns
 * floats into integers without overflow.
 */
#include "engine/world/MapServices.h"

#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/display/WindowState.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/Files.h"
#include "engine/world/ViewPort.h"

namespace {
// Built on first use, so it does not depend on the order in which globals are initialised.
MapServices& Defaults() {
    static MapServices defaults;
    return defaults;
}
MapServices* current = nullptr;

// Converting a double outside the integer's range is undefined in C++, so the limits and NaN are
// handled before the cast.
std::int32_t Saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
}  // namespace

bool MapServices::IsInactive() const { return Inactive != 0; }

// The :: picks the global surface; the bare name would mean this method.
platform::Surface* MapServices::BackSurface() { return ::BackSurface; }

std::unique_ptr<platform::Surface> MapServices::LoadBitmapSurface(const String& folder, const String& name,
                                                                  std::uint32_t colorKey) {
    // The loader takes no folder argument, so the folder is passed through this global, which has
    // to be set before the call and keeps its value afterwards.
    BitmapFolder = folder;
    return ::LoadBitmapSurface(name, colorKey);
}

bool MapServices::BitmapFileExists(const String& folder, const String& name) {
    return platform::FileExists((folder + name).str());
}

void MapServices::DrawDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    DebugDraw().DrawLine(x1, y1, x2, y2, colour);
}

void MapServices::DrawDebugCircle(float x, float y, float radius, std::uint32_t colour) {
    DebugDraw().DrawCircle(x, y, radius, colour);
}

// Both pointers are borrowed and must stay valid until the next Attach. A null viewport brings
// back the default view, but the world size is whatever is passed here.
void LevelMapServices::Attach(const ViewPort* viewPort, NodeList* maps, float worldWidth, float worldHeight) {
    viewPort_ = viewPort;
    maps_ = maps;
    worldWidth_ = worldWidth;
    worldHeight_ = worldHeight;
}

float LevelMapServices::ViewX() const { return viewPort_ ? viewPort_->GetX() : MapServices::ViewX(); }
float LevelMapServices::ViewY() const { return viewPort_ ? viewPort_->GetY() : MapServices::ViewY(); }
float LevelMapServices::ViewWidth() const { return viewPort_ ? viewPort_->GetViewWidth() : MapServices::ViewWidth(); }
float LevelMapServices::ViewHeight() const {
    return viewPort_ ? viewPort_->GetViewHeight() : MapServices::ViewHeight();
}
float LevelMapServices::ScrollDeltaX() const {
    if (!viewPort_) return 0.0f;
    float dx, dy;
    viewPort_->GetScrollDelta(&dx, &dy);
    return dx;
}
float LevelMapServices::ScrollDeltaY() const {
    if (!viewPort_) return 0.0f;
    float dx, dy;
    viewPort_->GetScrollDelta(&dx, &dy);
    return dy;
}
float LevelMapServices::WorldWidth() const { return worldWidth_; }
float LevelMapServices::WorldHeight() const { return worldHeight_; }

MapServices& GetMapServices() { return current ? *current : Defaults(); }
void SetMapServices(MapServices* services) { current = services; }

std::int32_t RoundHalfTowardZero(float v) {
    const double d = v;
    double t = std::trunc(d);
    // A double holds every float exactly, so a half compares as exactly 0.5 and stays truncated.
    // For -2.6 the difference is 0.6, and -2 moves to -3.
    if (std::fabs(d - t) > 0.5) t += d > 0 ? 1.0 : -1.0;
    return Saturate(t);
}

