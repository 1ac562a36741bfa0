#include "engine/world/MapServices.h"

#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/DebugDraw.h"
#include "engine/frame/Display.h"
#include "engine/platform/Files.h"

namespace {
MapServices& Defaults() {
    static MapServices defaults;
    return defaults;
}
MapServices* current = nullptr;

std::int32_t Saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
}  // namespace

bool MapServices::IsInactive() const { return Inactive != 0; }

platform::Surface* MapServices::BackSurface() { return ::BackSurface; }

std::unique_ptr<platform::Surface> MapServices::LoadBitmapSurface(const String& folder, const String& name,
                                                                  std::uint32_t colorKey) {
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

MapServices& GetMapServices() { return current ? *current : Defaults(); }
void SetMapServices(MapServices* services) { current = services; }

std::int32_t RoundHalfTowardZero(float v) {
    const double d = v;
    double t = std::trunc(d);
    if (std::fabs(d - t) > 0.5) t += d > 0 ? 1.0 : -1.0;
    return Saturate(t);
}

std::int32_t TruncateToInt(float v) { return Saturate(std::trunc(static_cast<double>(v))); }
