#include "game/GameVariables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Stream.h"
#include "support/TempDir.h"

namespace {

std::vector<unsigned char> SaveBlock() {
    TempDir dir;
    {
        Stream out((dir / "block").c_str(), 1);
        SaveGameVariables(out);
        EXPECT_TRUE(out.Close());
    }
    return dir.Read("block");
}

std::uint32_t WordAt(const std::vector<unsigned char>& b, std::size_t offset) {
    return static_cast<std::uint32_t>(b[offset]) | static_cast<std::uint32_t>(b[offset + 1]) << 8 |
           static_cast<std::uint32_t>(b[offset + 2]) << 16 | static_cast<std::uint32_t>(b[offset + 3]) << 24;
}

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void Load(const std::vector<unsigned char>& bytes, bool expectAccepted) {
    auto in = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    LoadGameVariables(*in);
    EXPECT_EQ(in->Failed(), !expectAccepted);
}

class GameVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { SetInitialGameVariables(); }
    void TearDown() override { SetInitialGameVariables(); }
};

TEST_F(GameVariablesTest, DefaultBlockHoldsTheInitialValuesInSaveOrder) {
    const std::vector<unsigned char> b = SaveBlock();
    ASSERT_EQ(b.size(), 332u);
    EXPECT_EQ(WordAt(b, 0), 0x44160000u);  // 600.0, Monster1's hit points
    EXPECT_EQ(WordAt(b, 4), Bits(550.0f));
    EXPECT_EQ(WordAt(b, 40), Bits(50.0f));     // SurvivalMaxHp[0]
    EXPECT_EQ(WordAt(b, 116), Bits(500.0f));   // SurvivalHp[9]
    EXPECT_EQ(WordAt(b, 120), 0u);             // ReservedTable[0]
    EXPECT_EQ(WordAt(b, 160), Bits(2.0f));     // AuraDamage
    EXPECT_EQ(WordAt(b, 164), Bits(70.0f));    // RangeDamage
    EXPECT_EQ(WordAt(b, 168), 5u);             // BuildCountdown
    EXPECT_EQ(WordAt(b, 176), 50u);            // Gold
    EXPECT_EQ(WordAt(b, 212), 9u);             // ClockMinutes
    EXPECT_EQ(WordAt(b, 216), 59u);            // ClockSeconds
    EXPECT_EQ(WordAt(b, 228), Bits(1.5f));     // MonsterSpeed
    EXPECT_EQ(WordAt(b, 240), Bits(0.1f));     // HpGrowth
    EXPECT_EQ(WordAt(b, 296), 1u);             // LeftNextMonster
    EXPECT_EQ(WordAt(b, 304), 30u);            // LeftIncome
    EXPECT_EQ(WordAt(b, 312), 10u);            // LeftStock
    EXPECT_EQ(WordAt(b, 320), 10u);            // IncomeCountdown
    EXPECT_EQ(WordAt(b, 328), 0u);             // RightMonsHP
}

// Every field gets a value of its own; a save and a load after the fields
// were changed again bring back exactly those values, field by field.
TEST_F(GameVariablesTest, SaveAndLoadRestoreEveryFieldInPlace) {
    std::uint32_t block[kGameVariableCount];
    for (int i = 0; i < kGameVariableCount; ++i) block[i] = 1000u + static_cast<std::uint32_t>(i);
    // The checked fields take in-range values that still differ from the
    // defaults.
    block[43] = 7;   // Wave
    block[56] = 22;  // MonsterAnimation
    for (int k = 0; k < 10; ++k) block[61 + k] = static_cast<std::uint32_t>(k % 2);
    block[71] = 6;   // SlowTowerCount
    block[74] = 9;   // LeftNextMonster
    block[75] = 0;   // RightNextMonster
    block[78] = 3;   // LeftStock
    block[79] = 8;   // RightStock
    CopyBlockToGameVariables(block);
    EXPECT_EQ(GameVariables::Wave, 7);
    EXPECT_EQ(GameVariables::Gold, 1044);
    EXPECT_EQ(GameVariables::RightMonsHP, 1082);
    const std::vector<unsigned char> saved = SaveBlock();

    SetInitialGameVariables();
    Load(saved, true);
    std::uint32_t again[kGameVariableCount];
    CopyGameVariablesToBlock(again);
    for (int i = 0; i < kGameVariableCount; ++i) EXPECT_EQ(again[i], block[i]) << "field " << i + 1;
}

