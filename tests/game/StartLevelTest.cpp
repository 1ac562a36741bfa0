// QUORVEL_LEVEL=<level name>: the real game started headless goes to that
// level at its first switch instead of the opening one, and a name that no
// level has ends the start-up with a message that names the switch and the
// levels there are, leaving nothing behind (a start-up after it runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/frame/ApplicationGame.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "support/GameHarness.h"

namespace {

struct StartLevel {
    explicit StartLevel(const char* name) { ::setenv("QUORVEL_LEVEL", name, 1); }
    ~StartLevel() { ::unsetenv("QUORVEL_LEVEL"); }
};

TEST(StartLevelTest, TheNamedLevelIsTheFirstOneShown) {
    for (const char* name : {"Main_Game", "halloffameinfo", "Opening"}) {
        SCOPED_TRACE(name);
        StartLevel start(name);
        GameHarness game;
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.RunUntilLevelShown(name));
        EXPECT_EQ(game.CurrentLevelName(), name);
        const GameNode* level = FindLevelByName(name);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(TheGame->GetHistory(), (std::vector<std::int32_t>{static_cast<std::int32_t>(level->number - 1)}));
        EXPECT_FALSE(game.Level()->maps.IsEmpty()) << "the level's own scene was read";
    }
}

TEST(StartLevelTest, AnUnknownNameIsRefusedWithTheSwitchAndTheLevels) {
    for (const char* name : {"Main_game", "Nowhere"}) {
        SCOPED_TRACE(name);
        StartLevel start(name);
        GameHarness game;
        testing::internal::CaptureStderr();
        const ::testing::AssertionResult started = game.Start();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_FALSE(started);
        EXPECT_NE(std::string(started.message()).find("ended with 2"), std::string::npos) << started.message();
        EXPECT_NE(said.find("QUORVEL_LEVEL=" + std::string(name)), std::string::npos) << said;
        EXPECT_NE(said.find("Opening, Menu, Main_Game"), std::string::npos) << said;
        EXPECT_EQ(TheApplicationGame, nullptr);
    }
    // Nothing was left held: the program starts again, at the opening level.
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
}

}  // namespace
