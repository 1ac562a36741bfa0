#pragma once
// What maps and alarms need of the level, the viewport and the display. The
// defaults reach the display (its back buffer, bitmap loading, debug drawing
// and the Inactive state); for the level and its viewport they give a
// 640 x 480 view at (0, 0) on a 640 x 480 world and no maps, until the level
// installs an implementation that answers from the current level.
#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/platform/Surface.h"

class NodeList;
class ViewPort;

class MapServices {
public:
    virtual ~MapServices() = default;

    // The current level's viewport: position in world coordinates, view
    // size, and the scroll applied at the end of the last frame.
    virtual float ViewX() const { return 0.0f; }
    virtual float ViewY() const { return 0.0f; }
    virtual float ViewWidth() const { return 640.0f; }
    virtual float ViewHeight() const { return 480.0f; }
    virtual float ScrollDeltaX() const { return 0.0f; }
    virtual float ScrollDeltaY() const { return 0.0f; }

    // The current level's world size.
    virtual float WorldWidth() const { return 640.0f; }
    virtual float WorldHeight() const { return 480.0f; }

    // The current level's maps in priority order, or null without a level.
    virtual NodeList* LevelMaps() { return nullptr; }

    // The window is inactive or the game paused: maps draw nothing.
    virtual bool IsInactive() const;
    // The back buffer maps draw into; null draws nothing.
    virtual platform::Surface* BackSurface();

    // The bitmap folder + name (resource first, then file) as a surface whose
    // source colour key is the COLORREF given; null when it cannot be had.
    virtual std::unique_ptr<platform::Surface> LoadBitmapSurface(const String& folder, const String& name,
                                                                 std::uint32_t colorKey);
    // Whether a file of that name exists in the folder (to tell a missing
    // bitmap from an unreadable one).
    virtual bool BitmapFileExists(const String& folder, const String& name);

    // Debug outlines in world coordinates, COLORREF colours.
    virtual void DrawDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    virtual void DrawDebugCircle(float x, float y, float radius, std::uint32_t colour);
};

// The services of a running level: its viewport, its world size and its map
// list, with the display defaults for the rest. The level attaches itself
// when it starts and detaches (null) when it is cleared.
class LevelMapServices : public MapServices {
public:
    void Attach(const ViewPort* viewPort, NodeList* maps, float worldWidth, float worldHeight);

    float ViewX() const override;
    float ViewY() const override;
    float ViewWidth() const override;
    float ViewHeight() const override;
    float ScrollDeltaX() const override;
    float ScrollDeltaY() const override;
    float WorldWidth() const override;
    float WorldHeight() const override;
    NodeList* LevelMaps() override { return maps_; }

private:
    const ViewPort* viewPort_ = nullptr;
    NodeList* maps_ = nullptr;
    float worldWidth_ = 640.0f;
    float worldHeight_ = 480.0f;
};

MapServices& GetMapServices();
// Not owned; null puts the defaults back.
void SetMapServices(MapServices* services);

// Nearest integer, halves towards zero (2.5 gives 2, -2.5 gives -2, 2.6
// gives 3); saturates at the i32 range, NaN gives 0.
std::int32_t RoundHalfTowardZero(float v);
// Toward zero, saturating; NaN gives 0. Inline: the collision steps call it
// for every box edge.
inline std::int32_t TruncateToInt(float v) {
    if (!(v == v)) return 0;
    // 2^31 is the first float past the i32 range; every float below it truncates into it.
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}
