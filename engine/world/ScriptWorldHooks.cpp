/*
 * Hands three plain functions to the core's hook setters, so core code can read keys, draw lines
 * and make collision segments through them. Keyboard and sprite world are looked up at each call,
 * not at installation.
 */
#include "engine/world/ScriptWorldHooks.h"

#include "engine/core/PathStateMachine.h"
#include "engine/core/ScriptHooks.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/SpriteWorld.h"

namespace {

// No keyboard reads as no key held.
bool KeyboardKeyDown(std::uint8_t key) { return TheKeyboard && TheKeyboard->IsKeyDown(key); }

void SpriteDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    GetSpriteWorld().DrawLine(x1, y1, x2, y2, colour);
}

node* MakePathCollisionSegment(const CollisionSegmentRecord& r) {
    return new CollisionSegment(r.x1, r.y1, r.x2, r.y2, r.collisionId, r.passThrough, r.data);
}

}  // namespace

void InstallScriptWorldHooks() {
    SetKeyDownSource(&KeyboardKeyDown);
    SetDebugLineSink(&SpriteDebugLine);
    SetCollisionSegmentFactory(&MakePathCollisionSegment);
}
