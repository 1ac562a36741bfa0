/*
 * Answers map code from public fields that a test sets directly, so a change takes effect at the
 * next call. The constructor installs the object as the global services and the destructor removes
 * it, emptying BitmapCache both times so cached bitmaps don't pass from one test to the next.
 * Loads and debug drawing leave a trace in loads and debug for the test to check.
 */
#pragma once
// A stand-in for the level, viewport and display that maps reach: bitmaps by
// name, a back buffer, a settable view and scroll, a level map list, and a
// log of debug lines and circles. Installed for the lifetime of the object.
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/world/BitmapCache.h"
#include "engine/world/MapServices.h"

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// For a line, a to d hold x1, y1, x2, y2; for a circle they hold x, y, the radius and 0.
struct DebugShape {
    bool circle;
    float a, b, c, d;
    std::uint32_t colour;
};

class FakeMapServices : public MapServices {
public:
    FakeMapServices() {
        BitmapCache::Clear();
        SetMapServices(this);
    }
    ~FakeMapServices() override {
        SetMapServices(nullptr);
        BitmapCache::Clear();
    }

    float ViewX() const override { return viewX; }
    float ViewY() const override { return viewY; }
    float ViewWidth() const override { return viewWidth; }
    float ViewHeight() const override { return viewHeight; }
    float ScrollDeltaX() const override { return deltaX; }
    float ScrollDeltaY() const override { return deltaY; }
    float WorldWidth() const override { return worldWidth; }
    float WorldHeight() const override { return worldHeight; }
    NodeList* LevelMaps() override { return &maps; }
    bool IsInactive() const override { return inactive; }
    platform::Surface* BackSurface() override { return back.IsEmpty() ? nullptr : &back; }

    std::unique_ptr<platform::Surface> LoadBitmapSurface(const String&, const String& name,
                                                         std::uint32_t key) override {
        // Counted before the lookup, so a request for an unknown name, which returns null, counts
        // too.
        ++loads;
        auto it = bitmaps.find(name.str());
        if (it == bitmaps.end()) return nullptr;
        auto s = std::make_unique<platform::Surface>(it->second);
        s->SetColorKey(key);
        return s;
    }
    // Looks in files, not bitmaps: AddBitmap doesn't make a name exist here, so a test enters it
    // in files itself. Only the key matters; a stored 0 still counts as existing.
    bool BitmapFileExists(const String&, const String& name) override { return files.count(name.str()) != 0; }
    void DrawDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour) override {
        debug.push_back({false, x1, y1, x2, y2, colour});
    }
    void DrawDebugCircle(float x, float y, float r, std::uint32_t colour) override {
        debug.push_back({true, x, y, r, 0, colour});
    }

    // A bitmap filled with one pixel value.
    void AddBitmap(const std::string& name, int w, int h, std::uint32_t pixel = 0x00112233) {
        platform::Surface s(w, h);
        s.Fill(pixel);
        bitmaps[name] = s;
    }

    float viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    float deltaX = 0, deltaY = 0;
    float worldWidth = 640, worldHeight = 480;
    bool inactive = false;
    NodeList maps;
    platform::Surface back;
    std::map<std::string, platform::Surface> bitmaps;
    std::map<std::string, int> files;
    std::vector<DebugShape> debug;
    int loads = 0;
};
