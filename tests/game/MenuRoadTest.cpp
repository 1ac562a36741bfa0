// The road through the menu and the pages by the mouse, as a player walks
// it: from the opening (Space) to the menu, through every page and back, into
// the difficulty group and out, into each game, and Quit. Each screen on the
// way is kept as a golden picture once its fade-in is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/ApplicationGame.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"
#include "support/Golden.h"

namespace {

namespace keys = platform::keys;

const std::vector<std::string> kMainGroup = {"menu_instructions", "menu_newgame", "menu_story", "menu_quit"};
const std::vector<std::string> kDifficultyGroup = {"menu_sdifficulty",          "menu_difficulty_easy",
                                                   "menu_difficulty_normal",    "menu_difficulty_difficult",
                                                   "menu_difficulty_back",      "menu_survival_mode"};
const std::vector<std::string> kNetworkGroup = {"menu_network2", "menu_network_network", "menu_network_i",
                                                "menu_network_back"};

class MenuRoad : public ::testing::Test {
protected:
    explicit MenuRoad(bool windowed) : game({.windowed = windowed}) {}

    // The program's start: the opening, left with Space for the menu.
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.RunUntilLevelShown("Opening"));
        ASSERT_TRUE(game.TapKey(keys::Space));
        ASSERT_TRUE(game.RunUntilLevelShown("Menu"));
    }

    // Shown: visible and active; hidden: neither.
    bool Shown(const std::string& name) {
        Sprite* s = game.FindSprite(name);
        return s && s->visible && !s->IsInactive();
    }
    bool Hidden(const std::string& name) {
        Sprite* s = game.FindSprite(name);
        return s && !s->visible && s->IsInactive();
    }
    ::testing::AssertionResult GroupShown(const std::vector<std::string>& group, bool shown) {
        for (const std::string& name : group)
            if (shown ? !Shown(name) : !Hidden(name))
                return ::testing::AssertionFailure() << name << (shown ? " is not shown" : " is not hidden");
        return ::testing::AssertionSuccess();
    }

    // Points at the middle of the shown sprite and clicks there.
    ::testing::AssertionResult ClickOn(const std::string& name) {
        if (!Shown(name)) return ::testing::AssertionFailure() << name << " is not shown";
        Sprite* s = game.FindSprite(name);
        const std::int32_t x = s->GetScreenX() + s->GetFrameWidth() / 2;
        const std::int32_t y = s->GetScreenY() + s->GetFrameHeight() / 2;
        if (!game.Click(x, y)) return ::testing::AssertionFailure() << "the program quit at " << name;
        return ::testing::AssertionSuccess();
    }
    // A click that leads to a level: the click's sound, then the level once
    // its fade-in is over.
    ::testing::AssertionResult ClickTo(const std::string& name, const std::string& level) {
        game.Sounds().Clear();
        if (auto r = ClickOn(name); !r) return r;
        if (game.Sounds().Count("mclick") != 1)
            return ::testing::AssertionFailure() << name << " played mclick " << game.Sounds().Count("mclick")
                                                 << " times";
        return game.RunUntilLevelShown(level);
    }
    ::testing::AssertionResult Screen(const std::string& golden) {
        const platform::Surface* shown = game.Picture();
        if (!shown) return ::testing::AssertionFailure() << "nothing presented";
        return MatchesGolden(*shown, "menus/" + golden);
    }

    GameHarness game;
};

// In a window, where levels switch without fades (the opening's tests see
// them), so the road is walked in fewer frames.
class MenuRoadTest : public MenuRoad {
protected:
    MenuRoadTest() : MenuRoad(true) {}
};

// Full screen, as the program starts: each switch waits for the fade-out.
class FullScreenMenuRoadTest : public MenuRoad {
protected:
    FullScreenMenuRoadTest() : MenuRoad(false) {}
};

