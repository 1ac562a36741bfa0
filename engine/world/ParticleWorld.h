#pragma once
// What particle systems need of the rest of the world: the current level's
// list of systems, the maps (lookup by name, kind, world position, collision
// grid and the shapes of a grid cell), the viewport, and the back buffer's
// pixels. The level installs the implementation; without one there is no
// level, no map and nothing to draw on.
#include <cstdint>
#include <functional>

#include "engine/platform/Surface.h"

class node;
class NodeList;
class Stream;

enum class ParticleMapKind { Master, Standard, Wrapping };

// A collision shape as a grid cell keeps it.
struct ParticleShape {
    bool isCircle = false;
    // Segment: its two end points and its unit normal.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float normalX = 0, normalY = 0;
    // Circle.
    float centreX = 0, centreY = 0, radius = 0;
};

struct ParticleMapGrid {
    float width = 0;   // the map's bitmap width and height
    float height = 0;
    std::int32_t cellSize = 0;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

class ParticleWorld {
public:
    virtual ~ParticleWorld() = default;

    // The current level's systems (new ones go to the front), or null.
    virtual NodeList* CurrentParticleSystems() { return nullptr; }

    virtual node* FindMapByName(const char* name) { (void)name; return nullptr; }
    virtual ParticleMapKind MapKind(const node* map) { (void)map; return ParticleMapKind::Standard; }
    virtual float MapWorldX(const node* map) { (void)map; return 0.0f; }
    virtual float MapWorldY(const node* map) { (void)map; return 0.0f; }
    // false when the map has no collision grid.
    virtual bool MapGrid(const node* map, ParticleMapGrid* grid) { (void)map; (void)grid; return false; }
    // Calls visit with each shape of cell (column, row), in the cell's order,
    // until visit returns true.
    virtual void ForEachShapeInCell(const node* map, std::int32_t column, std::int32_t row,
                                    const std::function<bool(const ParticleShape&)>& visit) {
        (void)map; (void)column; (void)row; (void)visit;
    }
    // Reads the object reference of a system's map from a save: null, or a
    // map. Anything else fails the stream. The default accepts only null.
    virtual bool ReadMapReference(Stream& stream, node** map);

    virtual float ViewportX() { return 0.0f; }
    virtual float ViewportY() { return 0.0f; }

    // The back buffer: Lock gives its size (false when there is none); pixels
    // are written only between Lock and Unlock.
    virtual bool LockPixels(std::int32_t* width, std::int32_t* height) { (void)width; (void)height; return false; }
    virtual void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref colour) { (void)x; (void)y; (void)colour; }
    virtual void UnlockPixels() {}
};

ParticleWorld& GetParticleWorld();
// Not owned; nullptr restores the default.
void SetParticleWorld(ParticleWorld* world);
