#pragma once
// What particle systems reach beyond themselves: the current level's list of
// systems, the maps (lookup by name, kind, world position, collision grid and
// the shapes of a grid cell), the viewport, and the back buffer's pixels. The
// program runs on the defaults, which are the engine's own objects: the
// current level's list, its Maps (FindMapByName and the map's grid), the
// sprites' viewport and the back buffer through TheScreenPixels. Tests may
// install a world of their own.
#include <cstdint>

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

// The visit of a cell's shapes: the caller's function by reference, so that
// a particle's test of the cells around it allocates nothing.
class ParticleShapeVisitor {
public:
    template <class F>
    ParticleShapeVisitor(F& f)  // NOLINT(google-explicit-constructor)
        : object_(&f), call_([](void* o, const ParticleShape& s) { return static_cast<bool>((*static_cast<F*>(o))(s)); }) {}
    // True stops the visit.
    bool operator()(const ParticleShape& s) const { return call_(object_, s); }

private:
    void* object_;
    bool (*call_)(void*, const ParticleShape&);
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

    // The current level's systems, or null without a level.
    virtual NodeList* CurrentParticleSystems();
    // Adds a system at the front of that list (GameNode::AddParticleSystem
    // for the current level); false without a list.
    virtual bool AddParticleSystem(node* system);

    virtual node* FindMapByName(const char* name);
    virtual ParticleMapKind MapKind(const node* map);
    // The map's world position (0 for a map that is not standard).
    virtual float MapWorldX(const node* map);
    virtual float MapWorldY(const node* map);
    // false when the map has no collision grid.
    virtual bool MapGrid(const node* map, ParticleMapGrid* grid);
    // Calls visit with each shape of cell (column, row), in the cell's order,
    // until visit returns true.
    virtual void ForEachShapeInCell(const node* map, std::int32_t column, std::int32_t row,
                                    const ParticleShapeVisitor& visit);
    // Reads the object reference of a system's map from a save: null, or a
    // map. Anything else fails the stream.
    virtual bool ReadMapReference(Stream& stream, node** map);

    // The current level's viewport (by default the sprites' view of it).
    virtual float ViewportX();
    virtual float ViewportY();

    // The back buffer: Lock gives its size (false when there is none); pixels
    // are written only between Lock and Unlock. By default TheScreenPixels
    // over BackSurface.
    virtual bool LockPixels(std::int32_t* width, std::int32_t* height);
    virtual void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref colour);
    virtual void UnlockPixels();
};

ParticleWorld& GetParticleWorld();
// Not owned; nullptr restores the default.
void SetParticleWorld(ParticleWorld* world);
