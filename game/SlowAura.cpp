// SlowAura: a slow tower holds the monsters within its reach at a low speed
// and gives a monster in the narrow band at the edge of that reach its
// normal speed back, so that one walking out leaves at the wave's speed.
// Three members: the one the slow towers carry, a half-speed one, and one
// that paces the slowing with each monster's own counters.
#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"
#include "game/VariableArray.h"

namespace {

// The monsters' local variables the members use.
constexpr std::int32_t kSlowCounter = 1;
constexpr std::int32_t kSlowedFrames = 2;

// In whole pixels.
struct Band {
    std::int32_t reach;    // slowed strictly closer than this
    std::int32_t release;  // and released strictly beyond this
};

enum class Slowing { kFixed, kHalfWaveSpeed };

float SlowedSpeed(Slowing slowing) { return slowing == Slowing::kFixed ? 1.0f : GameVariables::MonsterSpeed / 2; }

template <Slowing S, Band B>
void SlowAura(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return;
    for (const char* name : towers::kMonsterNames) {
        SpriteRef monster(name);
        const double d = tower->DistanceTo(monster);
        if (!(d < B.reach)) continue;
        monster->SetSpeed(SlowedSpeed(S));
        if (d > B.release) {
            VariableArray::At(monster, kSlowCounter).SetInt(0);
            monster->SetSpeed(GameVariables::MonsterSpeed);
        }
    }
}

// The counted member: every monster's counter runs on; a monster in reach
// is slowed once its counter has reached its start, and released beyond its
// release distance after at least 45 slowed frames.
struct Pacing {
    std::int32_t start;
    double release;
};
constexpr double kCountedReach = 170;
constexpr std::int32_t kLeastSlowedFrames = 45;
constexpr Pacing kFirstMonsterPacing = {15, 166};
constexpr Pacing kOtherMonsterPacing = {46, 145};

void CountedSlowAura(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return;
    for (const char* name : towers::kMonsterNames) VariableArray::At(SpriteRef(name), kSlowCounter).PostIncrement();
    for (std::int32_t k = 0; k < towers::kMonsterCount; ++k) {
        SpriteRef monster(towers::kMonsterNames[k]);
        const Pacing pacing = k == 0 ? kFirstMonsterPacing : kOtherMonsterPacing;
        Variable& counter = VariableArray::At(monster, kSlowCounter);
        Variable& slowed = VariableArray::At(monster, kSlowedFrames);
        const double d = tower->DistanceTo(monster);
        if (!(d < kCountedReach) || !counter.GreaterOrEqualInt(pacing.start)) continue;
        monster->SetSpeed(1.0f);
        slowed.PostIncrement();
        if (d > pacing.release && slowed.GreaterOrEqualInt(kLeastSlowedFrames)) {
            slowed.SetInt(0);
            counter.SetInt(0);
            monster->SetSpeed(GameVariables::MonsterSpeed);
        }
    }
}

void Fill() {
    SetBehaviorFunction(94, &CountedSlowAura, BehaviorCarrier::kSprite);
    SetBehaviorFunction(95, &SlowAura<Slowing::kFixed, Band{170, 169}>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(97, &SlowAura<Slowing::kHalfWaveSpeed, Band{169, 168}>, BehaviorCarrier::kSprite);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
