/*
 * Carries out the cursor's requests with the engine's sprites: it builds and registers the cursor
 * sprite, moves it, and passes on the view's position and size. The sprite belongs to the level,
 * and TheCursor only points at it, so ForgetCursorSprite has to run when that sprite goes.
 */
#include "engine/world/CursorWorld.h"

#include "engine/world/KelCursor.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"

node* CursorWorld::CreateCursorSprite(const CursorSpriteRequest& r) {
    auto* prepared = new Sprite();
    prepared->SetName(kCursorSpriteName);
    prepared->SetDisplayList(kCursorDisplayList);
    prepared->SetPriority(kCursorPriority);
    prepared->SetCollidesInOwnDisplayList(1);
    prepared->SetPassThroughSprites(1);
    prepared->SetPassThroughMap(1);
    prepared->collisionType = r.collisionType;
    prepared->SetShowCollisionShapes(0);
    prepared->SetShowCollisionBox(0);
    prepared->collidable = 1;
    prepared->SetCollidesWithSprites(1);
    prepared->SetCollidesWithMap(1);
    prepared->SetInactive(1);
    prepared->SetSpriteData(r.spriteData);
    prepared->SetAnimation(r.animation);
    prepared->SetFrame(r.frame);
    prepared->SetPosition(r.x, r.y);
    // The level keeps the sprite (or deletes it when it refuses it).
    if (!GetSpriteWorld().AddSprite(prepared)) return nullptr;
    // Looked up by key and not returned as prepared, because the pointer is given up once
    // AddSprite has taken it.
    return FindSpriteByName(kCursorSpriteKey);
}

void CursorWorld::SetSpriteX(node* sprite, float x, bool asMove) {
    // A null node, or one that is not a Sprite, fails the cast and the call does nothing.
    if (auto* s = dynamic_cast<Sprite*>(sprite)) s->SetX(x, asMove ? 1 : 0);
}

void CursorWorld::SetSpriteY(node* sprite, float y, bool asMove) {
    if (auto* s = dynamic_cast<Sprite*>(sprite)) s->SetY(y, asMove ? 1 : 0);
}

float CursorWorld::ViewportX() { return GetSpriteWorld().ViewportX(); }
float CursorWorld::ViewportY() { return GetSpriteWorld().ViewportY(); }
std::int32_t CursorWorld::ViewWidth() { return GetSpriteWorld().ViewWidth(); }
std::int32_t CursorWorld::ViewHeight() { return GetSpriteWorld().ViewHeight(); }

// Compares addresses only and never reads the sprite, so it can be called while the sprite is
// being destroyed.
void ForgetCursorSprite(const node* sprite) {
    if (TheCursor && sprite && TheCursor->sprite == sprite) TheCursor->sprite = nullptr;
}
