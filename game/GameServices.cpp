/*
 * Casts an owner to a sprite, giving null for other nodes, and plays sounds by name.
 */
#include "game/GameServices.h"

#include "engine/core/AudioServices.h"
#include "engine/world/Sprite.h"

Sprite* OwnerSprite(node* owner) { return dynamic_cast<Sprite*>(owner); }

void PlayLevelSound(const char* name) {
    if (node* sound = Audio().FindSoundByName(name)) Audio().PlaySound(sound);
}
