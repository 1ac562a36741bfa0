#include "engine/world/SpriteWorld.h"

bool SpriteWorld::AddSprite(Sprite*) { return false; }

namespace {
SpriteWorld& NullWorld() {
    static SpriteWorld world;
    return world;
}
SpriteWorld* installed = nullptr;
}  // namespace

SpriteWorld& GetSpriteWorld() { return installed ? *installed : NullWorld(); }
void SetSpriteWorld(SpriteWorld* world) { installed = world; }
