#pragma once
// The game's global state between frames and levels: hit points, gold, lives,
// score, clock, wave, tuning values and the counters of the versus level.
// Game functions read and write them directly; the save code stores them, in
// the order of kGameVariableCount fields below, as the game's block of every
// save file.
#include <cstdint>

class Stream;

namespace GameVariables {

extern float MonsterHp[10];
extern float SurvivalMaxHp[10];
extern float SurvivalHp[10];
extern std::uint32_t ReservedTable[10];
extern float AuraDamage;
extern float RangeDamage;
extern std::int32_t BuildCountdown;
extern std::int32_t Wave;
extern std::int32_t Gold;
extern std::int32_t LeftGold;
extern std::int32_t RightGold;
extern std::int32_t Lives;
extern std::int32_t LeftLives;
extern std::int32_t RightLives;
extern std::int32_t Score;
extern std::int32_t LeftScore;
extern std::int32_t RightScore;
extern std::int32_t ClockMinutes;
extern std::int32_t ClockSeconds;
extern std::int32_t ReservedValue;
extern std::int32_t MonsterAnimation;
extern float MonsterSpeed;
extern std::int32_t DeathX;
extern std::int32_t DeathY;
extern float HpGrowth;
extern std::int32_t DeathHandled[10];
extern std::int32_t SlowTowerCount;
extern std::uint32_t ReservedPair[2];
extern std::int32_t LeftNextMonster;
extern std::int32_t RightNextMonster;
extern std::int32_t LeftIncome;
extern std::int32_t RightIncome;
extern std::int32_t LeftStock;
extern std::int32_t RightStock;
extern std::int32_t IncomeCountdown;
extern std::int32_t LeftMonsHP;
extern std::int32_t RightMonsHP;

}  // namespace GameVariables

inline constexpr int kGameVariableCount = 83;
inline constexpr int kGameVariableBlockBytes = kGameVariableCount * 4;

// The values every run starts with (also what tests return to).
void SetInitialGameVariables();

// The game-start resets. Gold depends on the level being started: the
// caller passes KelGame's current level index.
enum class GameReset { kMenuReturn, kDifficultyStart, kSurvivalStart, kVersusStart };
void ResetGameVariables(GameReset variant, std::int32_t currentLevelIndex);

// The game-variable block: 83 little-endian u32 values in save order.
void SaveGameVariables(Stream& stream);
// Reads a whole block and takes it when it is complete; otherwise nothing
// changes and the stream is marked failed, so that the load is refused. Any
// value the game can hold is taken (a survival look past the tenth, a stock
// below 0): a value that indexes a table is checked where it does.
void LoadGameVariables(Stream& stream);

// The 83 values as the block holds them.
void CopyGameVariablesToBlock(std::uint32_t (&block)[kGameVariableCount]);
void CopyBlockToGameVariables(const std::uint32_t (&block)[kGameVariableCount]);
