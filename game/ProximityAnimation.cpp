// ProximityAnimation: the two-state machine of every tower, idle or firing.
// The firing animation shows while a monster is within the tower's reach;
// the idle one once every monster is strictly beyond it, so at exactly the
// reach neither switch is made. The slow and range towers' machine also
// restarts its animation in step with the newest slow tower.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/input/Keyboard.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/Sprite.h"
#include "game/GameServices.h"
#include "game/GameTables.h"
#include "game/TowerReach.h"

namespace {

constexpr std::int32_t kIdleAnimation = 0;
constexpr std::int32_t kFiringAnimation = 1;

enum class Sync { kNone, kWithSlowTower };

// The newest slow tower, or the inactive template, which never advances and
// so never restarts anyone.
constexpr const char* kSyncReference = "slow_tower_general";

template <std::int32_t Slot, std::int32_t Animation, Sync S>
void ShowState(std::int32_t entered, node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return;
    if (entered) {
        tower->SetAnimation(Animation);
        if (S == Sync::kWithSlowTower) tower->SetFrame(0);
    }
    if (S != Sync::kWithSlowTower) return;
    SpriteRef reference(kSyncReference);
    if (reference->IsAnimationFinished(Animation)) {
        reference->SetAnimation(Animation);
        tower->SetFrame(0);
    }
}

const char* NameOf(const char* name) { return name; }
const char* NameOf(const std::string& name) { return name.c_str(); }

template <class Names>
bool AnyWithin(const Sprite& tower, const Names& names, double reach) {
    for (const auto& name : names)
        if (towers::Within(tower, SpriteRef(NameOf(name)), reach)) return true;
    return false;
}

template <class Names>
bool EveryoneBeyond(const Sprite& tower, const Names& names, double reach) {
    for (const auto& name : names)
        if (!(tower.DistanceTo(SpriteRef(NameOf(name))) > reach)) return false;
    return true;
}

template <std::int32_t Slot, std::int32_t Reach>
bool MonsterCameNear(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    return tower && AnyWithin(*tower, towers::kMonsterNames, Reach);
}

template <std::int32_t Slot, std::int32_t Reach>
bool MonstersWentAway(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    return tower && EveryoneBeyond(*tower, towers::kMonsterNames, Reach);
}

// The member that watches ten groups of monster names (A to J): it looks at
// the first group whose last member is active and not being removed. With
// no such group, the Up arrow starts the firing animation and the next test
// ends it.
constexpr double kGroupReach = 70;
// Group A has five names, groups B to J ten each ("bmonster01" to
// "bmonster10", ..., "jmonster10"); a group's last name is its indicator.
const std::vector<std::vector<std::string>>& Groups() {
    static const std::vector<std::vector<std::string>> groups = [] {
        std::vector<std::vector<std::string>> made{
            {"kelmonster", "kelmonster02", "kelmonster03", "kelmonster04", "kelmonster05"}};
        for (char letter = 'b'; letter <= 'j'; ++letter) {
            std::vector<std::string>& group = made.emplace_back();
            for (int i = 1; i <= 10; ++i)
                group.push_back(std::string(1, letter) + "monster" + (i < 10 ? "0" : "") + std::to_string(i));
        }
        return made;
    }();
    return groups;
}

const std::vector<std::string>* WatchedGroup() {
    for (const std::vector<std::string>& group : Groups()) {
        SpriteRef indicator(group.back().c_str());
        if (!indicator->IsInactive() && !indicator->IsMarkedForDeletion()) return &group;
    }
    return nullptr;
}

bool GroupCameNear(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return false;
    const std::vector<std::string>* group = WatchedGroup();
    if (!group) return TheKeyboard && TheKeyboard->WasKeyPressed(platform::keys::Up);
    return AnyWithin(*tower, *group, kGroupReach);
}

bool GroupWentAway(node* owner) {
    Sprite* tower = OwnerSprite(owner);
    if (!tower) return false;
    const std::vector<std::string>* group = WatchedGroup();
    if (!group) return true;
    return EveryoneBeyond(*tower, *group, kGroupReach);
}

void Fill() {
    // Machine 7: reach 70 over the name groups.
    SetStateFunction(160, &ShowState<160, kIdleAnimation, Sync::kNone>);
    SetStateFunction(161, &ShowState<161, kFiringAnimation, Sync::kNone>);
    SetConditionFunction(162, &GroupWentAway);
    SetConditionFunction(163, &GroupCameNear);
    // Machine 8: the sphere towers, reach 70.
    SetStateFunction(164, &ShowState<164, kIdleAnimation, Sync::kNone>);
    SetStateFunction(165, &ShowState<165, kFiringAnimation, Sync::kNone>);
    SetConditionFunction(166, &MonsterCameNear<166, 70>);
    SetConditionFunction(167, &MonstersWentAway<167, 70>);
    // Machine 11: the slow and range towers, reach 170, in step with the slow tower.
    SetStateFunction(176, &ShowState<176, kIdleAnimation, Sync::kWithSlowTower>);
    SetStateFunction(177, &ShowState<177, kFiringAnimation, Sync::kWithSlowTower>);
    SetConditionFunction(178, &MonsterCameNear<178, 170>);
    SetConditionFunction(179, &MonstersWentAway<179, 170>);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
