/*
 * Holds the game's global numbers, gives them their starting values, resets part of them for a new
 * game and moves them to and from a block of 83 32-bit words. One list of addresses and counts
 * drives both copy directions, so saving and loading agree on the order. Loading fills a complete
 * local block first and copies it over the variables only when every read has worked.
 */
#include "game/GameVariables.h"

#include <cstring>

#include "engine/core/Stream.h"

namespace GameVariables {

float MonsterHp[10];
float SurvivalMaxHp[10];
float SurvivalHp[10];
std::uint32_t ReservedTable[10];
float AuraDamage;
float RangeDamage;
std::int32_t BuildCountdown;
std::int32_t Wave;
std::int32_t Gold;
std::int32_t LeftGold;
std::int32_t RightGold;
std::int32_t Lives;
std::int32_t LeftLives;
std::int32_t RightLives;
std::int32_t Score;
std::int32_t LeftScore;
std::int32_t RightScore;
std::int32_t ClockMinutes;
std::int32_t ClockSeconds;
std::int32_t ReservedValue;
std::int32_t MonsterAnimation;
float MonsterSpeed;
std::int32_t DeathX;
std::int32_t DeathY;
float HpGrowth;
std::int32_t DeathHandled[10];
std::int32_t SlowTowerCount;
std::uint32_t ReservedPair[2];
std::int32_t LeftNextMonster;
std::int32_t RightNextMonster;
std::int32_t LeftIncome;
std::int32_t RightIncome;
std::int32_t LeftStock;
std::int32_t RightStock;
std::int32_t IncomeCountdown;
std::int32_t LeftMonsHP;
std::int32_t RightMonsHP;

}  // namespace GameVariables

namespace {

using namespace GameVariables;

// The fields in save order: each run of 32-bit values once.
struct Run {
    // Untyped because the runs mix float, signed and unsigned values; memcpy moves their bits
    // without converting them.
    void* first;
    int count;
};

// This order is the save format: moving an entry would make existing saves load into the wrong
// variables. The copy loops trust the counts, which must add up to kGameVariableCount: five tables
// of ten, one pair and 31 single values give 50 + 2 + 31 = 83.
const Run kSaveOrder[] = {
    {MonsterHp, 10},       {SurvivalMaxHp, 10},   {SurvivalHp, 10},       {ReservedTable, 10},
    {&AuraDamage, 1},      {&RangeDamage, 1},     {&BuildCountdown, 1},   {&Wave, 1},
    {&Gold, 1},            {&LeftGold, 1},        {&RightGold, 1},        {&Lives, 1},
    {&LeftLives, 1},       {&RightLives, 1},      {&Score, 1},            {&LeftScore, 1},
    {&RightScore, 1},      {&ClockMinutes, 1},    {&ClockSeconds, 1},     {&ReservedValue, 1},
    {&MonsterAnimation, 1}, {&MonsterSpeed, 1},   {&DeathX, 1},           {&DeathY, 1},
    {&HpGrowth, 1},        {DeathHandled, 10},    {&SlowTowerCount, 1},   {ReservedPair, 2},
    {&LeftNextMonster, 1}, {&RightNextMonster, 1}, {&LeftIncome, 1},      {&RightIncome, 1},
    {&LeftStock, 1},       {&RightStock, 1},      {&IncomeCountdown, 1},  {&LeftMonsHP, 1},
    {&RightMonsHP, 1},
};

// 37 runs: four tables of ten, DeathHandled, ReservedPair and 31 single values.
static_assert(sizeof kSaveOrder / sizeof kSaveOrder[0] == 37);

// Fills a rising line of hit points and starts each current value at its maximum: a step of 50
// gives 50, 100 and so on to 500, a step of 25 gives 50, 75 and so on to 275.
void SetSurvivalTables(float step) {
    for (int k = 0; k < 10; ++k) {
        SurvivalMaxHp[k] = 50.0f + step * static_cast<float>(k);
        SurvivalHp[k] = SurvivalMaxHp[k];
    }
}

}  // namespace

