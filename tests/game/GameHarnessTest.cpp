// The play-through harness itself: the real program started headless goes
// from level to level by name as the game asks for them, and the input it is
// given reaches the frame's own polls of the mouse and the keyboard.
#include <gtest/gtest.h>

#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

namespace keys = platform::keys;

TEST(GameHarnessTest, StartsAtTheOpeningAndGoesToLevelsByName) {
    GameHarness game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
    EXPECT_EQ(game.CurrentLevelName(), "Opening");
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    EXPECT_EQ(game.CurrentLevelName(), "Main_Game");
    ASSERT_NE(game.Picture(), nullptr);
    EXPECT_TRUE(game.Video().MessageBoxes().empty());

    Sprite* monster = game.FindSprite("Monster4");
    ASSERT_NE(monster, nullptr);
    EXPECT_TRUE(monster->IsInactive());
    EXPECT_FLOAT_EQ(monster->GetY(), -350);
    EXPECT_EQ(game.FindSprites("sphere_tower_general").size(), 1u);
    EXPECT_EQ(game.FindSprite("no such sprite"), nullptr);
    EXPECT_EQ(game.MachineState("Monster4", 2), 3);  // the walker's initial state
    EXPECT_EQ(game.MachineState("Monster4", 13), -1);
    EXPECT_FLOAT_EQ(game.MonsterHitPoints("Monster4"), GameVariables::MonsterHp[3]);
    ASSERT_NE(game.LocalVariable("range_tower_general", 0), nullptr);
    EXPECT_EQ(game.LocalVariable("range_tower_general", 1), nullptr);
    EXPECT_NE(game.Text("gold_actual"), nullptr);
    EXPECT_EQ(game.ParticleSystems("ParticleSystem").size(), 1u);

    // A name no level has changes nothing.
    EXPECT_FALSE(game.GoToLevel("Main_Game_Impossible"));
    EXPECT_EQ(game.CurrentLevelName(), "Main_Game");
}

TEST(GameHarnessTest, MouseAndKeysReachTheFramesPolls) {
    GameHarness game({.windowed = true});
    ASSERT_TRUE(game.Start());
    // Queued while the switch is due: it waits for the pass after the switch.
    game.MoveMouseTo(300, 200);
    ASSERT_TRUE(game.GoToLevel("Menu", 5));
    ASSERT_TRUE(game.RunFrames(1));
    ASSERT_NE(TheMouse, nullptr);
    EXPECT_EQ(TheMouse->x, 300);
    EXPECT_EQ(TheMouse->y, 200);

    game.MoveMouseTo(310, 190);
    game.PressButton(0);
    game.PressKey(keys::A);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(TheMouse->GetWorldX(), 310);
    EXPECT_EQ(TheMouse->GetWorldY(), 190);
    EXPECT_TRUE(TheMouse->WasButtonPressed(0));
    EXPECT_TRUE(TheKeyboard->WasKeyPressed(keys::A));
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FALSE(TheMouse->WasButtonPressed(0));
    EXPECT_TRUE(TheMouse->IsButtonDown(0));
    EXPECT_TRUE(TheKeyboard->IsKeyDown(keys::A));
    game.ReleaseButton(0);
    game.ReleaseKey(keys::A);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_TRUE(TheMouse->NoButtonDown());
    EXPECT_TRUE(TheKeyboard->NoKeyDown());

    // The mouse stays inside the window.
    game.MoveMouseTo(5000, -40);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(TheMouse->x, 1023);
    EXPECT_EQ(TheMouse->y, 0);

    // Esc is the program's own quit key in every level of this game.
    ASSERT_TRUE(game.TapKey(keys::Escape));
    EXPECT_FALSE(game.RunFrames(5));
    EXPECT_TRUE(game.Quit());
}

}  // namespace
