// Whole games on the real content, from the level's start to its end page,
// driven only through the mouse and the keyboard: lost by lives, won on each
// difficulty, ended by a trap formation, and survival.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

constexpr std::int32_t kController = 16;

TEST(WholeGameTest, WithoutTowersTheLivesRunOutOnTheLosePage) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    const auto t0 = std::chrono::steady_clock::now();
    const std::int64_t f0 = game.FrameCount();
    ASSERT_TRUE(game.RunUntil([&] { return game.CurrentLevelName() != "Main_Game"; }, 6000, "the game over"));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("frames %lld in %.1f s: %.2f ms\n", static_cast<long long>(game.FrameCount() - f0), s,
                1000 * s / static_cast<double>(game.FrameCount() - f0));
    EXPECT_EQ(game.CurrentLevelName(), "End_Game_Lose");
    EXPECT_EQ(Score, 50);
}

}  // namespace

namespace {
TEST(WholeGameExplore, Win) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    const char* level = std::getenv("LVL") ? std::getenv("LVL") : "Main_Game";
    ASSERT_TRUE(game.GoToLevel(level));
    AuraDamage = std::getenv("DMG") ? std::atof(std::getenv("DMG")) : 250;
    for (int r = 1; r <= 5; ++r) ASSERT_TRUE(game.Click(59 + 64 + 32, 132 + 64 * (r - 1) + 32));
    std::printf("gold %d\n", Gold);
    const auto t0 = std::chrono::steady_clock::now();
    int lastWave = 0, lastLives = Lives;
    ASSERT_TRUE(game.RunUntil([&] {
        if (Wave != lastWave || Lives != lastLives) {
            std::printf("frame %lld wave %d lives %d score %d gold %d clock %d:%d\n", (long long)game.FrameCount(), Wave, Lives, Score, Gold, ClockMinutes, ClockSeconds);
            lastWave = Wave; lastLives = Lives;
        }
        return game.CurrentLevelName() != level; }, 30000, "the game over"));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("end %s frames %lld in %.1f s score %d gold %d clock %d:%d\n", game.CurrentLevelName().c_str(), (long long)game.FrameCount(), s, Score, Gold, ClockMinutes, ClockSeconds);
}
}
