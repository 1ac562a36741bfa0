/*
 * Checks how the game object moves between levels, and what a level does with its sprites, its
 * recording and its frame timing. The fixture's callbacks write to a shared log, and the tests
 * compare that log to prove the order: exit runs at the request, then unload, load and start run
 * at the switch. Requests take an index from 0, while Level and GoTo take the level's number from
 * 1. The last test takes the same switch apart into the steps that the application calls.
 */
#include <gtest/gtest.h>

#include "tests/world/LevelFixture.h"

using namespace level_test;

namespace {

using Log = std::vector<std::string>;

// The fixture has already made the first switch, so the history holds the one index 0 and no
// change is pending.
TEST_F(LevelTest, StartUpEntersTheFirstLevelWithoutExit) {
    EXPECT_EQ(CurrentLevel, Level(1));
    EXPECT_FALSE(TheGame->IsChangePending());
    EXPECT_EQ(TheGame->GetHistory(), std::vector<std::int32_t>{0});
}

// Each case starts from a fresh game in Opening, sends its requests and compares the state before
// the switch. If a change is pending, the switch is then run as well.
TEST_F(LevelTest, ChangeRequests) {
    struct Case {
        const char* what;
        std::vector<std::string> requests;  // "#i" for an index, else a name
        bool pending;
        std::int32_t target;
        Log log;
    };
    const std::vector<Case> cases = {
        {"by index", {"#2"}, true, 2, {"exit Opening"}},
        {"by name", {"Menu"}, true, 1, {"exit Opening"}},
        {"second request only replaces the target", {"#1", "#2"}, true, 2, {"exit Opening"}},
        {"index beyond the table", {"#3"}, false, 0, {}},
        {"negative index", {"#-1"}, false, 0, {}},
        {"unknown name", {"Nowhere"}, false, 0, {}},
        {"empty name", {""}, false, 0, {}},
        {"names are case-sensitive", {"menu"}, false, 0, {}},
        {"a bad request leaves a good one standing", {"Menu", "Nowhere"}, true, 1, {"exit Opening"}},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once and calls TearDown once at the end, so this
        // order keeps the calls paired.
        TearDown();
        SetUp();
        for (const std::string& r : c.requests) {
            // "#2" is sent as index 2 and "#-1" as -1. The test for an empty string comes first
            // because one case sends an empty name.
            if (!r.empty() && r[0] == '#')
                TheGame->RequestLevelChange(std::stoi(r.substr(1)));
            else
                TheGame->RequestLevelChangeByName(r.c_str());
        }
        EXPECT_EQ(TheGame->IsChangePending(), c.pending) << c.what;
        // An accepted request changes the index at once, before the switch; a refused one leaves
        // it at 0 or at the last good target.
        EXPECT_EQ(TheGame->GetCurrentLevelIndex(), c.target) << c.what;
        // The exit callback belongs to the request, and a second request does not run it again.
        EXPECT_EQ(G().log, c.log) << c.what;
        if (c.pending) {
            G().log.clear();
            TheGame->SwitchLevel();
            // The target is an index from 0 and Level takes a number from 1.
            EXPECT_EQ(CurrentLevel, Level(c.target + 1)) << c.what;
            EXPECT_EQ(G().log, Log({"unload Opening", "load " + CurrentLevel->name.str(),
                                    "start " + CurrentLevel->name.str()}))
                << c.what;
        }
    }
}

// Three requests are made from Menu, the last one inside GoTo, and exit is logged once. Opening,
// asked for in between, is never loaded.
TEST_F(LevelTest, ExitRunsOncePerVisit) {
    GoTo(2);
    G().log.clear();
    TheGame->RequestLevelChange(2);
    TheGame->RequestLevelChange(0);
    GoTo(3);
    EXPECT_EQ(G().log, Log({"exit Menu", "unload Menu", "load Main_Game", "start Main_Game"}));
    // The level just entered starts with the flag clear, so its own exit can still run.
    EXPECT_EQ(CurrentLevel->exitCalled, 0);
}

// The sprites, the behavior entries and the main character go when the level is left. The recorded
// frame stays with the level, though the recording itself is stopped.
TEST_F(LevelTest, LeavingALevelEmptiesItButKeepsItsRecording) {
    GoTo(3);
    ASSERT_EQ(SpriteCount(), 3u);
    ASSERT_NE(MainCharacter, nullptr);
    TheGame->StartRecording();
    TheGame->recording = 1;
    TheGame->RecordFrame({30}, 1, {1, 2, 0});
    GoTo(2);
    EXPECT_TRUE(Level(3)->IsEmpty());
    EXPECT_EQ(Level(3)->behavior.GetEntryCount(), 0);
    EXPECT_EQ(Level(3)->recording.KeyFrameCount(), 1u);
    EXPECT_EQ(MainCharacter, nullptr);
    EXPECT_FALSE(TheGame->recording);
}

TEST_F(LevelTest, SpritesAndMapsAreKeptInPriorityOrder) {
    GoTo(3);
    NodeList& list = CurrentLevel->DisplayList(1);
    ASSERT_EQ(list.GetCount(), 2u);
    // Priorities 10 then 9 were added: 9 goes first.
    EXPECT_EQ(static_cast<TestSprite*>(list.First())->priority, 9u);
    auto* same = new TestSprite();
    same->displayList = 1;
    same->priority = 9;
    ASSERT_TRUE(CurrentLevel->AddSprite(same));
    EXPECT_EQ(list.First(), same);  // before the sprites of equal priority
    // Ids run on across the display lists: the level start added three sprites, two to list 1 and
    // one to list 5.
    EXPECT_EQ(same->id, 4u);
    auto* outside = new TestSprite();
    outside->displayList = 16;
    EXPECT_FALSE(CurrentLevel->AddSprite(outside));  // refused and deleted
}

TEST_F(LevelTest, HistoryGrowsByTen) {
    // Odd turns go to level 2 and even ones to level 3, so each turn is a real change. The first
    // entry and 24 switches make 25 entries, which need a capacity of 30 when it grows in tens.
    // The last turn ends in level 2, index 1.
    for (int i = 0; i < 24; ++i) GoTo(i % 2 ? 2 : 3);
    EXPECT_EQ(TheGame->GetHistory().size(), 25u);
    EXPECT_EQ(TheGame->GetHistoryCapacity(), 30u);
    EXPECT_EQ(TheGame->GetHistoryPosition(), 24);
    // A request for the level already current adds nothing.
    TheGame->RequestLevelChange(1);
    TheGame->SwitchLevel();
    EXPECT_EQ(TheGame->GetHistory().size(), 25u);
}

// A level whose number is taken is refused and stays with the caller, who deletes it here.
// AddSprite differs: it deletes what it refuses.
TEST_F(LevelTest, LevelNumbersAreUnique) {
    auto* twin = new GameNode();
    twin->number = 2;
    twin->name = "Twin";
    EXPECT_FALSE(AddLevel(twin));
    EXPECT_EQ(FindLevelByName("Twin"), nullptr);
    delete twin;
    EXPECT_EQ(LevelList.GetCount(), 3u);
    // The list is in reverse order of adding.
    EXPECT_EQ(static_cast<GameNode*>(LevelList.First())->number, 1u);
}

// The period is 1000 divided by the rate, rounded down: 15 gives 66 and 60 gives 16. A rate of 0
// gives 1000 instead of a division by zero.
TEST_F(LevelTest, FrameRateAndTimers) {
    GoTo(3);
    CurrentLevel->SetFrameRate(15);
    EXPECT_EQ(CurrentLevel->GetFramePeriod(), 66u);
    EXPECT_EQ(CurrentLevelFrameRate(), 15u);
    CurrentLevel->SetFrameRate(0);
    EXPECT_EQ(CurrentLevel->GetFramePeriod(), 1000u);
    CurrentLevel->SetFrameRate(60);
    EXPECT_EQ(CurrentLevel->GetFramePeriod(), 16u);
    // The 40 elapsed exceed the period of 16, and the reported rate is the measured one, 1000 / 40
    // = 25.
    CurrentLevel->elapsed = 40;
    CurrentLevel->LimitFrameRate();
    EXPECT_EQ(CurrentLevel->GetFrameRate(), 25u);
}

}  // namespace