// Every value the game itself can hold is taken whatever its size (a value
// that indexes a table is checked where it does); only a block that ends
// early is refused whole, and then no field changes.
TEST_F(GameVariablesTest, AnyWholeBlockIsTakenAndAShortOneChangesNothing) {
    struct Case {
        int field;  // 0-based position in the block
        std::int32_t value;
    };
    // The wave past its tenth, a survival look past the tenth, a death flag,
    // the slow-tower count, the next monsters and the versus stocks.
    const Case cases[] = {{43, 11}, {56, 33}, {61, 2}, {71, 8}, {74, 11}, {75, -1}, {78, 11}, {79, -5}};
    for (const Case& c : cases) {
        SetInitialGameVariables();
        std::vector<unsigned char> bytes = SaveBlock();
        const std::uint32_t v = static_cast<std::uint32_t>(c.value);
        for (int k = 0; k < 4; ++k) bytes[c.field * 4 + k] = static_cast<unsigned char>(v >> (8 * k));
        SetInitialGameVariables();
        Load(bytes, true);
        EXPECT_EQ(SaveBlock(), bytes) << "field " << c.field + 1;
    }

    std::vector<unsigned char> shortBlock = SaveBlock();
    GameVariables::Gold = 999;
    shortBlock.resize(331);
    GameVariables::Gold = 5;
    Load(shortBlock, false);
    EXPECT_EQ(GameVariables::Gold, 5);
}

// The four game-start resets: the fields they set, and the gold by level.
TEST_F(GameVariablesTest, ResetVariantsSetTheirFields) {
    struct Case {
        GameReset variant;
        std::int32_t level;
        std::int32_t gold;        // expected, from a starting 999
        float survivalStep;       // SurvivalMaxHp[k] = 50 + step * k
        std::int32_t countdown;
        std::int32_t animation;
        bool clearsDeaths;
    };
    const Case cases[] = {
        {GameReset::kMenuReturn, 1, 50, 25, 10, 1, false},
        {GameReset::kMenuReturn, 9, 50, 25, 10, 1, false},
        {GameReset::kDifficultyStart, 2, 50, 25, 5, 1, true},
        {GameReset::kDifficultyStart, 4, 50, 25, 5, 1, true},
        {GameReset::kSurvivalStart, 5, 30, 50, 5, 0, true},
        {GameReset::kVersusStart, 6, 999, 50, 5, 1, false},
    };
    for (const Case& c : cases) {
        SetInitialGameVariables();
        for (float& hp : GameVariables::MonsterHp) hp = -1000;
        GameVariables::Gold = 999;
        GameVariables::Wave = 6;
        GameVariables::Lives = 1;
        GameVariables::Score = 345;
        GameVariables::ClockMinutes = 2;
        GameVariables::MonsterSpeed = 6;
        GameVariables::DeathX = 1;
        GameVariables::DeathHandled[3] = 1;
        GameVariables::SlowTowerCount = 4;
        GameVariables::AuraDamage = 9;
        GameVariables::LeftGold = 321;
        ResetGameVariables(c.variant, c.level);
        SCOPED_TRACE(static_cast<int>(c.variant));
        EXPECT_EQ(GameVariables::Gold, c.gold);
        EXPECT_EQ(GameVariables::MonsterHp[9], 600.0f);
        EXPECT_EQ(GameVariables::SurvivalMaxHp[9], 50 + 9 * c.survivalStep);
        EXPECT_EQ(GameVariables::SurvivalHp[4], 50 + 4 * c.survivalStep);
        EXPECT_EQ(GameVariables::BuildCountdown, c.countdown);
        EXPECT_EQ(GameVariables::MonsterAnimation, c.animation);
        EXPECT_EQ(GameVariables::Wave, 1);
        EXPECT_EQ(GameVariables::Lives, 5);
        EXPECT_EQ(GameVariables::Score, 0);
        EXPECT_EQ(GameVariables::ClockMinutes, 9);
        EXPECT_EQ(GameVariables::ClockSeconds, 59);
        EXPECT_EQ(GameVariables::MonsterSpeed, 1.5f);
        EXPECT_EQ(GameVariables::DeathX, 500);
        EXPECT_EQ(GameVariables::DeathHandled[3], c.clearsDeaths ? 0 : 1);
        // Left alone by every variant.
        EXPECT_EQ(GameVariables::SlowTowerCount, 4);
        EXPECT_EQ(GameVariables::AuraDamage, 9.0f);
        EXPECT_EQ(GameVariables::LeftGold, 321);
    }
}

}  // namespace
