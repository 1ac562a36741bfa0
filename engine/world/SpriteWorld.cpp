#include "engine/world/SpriteWorld.h"

namespace {
SpriteWorld& NullWorld() {
    static SpriteWorld world;
    return world;
}
SpriteWorld* installed = nullptr;
}  // namespace

SpriteWorld& GetSpriteWorld() { return installed ? *installed : NullWorld(); }
void SetSpriteWorld(SpriteWorld* world) { installed = world; }