TEST_F(MenuRoadTest, EveryPageByItsButtonsAndBackToTheMenu) {
    // The menu as it starts: the main group and the hall of fame, the
    // network entry and both groups hidden.
    EXPECT_TRUE(GroupShown(kMainGroup, true));
    EXPECT_TRUE(Shown("halloffame_button"));
    EXPECT_TRUE(Hidden("menu_network"));
    EXPECT_TRUE(GroupShown(kDifficultyGroup, false));
    EXPECT_TRUE(GroupShown(kNetworkGroup, false));
    EXPECT_TRUE(Screen("Menu"));

    // The pointer on a button lights it.
    Sprite* instructions = game.FindSprite("menu_instructions");
    game.MoveMouseTo(instructions->GetScreenX() + 20, instructions->GetScreenY() + 20);
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(instructions->GetAnimation(), 1);
    EXPECT_EQ(game.FindSprite("menu_story")->GetAnimation(), 0);
    EXPECT_TRUE(Screen("Menu_instructions_lit"));

    // The six instruction pages forward, then backward, then to the menu.
    ASSERT_TRUE(ClickTo("menu_instructions", "instruct1"));
    EXPECT_TRUE(Screen("instruct1"));
    for (int page = 2; page <= 6; ++page) {
        const std::string level = "instruct" + std::to_string(page);
        ASSERT_TRUE(ClickTo("next", level));
        EXPECT_TRUE(Screen(level));
    }
    EXPECT_EQ(game.FindSprite("next"), nullptr);
    for (int page = 5; page >= 1; --page) ASSERT_TRUE(ClickTo("previous", "instruct" + std::to_string(page)));
    ASSERT_TRUE(ClickTo("backtomenu", "Menu"));
    ASSERT_TRUE(ClickTo("menu_instructions", "instruct1"));
    for (int page = 1; page <= 5; ++page) ASSERT_TRUE(ClickTo("next", "instruct" + std::to_string(page + 1)));
    ASSERT_TRUE(ClickTo("backtomenu", "Menu"));
    // The menu starts again from its scene: nothing is lit.
    EXPECT_EQ(game.FindSprite("menu_instructions")->GetAnimation(), 0);

    ASSERT_TRUE(ClickTo("menu_story", "story"));
    EXPECT_TRUE(Screen("story"));
    ASSERT_TRUE(ClickTo("back", "Menu"));

    ASSERT_TRUE(ClickTo("halloffame_button", "halloffameinfo"));
    EXPECT_TRUE(Screen("halloffameinfo"));
    ASSERT_TRUE(ClickTo("backtomenu", "Menu"));
}

TEST_F(MenuRoadTest, TheDifficultyGroupOpensAndClosesInPlaceOfTheMainGroup) {
    game.Sounds().Clear();
    ASSERT_TRUE(ClickOn("menu_newgame"));
    EXPECT_EQ(game.Sounds().Count("mclick"), 1u);
    EXPECT_TRUE(GroupShown(kMainGroup, false));
    EXPECT_TRUE(GroupShown(kDifficultyGroup, true));
    EXPECT_TRUE(Shown("halloffame_button"));
    // The pointer stays where "menu_newgame" was, now on
    // "menu_difficulty_difficult", which lights once it has seen it.
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(game.FindSprite("menu_difficulty_difficult")->GetAnimation(), 1);
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
    EXPECT_TRUE(Screen("Menu_difficulty_group"));

    ASSERT_TRUE(ClickOn("menu_difficulty_back"));
    EXPECT_TRUE(GroupShown(kDifficultyGroup, false));
    EXPECT_TRUE(GroupShown(kMainGroup, true));
    // The network entry stays hidden.
    EXPECT_TRUE(Hidden("menu_network"));
    // The new-game button comes back out of its Click state as idle.
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.MachineState("menu_newgame", 38), 0);
    EXPECT_EQ(game.FindSprite("menu_newgame")->GetAnimation(), 0);
    EXPECT_TRUE(Screen("Menu_after_back"));

    // And opens again.
    ASSERT_TRUE(ClickOn("menu_newgame"));
    EXPECT_TRUE(GroupShown(kDifficultyGroup, true));
}

// Each game of the difficulty group by its button.
struct GameCase {
    const char* button;
    const char* level;
};

class MenuGameTest : public MenuRoadTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(MenuGameTest, ItsButtonStartsTheGame) {
    ASSERT_TRUE(ClickOn("menu_newgame"));
    ASSERT_TRUE(ClickTo(GetParam().button, GetParam().level));
    // The pointer, where the button was, lights the spot under it.
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_TRUE(Screen(GetParam().level));
}

INSTANTIATE_TEST_SUITE_P(Difficulties, MenuGameTest,
                         ::testing::Values(GameCase{"menu_difficulty_easy", "Main_Game_Easy"},
                                           GameCase{"menu_difficulty_normal", "Main_Game"},
                                           GameCase{"menu_difficulty_difficult", "Main_Game_Difficult"},
                                           GameCase{"menu_survival_mode", "Survival_Mode"}),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.level); });

TEST_F(MenuRoadTest, QuitEndsTheProgramAfterItsClick) {
    game.Sounds().Clear();
    Sprite* quit = game.FindSprite("menu_quit");
    game.MoveMouseTo(quit->GetScreenX() + 150, quit->GetScreenY() + 22);
    ASSERT_TRUE(game.RunFrames(3));
    game.PressButton(0);
    // The click plays its sound; the program ends at the next pass.
    EXPECT_FALSE(game.RunFrames(2));
    EXPECT_TRUE(game.Quit());
    EXPECT_EQ(game.Sounds().Count("mclick"), 1u);
}