#include "engine/frame/LevelApplicationGame.h"

namespace {
// The lambda runs the switch in the order the steps need: the old level is unloaded and cleared
// before the requested one is selected and started. Exit is missing from the lambda because the
// request by name has already run it.
TEST_F(LevelTest, TheApplicationDrivesTheSwitchStepByStep) {
    LevelApplicationGame app;  // a fresh game object: level index 0 requested
    ASSERT_NE(TheGame, nullptr);
    app.SelectFirstLevel();
    EXPECT_EQ(CurrentLevel, Level(1));
    EXPECT_TRUE(app.IsLevelChangePending());
    auto switchLevel = [&] {
        app.UnloadCurrentLevel();
        app.StopRecording();
        app.ClearCurrentLevel();
        app.ClearLevelChangePending();
        app.UpdateLevelHistory();
        // Without a level to select there is nothing to start, so the switch ends here.
        if (!app.SelectRequestedLevel()) return;
        app.SetCursorVisible(false);
        app.StartCurrentLevel();
    };
    switchLevel();  // the first switch: no OnUnload
    TheGame->RequestLevelChangeByName("Main_Game");
    switchLevel();
    EXPECT_EQ(G().log, Log({"load Opening", "start Opening", "exit Opening", "unload Opening", "load Main_Game",
                            "start Main_Game"}));
    EXPECT_EQ(CurrentLevel, Level(3));
    EXPECT_FALSE(app.IsLevelChangePending());
    EXPECT_FALSE(app.IsNetworkLevel());
    EXPECT_EQ(TheGame->GetHistory(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(app.HasCurrentLevel());
    // Starts at -1 so that the 0 read afterwards must have been written by the call.
    float x = -1, y = -1;
    app.GetViewportPosition(&x, &y);
    EXPECT_EQ(x, 0.0f);
}
}  // namespace
