#include "engine/world/SpriteWorld.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"

namespace {
SpriteWorld& NullWorld() {
    static SpriteWorld world;
    return world;
}
SpriteWorld* installed = nullptr;

node* MakeByName(const char* className) {
    node* n = CreateObjectByClassName(className);
    return n ? n : new node();
}
}  // namespace

node* SpriteWorld::MakeBehavior() { return MakeByName("Behavior"); }
node* SpriteWorld::MakeVariable() { return MakeByName("Variable"); }
node* SpriteWorld::CopyPathTraverser(const node& from) { return from.Clone(); }

SpriteWorld& GetSpriteWorld() { return installed ? *installed : NullWorld(); }
void SetSpriteWorld(SpriteWorld* world) { installed = world; }
