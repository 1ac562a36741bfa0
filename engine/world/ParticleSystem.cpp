/*
 * Runs bursts of particles: a system looks up its two functions by index, lets init set up each
 * particle, then moves, collides and draws them once a frame. UpdateParticleSystems drives this
 * for one map and erases a system on the pass after Update found its particles dead. Spawn turns
 * an existing system into a fresh burst in the current level. Particles point back at their system
 * for gravity, so copying and loading must set those pointers again. Save and Load use the same
 * field order, with functions stored as indices.
 */
#include "engine/world/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/world/ParticleWorld.h"

KEL_DEFINE_CLASS(ParticleSystem, "ParticleSystem")
KEL_DEFINE_POOL(ParticleSystem)

namespace {
std::int32_t ToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A channel as a colour byte: truncated and held to 0..255.
std::uint32_t ChannelByte(float v) {
    // Written as a negated test so that NaN becomes 0 too; 254.9 becomes 254.
    if (!(v > 0)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint32_t>(v);
}
}  // namespace

ParticleSystem::ParticleSystem(std::uint32_t n, std::int32_t initIndex, std::int32_t updateIndex)
    : particles(n), count(n), initFunctionIndex(initIndex), updateFunctionIndex(updateIndex) {
    ResolveFunctions();
    // Runs inside the constructor, so init sees a system with no map, at position 0 and with zero
    // gravity.
    RunInit();
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : node(other),
      particles(other.particles),
      name(other.name),
      map(other.map),
      x(other.x),
      y(other.y),
      gravity(other.gravity),
      active(other.active),
      hidden(other.hidden),
      count(other.count),
      initFunctionIndex(other.initFunctionIndex),
      updateFunctionIndex(other.updateFunctionIndex),
      initFunction(other.initFunction),
      updateFunction(other.updateFunction),
      frozen(other.frozen) {
    // The copied particles still point at the source; left so, they would read its gravity and
    // dangle once it is gone.
    for (Particle& p : particles) p.owner = this;
}

// Pointers mean nothing in a save, so they are looked up from the indices on construction and
// again after loading.
void ParticleSystem::ResolveFunctions() {
    // Only functions that take a particle: any other would take the particle
    // for the sprite or text it expects.
    initFunction = GetBehaviorFunction(initFunctionIndex, BehaviorCarrier::kParticle);
    updateFunction = GetBehaviorFunction(updateFunctionIndex, BehaviorCarrier::kParticle);
}

// Copies the burst in its present state without running init, unlike Spawn.
node* ParticleSystem::Clone() const { return new ParticleSystem(*this); }

// Sets owner first so that init can already reach the system's gravity. Particles are not reset
// before the call: on a spawned copy, whatever init leaves alone keeps the source's value.
void ParticleSystem::RunInit() {
    for (Particle& p : particles) {
        p.owner = this;
        if (initFunction) initFunction(AsBehaviorOwner(&p));
    }
}

ParticleSystem* ParticleSystem::Spawn() const {
    auto* copy = new ParticleSystem(*this);
    // A burst spawned from one that has just ended is a new burst: it must not
    // be removed as finished before its first update.
    copy->active = 1;
    // Joining the list comes before init, so an init function that walks the level's systems
    // already meets the copy.
    GetParticleWorld().AddParticleSystem(copy);
    copy->RunInit();
    return copy;
}

void ParticleSystem::SetName(const char* n) {
    // A null or empty name keeps the old one.
    if (n && *n) name = n;
}

float ParticleSystem::GetWorldX() const { return map ? GetParticleWorld().MapWorldX(map) + x : x; }
float ParticleSystem::GetWorldY() const { return map ? GetParticleWorld().MapWorldY(map) + y : y; }
void ParticleSystem::SetWorldX(float wx) { x = map ? wx - GetParticleWorld().MapWorldX(map) : wx; }
void ParticleSystem::SetWorldY(float wy) { y = map ? wy - GetParticleWorld().MapWorldY(map) : wy; }

void ParticleSystem::SetMap(const char* mapName) {
    // Both positions are read before map changes, because the getters depend on it. At x = 20 on a
    // map at 100 the world x is 120; on a map at 300, x becomes -180.
    const float wx = GetWorldX();
    const float wy = GetWorldY();
    node* found = GetParticleWorld().FindMapByName(mapName ? mapName : "");
    if (!found || found == map) return;
    map = found;
    SetWorldX(wx);
    SetWorldY(wy);
}

void ParticleSystem::UpdateAndDraw() {
    if (!updateFunction || !active) return;
    // A frozen system is still drawn. Clearing the waiting marks lets a particle whose delay ran
    // out in the last update appear instead of staying hidden for the whole freeze.
    if (!frozen) Update();
    else waited_.clear();
    Draw();
}

void ParticleSystem::Update() {
    std::uint32_t dead = 0;
    // The marks belong to this frame only, since the delay itself may reach 0 below and no longer
    // tells Draw to skip the particle.
    waited_.assign(particles.size(), 0);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        p.previousX = p.x;
        p.previousY = p.y;
        // Checked before death, so a waiting particle never counts as dead. A delay of 2 uses up
        // two frames, and the third places the particle at its start.
        if (p.delay != 0) {
            --p.delay;
            waited_[i] = 1;
        } else if (!p.IsDead()) {
            // Positions come from the start and time rather than from the last position, so
            // rounding does not build up. With velocityY = 10 and gravity = 2, frames at time 0,
            // 1, 2, 3 give heights 0, 9, 16, 21.
            p.x = p.startX + p.velocityX * p.time;
            p.y = p.startY + p.time * (p.velocityY - 0.5f * gravity * p.time);
            ++p.age;
            // Age grows even for a stopped particle, which therefore still dies; only its motion
            // is held.
            if (!p.stopped) p.time += 1;
            // The float channels carry the fractions between frames: a step of 0.5 would be lost
            // if it were added to the colour bytes.
            p.red = std::max(p.red + p.redStep, 0.0f);
            p.green = std::max(p.green + p.greenStep, 0.0f);
            p.blue = std::max(p.blue + p.blueStep, 0.0f);
            p.colour = ChannelByte(p.red) | (ChannelByte(p.green) << 8) | (ChannelByte(p.blue) << 16);
        } else {
            ++dead;
            // dead is counted afresh each frame, so the system ends only when every particle is
            // dead in the same pass.
            if (dead == count) active = 0;
        }
        p.deltaX = p.x - p.previousX;
        p.deltaY = p.y - p.previousY;
        const float length = std::sqrt(p.deltaX * p.deltaX + p.deltaY * p.deltaY);
        // Leaves out zero, which cannot be divided by, and NaN, which does not equal itself.
        if (length != 0 && length == length) {
            p.directionX = p.deltaX / length;
            p.directionY = p.deltaY / length;
        } else {
            p.directionX = p.directionY = 0;
        }
        // The box is in map coordinates with y down: a system at y = 200 with a particle 30 up
        // gives boxTop 170.
        p.boxLeft = x + p.x;
        p.boxTop = y - p.y;
        p.boxRight = p.boxLeft + static_cast<float>(p.size);
        p.boxBottom = p.boxTop + static_cast<float>(p.size);
        if (p.collidesWithMap) p.CollideWithMap(map, length);
        // Called last, after the move and the collision, and for waiting and dead particles too.
        updateFunction(AsBehaviorOwner(&p));
    }
}

void ParticleSystem::Draw() {
    ParticleWorld& world = GetParticleWorld();
    std::int32_t width = 0, height = 0;
    // After a successful lock the function must reach UnlockPixels, so the loops below skip with
    // continue and never return.
    if (!world.LockPixels(&width, &height)) return;
    const bool standard = map && world.MapKind(map) == ParticleMapKind::Standard;
    const float originX = (standard ? world.MapWorldX(map) : 0.0f) + x;
    const float originY = (standard ? world.MapWorldY(map) : 0.0f) + y;
    const float viewX = world.ViewportX();
    const float viewY = world.ViewportY();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& p = particles[i];
        if (p.IsDead() || !p.IsVisible() || p.delay != 0) continue;
        // The size test matters when the marks are empty, as in a new copy or a frozen system.
        if (i < waited_.size() && waited_[i]) continue;
        const std::int64_t sx = ToInt(originX + p.x - viewX);
        const std::int64_t sy = ToInt(originY - p.y - viewY);
        // Only the part of the square on the display is visited.
        const std::int64_t x0 = std::max<std::int64_t>(sx, 0);
        const std::int64_t y0 = std::max<std::int64_t>(sy, 0);
        // 64-bit sums are needed because sx may be saturated at INT32_MAX before size is added. On
        // a width of 640, sx = 638 and size 4 leave columns 638 and 639.
        const std::int64_t x1 = std::min<std::int64_t>(sx + p.size, width);
        const std::int64_t y1 = std::min<std::int64_t>(sy + p.size, height);
        for (std::int64_t py = y0; py < y1; ++py)
            for (std::int64_t px = x0; px < x1; ++px)
                world.PutPixel(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), p.colour);
    }
    world.UnlockPixels();
}

