#include "engine/world/ParticleWorld.h"

#include "engine/core/Stream.h"

bool ParticleWorld::ReadMapReference(Stream& stream, node** map) {
    *map = nullptr;
    std::uint32_t tag = 0;
    // Without maps the only reference that can be honoured is "none".
    if (!stream.ReadU32(&tag)) return false;
    if (tag != 0) {
        stream.MarkFailed();
        return false;
    }
    return true;
}

namespace {
ParticleWorld defaultWorld;
ParticleWorld* installed = nullptr;
}  // namespace

ParticleWorld& GetParticleWorld() { return installed ? *installed : defaultWorld; }
void SetParticleWorld(ParticleWorld* world) { installed = world; }
