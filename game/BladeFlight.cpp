// BladeFlight: a launched blade flies by itself along its aim; it is removed
// once it has left the screen or touched any of the ten monsters, the first
// it meets, whichever it was aimed at.
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/TowerReach.h"

namespace {

bool BladeDone(node* owner) {
    Sprite* blade = OwnerSprite(owner);
    if (!blade) return false;
    if (!blade->IsOnScreen()) return true;
    for (const char* name : towers::kMonsterNames)
        if (blade->HasCollidedWith(name)) return true;
    return false;
}

void RemoveBlade(std::int32_t entered, node* owner) {
    if (!entered) return;
    if (Sprite* blade = OwnerSprite(owner)) blade->MarkForDeletion(1);
}

void Fill() {
    SetStateFunction(481, &RemoveBlade);
    SetConditionFunction(482, &BladeDone);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