// The order of writes is the format and must match Load. The waiting marks are not kept.
void ParticleSystem::Save(Stream& stream) const {
    stream.WriteU32(static_cast<std::uint32_t>(particles.size()));
    std::uint8_t record[kParticleRecordBytes];
    for (const Particle& p : particles) {
        p.WriteRecord(record);
        stream.WriteBytes(record, kParticleRecordBytes);
    }
    stream.WriteObject(map);
    name.Save(stream);
    stream.WriteF32(x);
    stream.WriteF32(y);
    stream.WriteF32(gravity);
    stream.WriteU8(active);
    stream.WriteU8(hidden);
    stream.WriteU32(count);
    stream.WriteU8(frozen);
    stream.WriteI32(initFunctionIndex);
    stream.WriteI32(updateFunctionIndex);
}

void ParticleSystem::Load(Stream& stream) {
    particles.clear();
    const std::uint32_t n = stream.ReadCount(kParticleRecordBytes);
    particles.resize(n);
    std::uint8_t record[kParticleRecordBytes];
    std::uint8_t again[kParticleRecordBytes];
    for (Particle& p : particles) {
        if (!stream.ReadBytes(record, kParticleRecordBytes)) break;
        p.ReadRecord(record);
        p.owner = this;
        // The record's unused bytes are zeros, as written.
        p.WriteRecord(again);
        if (std::memcmp(again, record, kParticleRecordBytes) != 0) {
            stream.MarkFailed();
            break;
        }
    }
    node* m = nullptr;
    // map changes only when the reference was read successfully.
    if (GetParticleWorld().ReadMapReference(stream, &m)) map = m;
    name.Load(stream);
    stream.ReadF32(&x);
    stream.ReadF32(&y);
    stream.ReadF32(&gravity);
    stream.ReadU8(&active);
    stream.ReadU8(&hidden);
    stream.ReadU32(&count);
    stream.ReadU8(&frozen);
    stream.ReadI32(&initFunctionIndex);
    stream.ReadI32(&updateFunctionIndex);
    // The system finishes when all its particles died: the count is the
    // number of particles it holds.
    if (count != particles.size()) stream.MarkFailed();
    if (stream.Failed()) {
        // A failed load leaves an empty system without a map, which UpdateParticleSystems passes
        // over.
        particles.clear();
        map = nullptr;
    }
    // Taken from the vector so that it also agrees after the clear above.
    count = static_cast<std::uint32_t>(particles.size());
    ResolveFunctions();
}

