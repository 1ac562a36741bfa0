#include "engine/world/MapServices.h"

#include <cmath>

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

std::unique_ptr<platform::Surface> MapServices::LoadBitmapSurface(const String&, const String&, std::uint32_t) {
    return nullptr;
}

bool MapServices::BitmapFileExists(const String& folder, const String& name) {
    return platform::FileExists((folder + name).str());
}

void MapServices::DrawDebugLine(float, float, float, float, std::uint32_t) {}
void MapServices::DrawDebugCircle(float, float, float, std::uint32_t) {}

MapServices& GetMapServices() { return current ? *current : Defaults(); }
void SetMapServices(MapServices* services) { current = services; }

std::int32_t RoundHalfTowardZero(float v) {
    const double d = v;
    double t = std::trunc(d);
    if (std::fabs(d - t) > 0.5) t += d > 0 ? 1.0 : -1.0;
    return Saturate(t);
}

std::int32_t TruncateToInt(float v) { return Saturate(std::trunc(static_cast<double>(v))); }
