// RangeTowerFire: a range tower shoots at most once every 15 of its updates.
// The shot goes to the first monster in name order that is within reach and
// still has hit points; the damage is dealt at once, and a blade is launched
// along the aim only to show the shot.
#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"
#include "game/VariableArray.h"

namespace {

using towers::Board;

constexpr double kRangeReach = 150;
// Updates from one shot to the next at the earliest.
constexpr std::int32_t kReloadUpdates = 15;
// The tower's local variable that counts its updates since the last shot.
constexpr std::int32_t kShotCounter = 0;
// Where on the tower a blade starts.
constexpr std::int32_t kMuzzleHotPoint = 1;
constexpr const char* kBladeName = "range_blade";

// A copy of the newest blade in flight (or of the template), made active and
// sent along the aim from the tower's muzzle. Without any blade of that name
// in the level nothing is launched: a copy of the engine's stand-in sprite
// would be a sprite of no map of this level.
void LaunchBlade(const Sprite& tower, float aim) {
    SpriteRef source(kBladeName);
    if (source.Get() == &DummySprite) return;
    Sprite* blade = source->Spawn();
    if (!blade) return;
    blade->SetInactive(0);
    blade->SetName(kBladeName);
    blade->SetWorldX(tower.GetWorldX() + tower.GetHotPointX(kMuzzleHotPoint), 0);
    blade->SetWorldY(tower.GetWorldY() + tower.GetHotPointY(kMuzzleHotPoint), 0);
    blade->SetDirectionAngle(aim, 0);
}

template <Board B>
void RangeTowerFire(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return;
    float* hp = towers::HitPoints(B);
    Variable& counter = VariableArray::At(tower, kShotCounter);
    counter.PostIncrement();
    for (std::int32_t k = 0; k < towers::kMonsterCount; ++k) {
        SpriteRef monster(towers::kMonsterNames[k]);
        if (!towers::Within(*tower, monster, kRangeReach) || !counter.GreaterOrEqualInt(kReloadUpdates)) continue;
        if (!(hp[k] > 0)) continue;
        hp[k] -= GameVariables::RangeDamage;
        // The aim runs between the reference points; the tower keeps it as
        // its own direction (it has no speed, so it stays where it is).
        tower->SetDirection(monster->GetX() - tower->GetX(), monster->GetY() - tower->GetY(), 0);
        LaunchBlade(*tower, tower->GetDirectionAngle());
        // Reset also without a blade; it keeps the rest of this call from firing.
        counter.SetInt(0);
    }
}

void Fill() {
    SetBehaviorFunction(91, &RangeTowerFire<Board::kDifficulty>, BehaviorCarrier::kSprite);
    SetBehaviorFunction(92, &RangeTowerFire<Board::kSurvival>, BehaviorCarrier::kSprite);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