ParticleSystem* FindParticleSystem(const char* name) {
    NodeList* list = GetParticleWorld().CurrentParticleSystems();
    if (!list || !name) return nullptr;
    for (node* n = list->First(); n != list->End(); n = n->Next()) {
        // The list holds plain nodes, so other types are skipped; hidden and ended systems are
        // still found.
        auto* s = dynamic_cast<ParticleSystem*>(n);
        if (s && s->name.Equals(name)) return s;
    }
    return nullptr;
}

void UpdateParticleSystems(NodeList& systems, const node* map) {
    if (!map || GetParticleWorld().MapKind(map) == ParticleMapKind::Wrapping) return;
    node* n = systems.First();
    while (n != systems.End()) {
        // Fetched first because n must not be used after Erase. A system spawned at the front
        // during this pass waits for the next one.
        node* next = n->Next();
        auto* s = dynamic_cast<ParticleSystem*>(n);
        if (s && s->map == map) {
            // Tested before hidden, so an ended system goes even when hidden. A hidden one is not
            // updated, so its ages and delays stand still.
            if (!s->IsActive())
                systems.Erase(s);
            else if (!s->IsHidden())
                s->UpdateAndDraw();
        }
        n = next;
    }
}

// Holds a plain pointer, so the handle must not outlive the named system.
ParticleSystemRef::ParticleSystemRef(const char* name) {
    system_ = FindParticleSystem(name);
    if (!system_) system_ = &DefaultObject();
}

ParticleSystem& ParticleSystemRef::DefaultObject() {
    // Built on first use and shared by every failed lookup, so a change made through one such
    // handle shows in the others.
    static ParticleSystem object;
    return object;
}