// Writes every run listed in kSaveOrder, so nothing survives from earlier play; a variable added
// to the list needs its starting value here as well.
void SetInitialGameVariables() {
    const float monsterHp[10] = {600, 550, 650, 575, 625, 525, 675, 600, 650, 550};
    std::memcpy(MonsterHp, monsterHp, sizeof MonsterHp);
    SetSurvivalTables(50.0f);
    std::memset(ReservedTable, 0, sizeof ReservedTable);
    AuraDamage = 2.0f;
    RangeDamage = 70.0f;
    BuildCountdown = 5;
    Wave = 1;
    Gold = 50;
    LeftGold = 50;
    RightGold = 50;
    Lives = 5;
    LeftLives = 5;
    RightLives = 5;
    Score = 0;
    LeftScore = 0;
    RightScore = 0;
    ClockMinutes = 9;
    ClockSeconds = 59;
    ReservedValue = 5;
    MonsterAnimation = 1;
    MonsterSpeed = 1.5f;
    DeathX = 500;
    DeathY = 300;
    HpGrowth = 0.1f;
    std::memset(DeathHandled, 0, sizeof DeathHandled);
    SlowTowerCount = 0;
    std::memset(ReservedPair, 0, sizeof ReservedPair);
    LeftNextMonster = 1;
    RightNextMonster = 1;
    LeftIncome = 30;
    RightIncome = 30;
    LeftStock = 10;
    RightStock = 10;
    IncomeCountdown = 10;
    LeftMonsHP = 0;
    RightMonsHP = 0;
}

namespace {
// The program starts with the initial values, before any other code runs.
[[maybe_unused]] const bool kInitialised = (SetInitialGameVariables(), true);
}  // namespace

// Resets only part of the state: the Left and Right values, AuraDamage, RangeDamage,
// SlowTowerCount and IncomeCountdown keep what they held. Monster hit points become an even 600
// here, unlike the mixed initial table.
void ResetGameVariables(GameReset variant, std::int32_t currentLevelIndex) {
    for (float& hp : MonsterHp) hp = 600.0f;
    const bool wideSurvival = variant == GameReset::kSurvivalStart || variant == GameReset::kVersusStart;
    SetSurvivalTables(wideSurvival ? 50.0f : 25.0f);
    BuildCountdown = variant == GameReset::kMenuReturn ? 10 : 5;
    Wave = 1;
    // The menu return is tested first, so it gives 50 whatever the level index is. For the other
    // variants an index outside 2 to 5 leaves Gold as it was.
    if (variant == GameReset::kMenuReturn) {
        Gold = 50;
    } else if (currentLevelIndex >= 2 && currentLevelIndex <= 4) {
        Gold = 50;
    } else if (currentLevelIndex == 5) {
        Gold = 30;
    }
    HpGrowth = 0.1f;
    Lives = 5;
    Score = 0;
    ClockMinutes = 9;
    ClockSeconds = 59;
    ReservedValue = 5;
    MonsterAnimation = variant == GameReset::kSurvivalStart ? 0 : 1;
    MonsterSpeed = 1.5f;
    DeathX = 500;
    DeathY = 300;
    // A death still being handled when the last game ended would otherwise
    // pay no bounty at its monster's first death in the new one.
    if (variant == GameReset::kSurvivalStart || variant == GameReset::kDifficultyStart)
        for (std::int32_t& h : DeathHandled) h = 0;
}

void CopyGameVariablesToBlock(std::uint32_t (&block)[kGameVariableCount]) {
    int at = 0;
    for (const Run& r : kSaveOrder) {
        // The position counts words, not bytes: MonsterHp fills words 0 to 9, SurvivalMaxHp starts
        // at 10 and AuraDamage lands at 40.
        std::memcpy(&block[at], r.first, static_cast<std::size_t>(r.count) * 4);
        at += r.count;
    }
}

void CopyBlockToGameVariables(const std::uint32_t (&block)[kGameVariableCount]) {
    int at = 0;
    for (const Run& r : kSaveOrder) {
        std::memcpy(r.first, &block[at], static_cast<std::size_t>(r.count) * 4);
        at += r.count;
    }
}

void SaveGameVariables(Stream& stream) {
    std::uint32_t block[kGameVariableCount];
    CopyGameVariablesToBlock(block);
    // Floats go out as their bit patterns, so loading restores exactly the same number.
    for (std::uint32_t v : block) stream.WriteU32(v);
}

void LoadGameVariables(Stream& stream) {
    std::uint32_t block[kGameVariableCount];
    for (std::uint32_t& v : block) {
        if (!stream.ReadU32(&v)) {
            stream.MarkFailed();
            return;
        }
    }
    // Every value the game can hold is taken: those that index a table are
    // checked where they index it.
    CopyBlockToGameVariables(block);
}
