// SlowedMonster: a monster's own behaviour that walks it at half the wave's
// speed near any of the first slow towers of the slow-tower chain, and at
// the wave's speed elsewhere. The chain's count is 0 until that chain builds
// a tower, and with 0 (or a count beyond the chain) nothing changes.
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"

namespace {

constexpr double kSlowReach = 170;
constexpr std::int32_t kChainLength = 7;
constexpr const char* kChainNames[kChainLength] = {
    "slow_tower_general",  "slow_tower_general2", "slow_tower_general3", "slow_tower_general4",
    "slow_tower_general5", "slow_tower_general6", "slow_tower_general7",
};

void SlowedMonster(node* owner) {
    Sprite* monster = OwnerSprite(owner);
    const std::int32_t count = GameVariables::SlowTowerCount;
    if (!monster || count < 1 || count > kChainLength) return;
    bool near = false;
    for (std::int32_t i = 0; i < count && !near; ++i)
        near = towers::Within(*monster, SpriteRef(kChainNames[i]), kSlowReach);
    monster->SetSpeed(near ? GameVariables::MonsterSpeed / 2 : GameVariables::MonsterSpeed);
}

void Fill() { SetBehaviorFunction(98, &SlowedMonster, BehaviorCarrier::kSprite); }

const GameTableFillerRegistration registration(&Fill);

}  // namespace
