#pragma once
// What the towers of the single-board levels measure against: the ten
// monsters by name, the table that holds their hit points on this board, and
// reach as the game means it (hot spot to hot spot, strictly closer).
//
// Nothing is kept between calls: every use looks the monsters up again, so
// towers and blades made or removed earlier in the frame count at once.
#include <cstdint>

#include "engine/world/Sprite.h"
#include "game/GameVariables.h"

namespace towers {

inline constexpr std::int32_t kMonsterCount = 10;
// Monster k + 1; its hit points are entry k of the board's table.
inline constexpr const char* kMonsterNames[kMonsterCount] = {
    "Monster1", "Monster2", "Monster3", "Monster4", "Monster5",
    "Monster6", "Monster7", "Monster8", "Monster9", "Monster10",
};

// The three difficulties keep their monsters' hit points in one table,
// survival in another.
enum class Board { kDifficulty, kSurvival };

inline float* HitPoints(Board board) {
    return board == Board::kSurvival ? GameVariables::SurvivalHp : GameVariables::MonsterHp;
}

inline bool Within(const Sprite& from, const Sprite* to, double reach) { return from.DistanceTo(to) < reach; }

}  // namespace towers