// The network entry starts hidden and no button shows it. Were it shown, it
// would open the network group, whose back button brings the main group back
// with the entry.
TEST_F(MenuRoadTest, TheHiddenNetworkEntryOpensTheNetworkGroupWhenShown) {
    Sprite* network = game.FindSprite("menu_network");
    ASSERT_NE(network, nullptr);
    network->SetVisible(1);
    network->SetInactive(0);
    ASSERT_TRUE(ClickOn("menu_network"));
    EXPECT_TRUE(GroupShown(kNetworkGroup, true));
    EXPECT_TRUE(Hidden("menu_network"));
    EXPECT_TRUE(GroupShown(kMainGroup, false));
    ASSERT_TRUE(ClickOn("menu_network_back"));
    EXPECT_TRUE(GroupShown(kNetworkGroup, false));
    EXPECT_TRUE(GroupShown(kMainGroup, true));
    EXPECT_TRUE(Shown("menu_network"));
    // Its "normal" entry is the normal game.
    ASSERT_TRUE(ClickOn("menu_network"));
    ASSERT_TRUE(ClickTo("menu_network_i", "Main_Game"));
}

// A press counts only once the button has seen the pointer (a press in the
// update that lights it is lost); a sub-menu button shown under the pointer
// waits for it too.
TEST_F(MenuRoadTest, APressCountsOnlyOnceTheButtonHasSeenThePointer) {
    Sprite* story = game.FindSprite("menu_story");
    game.MoveMouseTo(story->GetScreenX() + 150, story->GetScreenY() + 22);
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(3));
    game.ReleaseButton(0);
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(game.MachineState("menu_story", 37), 1);
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
    EXPECT_FALSE(TheApplicationGame->IsLevelChangePending());
    ASSERT_TRUE(ClickTo("menu_story", "story"));
}

// Page buttons: "previous" of instruct2 starts lit, so a press in the page's
// second update returns to instruct1 wherever the pointer is; from the third
// update it behaves as the others.
// (Full screen: the click's release reaches the devices during the
// fade-out, before the page starts.)
TEST_F(FullScreenMenuRoadTest, TheSecondPagesPreviousButtonStartsLit) {
    for (const int pressAt : {2, 3}) {
        SCOPED_TRACE(pressAt);
        ASSERT_TRUE(game.GoToLevel("instruct1"));
        ASSERT_TRUE(ClickOn("next"));
        // The pointer off every button.
        game.MoveMouseTo(500, 300);
        ASSERT_TRUE(game.RunUntil([&] { return game.CurrentLevelName() == "instruct2"; }, 200, "instruct2"));
        // The switch's pass ran the page's first update.
        ASSERT_TRUE(game.RunFrames(pressAt - 2));
        game.PressButton(0);
        ASSERT_TRUE(game.RunFrames(1));
        game.ReleaseButton(0);
        const bool back = TheApplicationGame->IsLevelChangePending();
        EXPECT_EQ(back, pressAt == 2);
        if (back) EXPECT_EQ(TheGame->GetCurrentLevelIndex(), FindLevelByName("instruct1")->number - 1);
        ASSERT_TRUE(game.RunFrames(1));
    }
}

// A press in the update in which the button no longer sees the pointer:
// the buttons that test the press first still click, the others let go.
struct LeavingCase {
    const char* level;
    const char* button;
    bool clicks;
};

class PageLeavingTest : public MenuRoadTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(PageLeavingTest, APressAsThePointerLeaves) {
    const LeavingCase& c = GetParam();
    ASSERT_TRUE(game.GoToLevel(c.level));
    Sprite* button = game.FindSprite(c.button);
    ASSERT_NE(button, nullptr);
    game.MoveMouseTo(button->GetScreenX() + 90, button->GetScreenY() + 20);
    ASSERT_TRUE(game.RunFrames(3));
    // Moved off: a button's collision step comes before the pointer follows
    // the mouse, so the button sees the touch in this update and the next,
    // and the press comes in the first update that sees none.
    game.MoveMouseTo(500, 300);
    ASSERT_TRUE(game.RunFrames(2));
    ASSERT_FALSE(TheApplicationGame->IsLevelChangePending());
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(TheApplicationGame->IsLevelChangePending(), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PageLeavingTest,
                         ::testing::Values(LeavingCase{"instruct1", "next", true},
                                           LeavingCase{"instruct2", "previous", true},
                                           LeavingCase{"instruct3", "previous", true},
                                           LeavingCase{"instruct1", "backtomenu", false},
                                           LeavingCase{"instruct2", "next", false},
                                           LeavingCase{"instruct4", "previous", false},
                                           LeavingCase{"story", "back", false}),
                         [](const ::testing::TestParamInfo<LeavingCase>& info) {
                             return std::string(info.param.level) + "_" + info.param.button;
                         });

}  // namespace
