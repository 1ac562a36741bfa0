/*
 * Connects particles to the engine: each virtual method turns a question about maps, shapes,
 * viewport or pixels into calls on engine objects. Nodes are checked to be a Map before use, and
 * anything else gets a neutral answer such as 0 or false. Particle code reaches these methods
 * through GetParticleWorld, which prefers an installed world to the default. Drawing has a fixed
 * order of LockPixels, PutPixel, UnlockPixels.
 */
#include "engine/world/ParticleWorld.h"

#include <typeinfo>

#include "engine/core/Stream.h"
#include "engine/world/CollisionShape.h"
#include "engine/frame/display/Display.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"
#include "engine/frame/display/ScreenPixels.h"
#include "engine/world/SpriteWorld.h"

namespace {
// Map is final: its exact type is the test (cheaper than a cast search, and
// asked for every cell a particle tries).
const Map* AsMap(const node* n) { return n && typeid(*n) == typeid(Map) ? static_cast<const Map*>(n) : nullptr; }
}  // namespace

NodeList* ParticleWorld::CurrentParticleSystems() { return CurrentLevel ? &CurrentLevel->particleSystems : nullptr; }

bool ParticleWorld::AddParticleSystem(node* system) {
    NodeList* list = CurrentParticleSystems();
    if (!list) return false;
    // The list comes from a virtual call, so a derived world may supply its own; only the level's
    // own list goes through the level's method.
    if (CurrentLevel && list == &CurrentLevel->particleSystems)
        CurrentLevel->AddParticleSystem(system);
    else
        list->PushFront(system);
    return true;
}

// The leading :: picks the global function; without it the method would call itself without end.
node* ParticleWorld::FindMapByName(const char* name) { return ::FindMapByName(name); }

ParticleMapKind ParticleWorld::MapKind(const node* n) {
    const Map* map = AsMap(n);
    if (!map) return ParticleMapKind::Wrapping;  // not a map: never runs
    switch (map->GetKind()) {
        case kMapMaster: return ParticleMapKind::Master;
        case kMapStandard: return ParticleMapKind::Standard;
        // Other kinds count as wrapping, which UpdateParticleSystems skips.
        default: return ParticleMapKind::Wrapping;
    }
}

float ParticleWorld::MapWorldX(const node* n) {
    const Map* map = AsMap(n);
    return map ? map->GetWorldX() : 0.0f;
}

float ParticleWorld::MapWorldY(const node* n) {
    const Map* map = AsMap(n);
    return map ? map->GetWorldY() : 0.0f;
}

bool ParticleWorld::MapGrid(const node* n, ParticleMapGrid* out) {
    const Map* map = AsMap(n);
    // On false, out is left untouched, so callers must test the result before reading it.
    if (!map || !map->GetGrid().IsAllocated()) return false;
    out->width = static_cast<float>(map->bitmapWidth);
    out->height = static_cast<float>(map->bitmapHeight);
    // Signed values are needed because CollideWithMap subtracts 1 from cell numbers and may go
    // below 0 before clipping.
    out->cellSize = static_cast<std::int32_t>(map->GetGrid().GetCellSize());
    out->columns = static_cast<std::int32_t>(map->GetGrid().GetColumns());
    out->rows = static_cast<std::int32_t>(map->GetGrid().GetRows());
    return true;
}

// Column and row are passed to the grid as given, so the caller must clip them first, as
// CollideWithMap does.
void ParticleWorld::ForEachShapeInCell(const node* n, std::int32_t column, std::int32_t row,
                                       const ParticleShapeVisitor& visit) {
    const Map* map = AsMap(n);
    if (!map) return;
    for (const CollisionShape* shape : map->GetGrid().Cell(column, row)) {
        ParticleShape s;
        if (shape->GetShapeType() == kShapeSegment) {
            const auto* seg = static_cast<const CollisionSegment*>(shape);
            s.x1 = seg->GetX();
            s.y1 = seg->GetY();
            // Segments keep a start and an extent: x 10 with extent 5 ends at 15.
            s.x2 = seg->GetX() + seg->ExtentX();
            s.y2 = seg->GetY() + seg->ExtentY();
            s.normalX = seg->GetNormalX();
            s.normalY = seg->GetNormalY();
        } else {
            // Whatever is not a segment is cast to a circle unchecked, so a further shape type
            // would need its own branch.
            const auto* circle = static_cast<const CollisionCircle*>(shape);
            s.isCircle = true;
            s.centreX = circle->GetX();
            s.centreY = circle->GetY();
            s.radius = circle->GetRadius();
        }
        // s lives for one turn of the loop, so a visitor that wants the shape later must copy it.
        // True ends this cell only; the caller ends its own loops.
        if (visit(s)) return;
    }
}

bool ParticleWorld::ReadMapReference(Stream& stream, node** out) {
    // The level's map list owns the map.
    Map* map = nullptr;
    const bool ok = stream.ReadObject(&map, Stream::kBorrowed);
    *out = map;
    return ok;
}

float ParticleWorld::ViewportX() { return GetSpriteWorld().ViewportX(); }
float ParticleWorld::ViewportY() { return GetSpriteWorld().ViewportY(); }

bool ParticleWorld::LockPixels(std::int32_t* width, std::int32_t* height) {
    // On false neither size is written and nothing is locked, so UnlockPixels is not due.
    if (!TheScreenPixels || !BackSurface) return false;
    *width = BackSurface->Width();
    *height = BackSurface->Height();
    TheScreenPixels->Lock();
    return true;
}

// Adds no bounds test of its own; Draw clips to the size that LockPixels gave.
void ParticleWorld::PutPixel(std::int32_t x, std::int32_t y, platform::Colorref colour) {
    if (TheScreenPixels) TheScreenPixels->PutPixel(x, y, colour);
}

void ParticleWorld::UnlockPixels() {
    if (TheScreenPixels) TheScreenPixels->Unlock();
}

namespace {
ParticleWorld defaultWorld;
ParticleWorld* installed = nullptr;
}  // namespace

// Chosen anew at each call, so a newly installed world serves later calls, while a reference
// already taken, as in Draw, stays with the old one. An installed world must outlive its use.
ParticleWorld& GetParticleWorld() { return installed ? *installed : defaultWorld; }
void SetParticleWorld(ParticleWorld* world) { installed = world; }
