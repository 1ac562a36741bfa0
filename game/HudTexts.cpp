// The texts of the single-board levels' status bar and of the end pages:
// each copies one game value into its text every frame, so it shows what the
// value was when its behaviour ran. The monsters' hit-point labels ride on
// their monsters. The lives text also ends a game whose lives have run out.
#include <cstdint>
#include <utility>

#include "engine/core/Variable.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "game/GameController.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/TowerReach.h"

namespace {

using namespace GameVariables;
using towers::Board;

Variable* OwnerText(node* owner) { return dynamic_cast<Variable*>(owner); }

template <std::int32_t* Field>
void HudText(node* owner) {
    if (Variable* text = OwnerText(owner)) text->SetInt(*Field);
}

// The label of "Monster<K>": its top-left corner on the monster's hot point 1.
constexpr std::int32_t kLabelHotPoint = 1;

template <std::int32_t K, Board B>
void MonsterHpText(node* owner) {
    Variable* text = OwnerText(owner);
    if (!text) return;
    text->FollowSprite(SpriteRef(towers::kMonsterNames[K - 1]), kLabelHotPoint);
    text->SetFloat(towers::HitPoints(B)[K - 1]);
}

// ---- the end of a game by lives ----

constexpr std::int32_t kSurvivalLevelIndex = 5;
constexpr std::int32_t kEndedLives = -1;
constexpr std::int32_t kPageScore = 100;
constexpr const char* kLostPages[] = {"End_Game_Lose", "End_Game_Lose100", "End_Game_Surv", "End_Game_Surv100"};

std::int32_t LevelIndex(const char* name) {
    const GameNode* level = FindLevelByName(name);
    return level ? static_cast<std::int32_t>(level->number) - 1 : -1;
}

// The level asked for last is already a page this rule asks for: the game
// has ended by lives and runs on through its fade-out.
bool LostPageRequested(std::int32_t levelIndex) {
    for (const char* page : kLostPages)
        if (LevelIndex(page) == levelIndex) return true;
    return false;
}

// The game ends once the lives reach 0 or below, also when two losses in one
// frame take them past 0. The level asked for last tells which game ends
// (after another request it is that level, not this one, so a failed
// survival path check followed by the last life ends as a difficulty game).
void LivesText(node* owner) {
    if (Variable* text = OwnerText(owner)) text->SetInt(Lives);
    if (Lives > 0 || !TheGame) return;
    const std::int32_t index = TheGame->GetCurrentLevelIndex();
    if (LostPageRequested(index)) return;
    Lives = kEndedLives;
    if (index == kSurvivalLevelIndex) {
        TheGame->RequestLevelChangeByName(Score < kPageScore ? "End_Game_Surv" : "End_Game_Surv100");
        return;
    }
    Score = controller::ScorePlus(Gold);
    TheGame->RequestLevelChangeByName(Score < kPageScore ? "End_Game_Lose" : "End_Game_Lose100");
}

template <std::int32_t... K>
void FillMonsterLabels(std::integer_sequence<std::int32_t, K...>) {
    (SetBehaviorFunction(23 + K, &MonsterHpText<K + 1, Board::kDifficulty>, BehaviorCarrier::kText), ...);
    (SetBehaviorFunction(33 + K, &MonsterHpText<K + 1, Board::kSurvival>, BehaviorCarrier::kText), ...);
}

void Fill() {
    FillMonsterLabels(std::make_integer_sequence<std::int32_t, towers::kMonsterCount>{});
    SetBehaviorFunction(45, &HudText<&BuildCountdown>, BehaviorCarrier::kText);
    SetBehaviorFunction(46, &HudText<&Wave>, BehaviorCarrier::kText);
    SetBehaviorFunction(47, &HudText<&Gold>, BehaviorCarrier::kText);
    SetBehaviorFunction(50, &LivesText, BehaviorCarrier::kText);
    SetBehaviorFunction(53, &HudText<&Score>, BehaviorCarrier::kText);
    SetBehaviorFunction(61, &HudText<&ClockMinutes>, BehaviorCarrier::kText);
    SetBehaviorFunction(62, &HudText<&ClockSeconds>, BehaviorCarrier::kText);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
