// Building on the board: the placement spots (state machine 13) build a
// sphere tower for 10 gold, the sphere tower's upgrade (23) puts a range
// tower in its place for 20, the range tower's (21) a slow tower for 30, and
// the slow chain (22, carried by no object) numbered slow towers for 30.
// Each is a ButtonMachine on the pointer "cursor".
//
// A new tower is a copy of the newest tower of its name still in the level,
// or of the inactive template while there is none, so it starts with that
// tower's machine states and animation.
#include <cstdint>
#include <string>

#include "engine/world/Sprite.h"
#include "game/ButtonMachine.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"

namespace {

using buttons::kCursor;

constexpr char kSphereTower[] = "sphere_tower_general";
constexpr char kRangeTower[] = "range_tower_general";
constexpr char kSlowTower[] = "slow_tower_general";
constexpr char kClickSound[] = "mclick";

constexpr std::int32_t kSpotPrice = 10;
constexpr std::int32_t kRangePrice = 20;
constexpr std::int32_t kSlowPrice = 30;
constexpr std::int32_t kSlowChainLast = 7;

// A monster or the probe on a spot keeps it from being built on.
constexpr const char* kSpotBlockers[] = {"Monster1", "Monster2", "Monster3", "Monster4", "Monster5", "Monster6",
                                         "Monster7", "Monster8", "Monster9", "Monster10", "antihax"};

// An active copy of the newest sprite of that name, named so too, with its
// top-left corner on `at`'s world position plus hot point 0 of `at`'s
// current frame. Nothing when no sprite has the name or the level refuses
// the copy.
void PlaceTower(const std::string& name, const Sprite& at) {
    Sprite* from = FindSpriteByName(name.c_str());
    if (!from) return;
    Sprite* tower = from->Spawn();
    if (!tower) return;
    tower->SetInactive(0);
    tower->SetName(name.c_str());
    tower->SetWorldX(at.GetWorldX() + at.GetHotPointX(0), 0);
    tower->SetWorldY(at.GetWorldY() + at.GetHotPointY(0), 0);
}

// ---- placement spot ----

bool SpotClick(node* owner) {
    if (!buttons::ButtonWentDown()) return false;
    if (GameVariables::Gold < kSpotPrice) return false;
    Sprite* spot = OwnerSprite(owner);
    if (!spot) return false;
    for (const char* blocker : kSpotBlockers)
        if (spot->HasCollidedWith(blocker)) return false;
    return true;
}

// Every purchase here: on entry, the click's sound, the price paid and the
// owner (a spot or the tower replaced) marked for deletion; the frame
// removes it right after its behaviours. Returns the owner, or null when
// there is nothing to do.
Sprite* Pay(std::int32_t entered, node* owner, std::int32_t price) {
    if (!entered) return nullptr;
    Sprite* s = OwnerSprite(owner);
    if (!s) return nullptr;
    PlayLevelSound(kClickSound);
    GameVariables::Gold -= price;
    s->MarkForDeletion(1);
    return s;
}

void SpotBuild(std::int32_t entered, node* owner) {
    if (Sprite* spot = Pay(entered, owner, kSpotPrice)) PlaceTower(kSphereTower, *spot);
}

// ---- upgrades ----

template <int Slot, std::int32_t Price>
bool UpgradeClick(node*) {
    return buttons::ButtonWentDown() && GameVariables::Gold >= Price;
}

template <int Slot, const char* Target, std::int32_t Price>
void Upgrade(std::int32_t entered, node* owner) {
    if (Sprite* old = Pay(entered, owner, Price)) PlaceTower(Target, *old);
}

// The slow chain numbers its towers "slow_tower_general", then
// "slow_tower_general2" to "slow_tower_general7", and stays at the last.
void SlowChain(std::int32_t entered, node* owner) {
    Sprite* old = Pay(entered, owner, kSlowPrice);
    if (!old) return;
    std::int32_t& n = GameVariables::SlowTowerCount;
    if (n == 0) n = 1;
    if (n >= 1 && n <= kSlowChainLast) {
        const std::string name = n == 1 ? std::string(kSlowTower) : kSlowTower + std::to_string(n);
        PlaceTower(name, *old);
    }
    if (n >= 1 && n < kSlowChainLast) ++n;
}

void FillBuilding() {
    using namespace buttons;
    // State machine 13: the placement spot (animation 1 its highlight).
    SetStateFunction(184, &ShowOnEntry<184, 0>);
    SetStateFunction(185, &ShowOnEntry<185, 1>);
    SetStateFunction(186, &SpotBuild);
    SetConditionFunction(187, &DoesNotTouch<187, kCursor>);
    SetConditionFunction(188, &Touches<188, kCursor>);
    SetConditionFunction(189, &SpotClick);
    // State machine 21: range tower to slow tower (animation 2 offers it).
    SetStateFunction(451, &ShowOnEntry<451, 0>);
    SetStateFunction(452, &ShowOnEntry<452, 2>);
    SetStateFunction(453, &Upgrade<453, kSlowTower, kSlowPrice>);
    SetConditionFunction(454, &DoesNotTouch<454, kCursor>);
    SetConditionFunction(455, &Touches<455, kCursor>);
    SetConditionFunction(456, &UpgradeClick<456, kSlowPrice>);
    // State machine 22: the slow chain.
    SetStateFunction(457, &ShowOnEntry<457, 0>);
    SetStateFunction(458, &ShowOnEntry<458, 2>);
    SetStateFunction(459, &SlowChain);
    SetConditionFunction(460, &Touches<460, kCursor>);
    SetConditionFunction(461, &DoesNotTouch<461, kCursor>);
    SetConditionFunction(462, &UpgradeClick<462, kSlowPrice>);
    // State machine 23: sphere tower to range tower.
    SetStateFunction(463, &ShowOnEntry<463, 0>);
    SetStateFunction(464, &ShowOnEntry<464, 2>);
    SetStateFunction(465, &Upgrade<465, kRangeTower, kRangePrice>);
    SetConditionFunction(466, &Touches<466, kCursor>);
    SetConditionFunction(467, &DoesNotTouch<467, kCursor>);
    SetConditionFunction(468, &UpgradeClick<468, kRangePrice>);
}

const GameTableFillerRegistration registration(&FillBuilding);

}  // namespace
