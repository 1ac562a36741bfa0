// DamageAura: a sphere or slow tower takes the aura damage from every monster
// within reach, every frame. Position alone decides: a monster that is
// dying, parked or inactive loses hit points too while it stands in reach,
// and nothing stops them below 0 (the death handlers read what that means).
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"

namespace {

using towers::Board;

constexpr double kAuraReach = 70;

template <Board B>
void DamageAura(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return;
    float* hp = towers::HitPoints(B);
    for (std::int32_t k = 0; k < towers::kMonsterCount; ++k)
        if (towers::Within(*tower, SpriteRef(towers::kMonsterNames[k]), kAuraReach)) hp[k] -= GameVariables::AuraDamage;
}

void Fill() {
    SetBehaviorFunction(87, &DamageAura<Board::kDifficulty>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(90, &DamageAura<Board::kSurvival>, BehaviorCarrier::kSprite);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
