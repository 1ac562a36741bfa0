// Quitting goes through KelGame's quit request, which the main loop watches:
// Esc on a level (every level of this game lets Esc quit) ends the program at
// the next pass, whatever the level is doing: playing, fading in, or waiting
// for the other machine. The real window's side is EscInWindowTest.
#include <gtest/gtest.h>

#include <string>

#include "engine/frame/display/WindowState.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "support/GameHarness.h"

namespace {

namespace keys = platform::keys;

class QuitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitTest, EscEndsTheProgram) {
    const std::string level = GetParam();
    GameHarness game;
    ASSERT_TRUE(game.Start());
    if (level == "Opening")
        ASSERT_TRUE(game.RunUntilLevelShown(level));
    else
        ASSERT_TRUE(game.GoToLevel(level));
    ASSERT_TRUE(game.Level()->GetEscapeQuits());
    const std::int64_t frames = game.FrameCount();
    game.PressKey(keys::Escape);
    // The frame that reads Esc asks to quit; the next pass closes the window
    // instead of running a frame, and the one after ends the loop.
    for (int pass = 0; pass < 4 && !game.Quit(); ++pass) game.RunPass();
    EXPECT_TRUE(game.Quit()) << "the program still runs after Esc on " << level;
    EXPECT_EQ(game.FrameCount(), frames + 1);
    EXPECT_FALSE(game.Video().HasMainWindow());
}

// The first level, a level being played, a level that waits for the other
// machine in every frame, and an end page.
INSTANTIATE_TEST_SUITE_P(Levels, QuitTest, ::testing::Values("Opening", "Main_Game", "Network", "End_Game_Hax"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(QuitRequestTest, TheGamesQuitEndsTheProgramEvenDuringAFade) {
    // The game's quit buttons ask KelGame, as Esc does; the request holds
    // while a screen effect runs and a level change waits for it.
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Menu"));
    TheGame->RequestLevelChangeByName("story");
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_TRUE(TheGame->IsChangePending());
    TheGame->RequestQuit();
    EXPECT_EQ(QuitRequested, 1);
    for (int pass = 0; pass < 4 && !game.Quit(); ++pass) game.RunPass();
    EXPECT_TRUE(game.Quit());
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
}

}  // namespace
