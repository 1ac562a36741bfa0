#pragma once
// A burst of particles flying from a common origin on a map: built with a
// count and two of the game's behaviour functions (init, called for each
// particle when the system is made; update, called for each particle every
// frame), moved ballistically, optionally stopped or bounced by the map's
// shapes, and drawn as small squares straight into the back buffer. The
// level owns its systems and removes a system once all its particles died.
#include <cstdint>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/FunctionTypes.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/world/Particle.h"

class ParticleSystem : public node {
    KEL_DECLARE_CLASS(ParticleSystem)
    KEL_POOLED_CLASS(ParticleSystem)

public:
    ParticleSystem(std::uint32_t count, std::int32_t initIndex, std::int32_t updateIndex);
    ParticleSystem() : ParticleSystem(0, -1, -1) {}
    // The copy: particles as they are (owned by the copy), name, map,
    // position, gravity, flags, count, indices and functions.
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem() override = default;

    static node* Create() { return new ParticleSystem(); }

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    void RunInit();
    // A running copy, active whatever this system is: added at the front of
    // the current level's list, then initialised. Without a level the copy is
    // returned unowned.
    ParticleSystem* Spawn() const;
    // One frame: update and draw (the level calls it).
    void UpdateAndDraw();

    void SetName(const char* n);
    const String& GetName() const { return name; }
    // Moves the system to the named map, keeping its world position; a name
    // that no map has leaves it where it is.
    void SetMap(const char* mapName);
    node* GetMap() const { return map; }
    void SetMapObject(node* m) { map = m; }
    void SetPosition(float nx, float ny) { x = nx; y = ny; }
    void SetRawY(float ny) { y = ny; }
    void SetWorldX(float wx);
    void SetWorldY(float wy);
    float GetWorldX() const;
    float GetWorldY() const;
    void SetGravity(float g) { gravity = g; }
    void SetFrozen(std::uint8_t f) { frozen = f; }
    void SetHidden(std::uint8_t h) { hidden = h; }
    bool IsHidden() const { return hidden != 0; }
    bool IsActive() const { return active != 0; }

    std::vector<Particle> particles;
    String name;
    node* map = nullptr;
    float x = 0, y = 0;
    float gravity = 0;
    std::uint8_t active = 1;
    std::uint8_t hidden = 0;
    std::uint32_t count = 0;
    std::int32_t initFunctionIndex = -1;
    std::int32_t updateFunctionIndex = -1;
    BehaviorFunction initFunction = nullptr;
    BehaviorFunction updateFunction = nullptr;
    std::uint8_t frozen = 0;

private:
    // Particles that were still waiting in this frame's update are not drawn
    // in it: a delay of n hides a particle for n frames.
    std::vector<std::uint8_t> waited_;
    void ResolveFunctions();
    void Update();
    void Draw();
};

// The first system of the current level's list with that exact name, or null.
ParticleSystem* FindParticleSystem(const char* name);

// The level's part of a frame for one map: every system of the list that
// belongs to the map is removed when it is no longer active, else updated
// and drawn unless hidden. Systems run only on master and standard maps.
void UpdateParticleSystems(NodeList& systems, const node* map);

// A handle that never yields null: the named system of the current level,
// or the default system (no particles, no functions).
class ParticleSystemRef {
public:
    explicit ParticleSystemRef(const char* name);
    ParticleSystem* operator->() const { return system_; }
    ParticleSystem& operator*() const { return *system_; }
    ParticleSystem* Get() const { return system_; }
    static ParticleSystem& DefaultObject();

private:
    ParticleSystem* system_;
};
