// The controllers, the HUD texts and the game keys on the real levels, in
// the pieces a whole game passes too quickly to look at: the first four
// seconds, a path check's minimum and the final check's lack of one, the
// win's arithmetic, what clears a wave and ends a build phase, the lives
// rule, R, Q and W, and what the texts show. Where a test needs the
// controller in a later state, it puts it there as its transitions would,
// with the monsters parked as their deaths and exits would leave them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Variable.h"
#include "engine/platform/Image.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

using namespace GameVariables;

std::string Monster(int k) { return "Monster" + std::to_string(k); }

class GameControllerTest : public ::testing::Test {
protected:
    ::testing::AssertionResult Open(const std::string& level) {
        if (!game.Started())
            if (auto started = game.Start(); !started) return started;
        return game.GoToLevel(level);
    }
    Sprite* Controller() { return game.FindSprite("sprite_timer_controller"); }
    void Enter(std::int32_t machine, std::int32_t state) {
        Controller()->GetBehavior().SetStateMachineState(machine, state);
    }
    void ParkMonsters() {
        for (int k = 1; k <= 10; ++k) game.FindSprite(Monster(k))->SetInactive(1);
    }
    // The probe just below the bottom of the screen: its exit parks it at
    // its next update.
    void ProbeToTheExit() { game.FindSprite("antihax")->SetPosition(910, 780); }
    bool Active(const char* name) { return !game.FindSprite(name)->IsInactive(); }

    GameHarness game;
};

TEST_F(GameControllerTest, EveryStateAndConditionOfTheFourControllersAndEveryTextAndKeyHasItsFunction) {
    ASSERT_TRUE(game.Start());
    for (const std::int32_t n : {16, 17, 18, 19}) {
        SCOPED_TRACE("state machine " + std::to_string(n));
        const StateMachine* machine = StateMachineTable[n];
        ASSERT_NE(machine, nullptr);
        for (std::int32_t s = 0; s < machine->GetStateCount(); ++s) {
            EXPECT_NE(machine->GetState(s)->function, nullptr) << "state " << s;
            for (const Transition& t : machine->GetState(s)->transitions) EXPECT_NE(t.condition, nullptr);
        }
    }
    std::vector<std::int32_t> behaviours = {45, 46, 47, 50, 53, 61, 62, 100, 105, 106};
    for (std::int32_t i = 23; i <= 42; ++i) behaviours.push_back(i);
    for (const std::int32_t i : behaviours) EXPECT_NE(GetBehaviorFunction(i), nullptr) << i;
}

// Frame by frame in a window (no fade-in), counted from the level's first
// update.
TEST(GameControllerStartTest, TheWelcomeShowsOnceTheBarIsOpenAndTheFirstCheckBeginsOnUpdate241) {
    GameHarness game{{.windowed = true}};
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game_Easy"));
    Variable& count = *game.LocalVariable("sprite_timer_controller", 0);
    const std::int64_t firstUpdate = game.FrameCount() - count.ToInt() + 1;
    std::int64_t welcome = -1, barOpen = -1, sent = -1;
    Sprite* bar = game.FindSprite("statusbar");
    Sprite* probe = game.FindSprite("antihax");
    ASSERT_TRUE(game.RunUntil(
        [&] {
            const std::int64_t update = game.FrameCount() - firstUpdate + 1;
            if (barOpen < 0 && bar->GetAnimation() == 3) barOpen = update;
            if (welcome < 0 && !game.Text("statusbar_welcome")->hidden) welcome = update;
            if (sent < 0 && !probe->IsInactive()) sent = update;
            return sent > 0;
        },
        400, "the first check"));
    // Once the bar's opening has shown its five frames of four updates.
    EXPECT_EQ(barOpen, welcome);
    EXPECT_GE(welcome, 20);
    EXPECT_LE(welcome, 30);
    EXPECT_EQ(sent, 241);
    EXPECT_EQ(count.ToInt(), 240);
    EXPECT_EQ(game.MachineState("sprite_timer_controller", 17), 0);
    EXPECT_TRUE(game.Text("statusbar_welcome")->hidden);
    EXPECT_FALSE(game.Text("statusbar_checkinghax")->hidden);
    EXPECT_FALSE(game.FindSprite("sign")->IsInactive());
    EXPECT_EQ(Gold, 50);
    EXPECT_EQ(Wave, 1);
}

TEST_F(GameControllerTest, ACheckLastsItsMinimumButTheFinalCheckPassesAtOnceAndTheWinAddsGoldAndClock) {
    ASSERT_TRUE(Open("Main_Game"));
    ParkMonsters();
    for (float& hp : MonsterHp) hp = -1000;
    // The check after wave 3, with a probe that is gone at once.
    Enter(16, 0);
    ASSERT_TRUE(game.RunFrames(1));
    Sprite* sign = game.FindSprite("sign");
    EXPECT_EQ(sign->GetAnimation(), 3);
    EXPECT_TRUE(sign->visible);
    EXPECT_TRUE(Active("antihax"));
    EXPECT_TRUE(Active("statusbar"));
    EXPECT_EQ(game.FindSprite("statusbar")->GetAnimation(), 1);
    ProbeToTheExit();
    ASSERT_TRUE(game.RunFrames(1));
    ASSERT_FALSE(Active("antihax"));
    // Transitions first: in the check's update n + 1 the counter holds n.
    int updates = 2;
    bool told = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (game.MachineState("sprite_timer_controller", 16) != 0) return true;
            ++updates;
            // The bar opens again and tells what is checked.
            told = told || !game.Text("statusbar_checkinghax")->hidden;
            return false;
        },
        400, "the check passed"));
    EXPECT_EQ(updates, 181);
    EXPECT_TRUE(told);
    // On to wave 4's set-up.
    EXPECT_EQ(game.MachineState("sprite_timer_controller", 16), 22);
    EXPECT_EQ(Wave, 4);

    // The final check: passed on the first update after the probe is parked.
    struct Case {
        std::int32_t score, gold, minutes, seconds, expected;
    };
    // A loaded game may hold any values: the score stops at its limit.
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    for (const Case c : {Case{900, 120, 3, 15, 1215}, Case{900, 120, -1, 30, 990}, Case{kTop - 100, 120, 9, 59, kTop}}) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(Open("Main_Game"));
        ParkMonsters();
        Enter(16, 6);
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_TRUE(Active("antihax"));
        ProbeToTheExit();
        ASSERT_TRUE(game.RunFrames(1));
        ASSERT_FALSE(Active("antihax"));
        Score = c.score;
        Gold = c.gold;
        ClockMinutes = c.minutes;
        ClockSeconds = c.seconds;
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_EQ(game.MachineState("sprite_timer_controller", 16), 10);
        // (The clock's tick of this update, if one came, counts.)
        const std::int64_t sum = std::int64_t{c.score} + c.gold + std::int64_t{ClockMinutes} * 60 + ClockSeconds;
        EXPECT_EQ(Score, std::min<std::int64_t>(sum, kTop));
        EXPECT_NEAR(Score, c.expected, 1);
        ASSERT_TRUE(game.RunUntilLevelShown("End_Game_Normal"));
        EXPECT_EQ(game.Text("score_value")->ToInt(), Score);
    }
}

TEST_F(GameControllerTest, AWaveClearsOnlyWithEveryMonsterKilledOrEscapedAndABuildEndsAtExactlyZero) {
    ASSERT_TRUE(Open("Main_Game_Difficult"));
    // Wave 6 released; its monsters parked as deaths and exits leave them.
    Enter(18, 1);
    ASSERT_TRUE(game.RunFrames(1));
    ParkMonsters();
    struct Case {
        const char* what;
        std::vector<float> hp;
        bool cleared;
    };
    std::vector<float> nineAndOneDying(9, -1000.0f);
    nineAndOneDying.push_back(-1.0f);
    std::vector<float> killedAndEscaped(5, -1000.0f);
    killedAndEscaped.insert(killedAndEscaped.end(), 5, -600.0f);
    std::vector<float> nearlyEscaped(killedAndEscaped);
    nearlyEscaped[7] = -600.5f;
    const Case cases[] = {
        {"a death not yet handled", nineAndOneDying, false},
        {"a value near escaped", nearlyEscaped, false},
        {"five killed, five escaped", killedAndEscaped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::copy(c.hp.begin(), c.hp.end(), MonsterHp);
        ASSERT_TRUE(game.RunFrames(3));
        EXPECT_EQ(game.MachineState("sprite_timer_controller", 18), c.cleared ? 11 : 1);
    }

    // Wave 2's build phase ends when the countdown is exactly 0.
    ASSERT_TRUE(Open("Main_Game_Difficult"));
    Enter(18, 13);
    ASSERT_TRUE(game.RunFrames(1));
    BuildCountdown = -1;
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(game.MachineState("sprite_timer_controller", 18), 13);
    BuildCountdown = 0;
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(game.MachineState("sprite_timer_controller", 18), 16);
}

TEST_F(GameControllerTest, TheLivesEndTheGameAtZeroOrBelowOnceOnThePageTheScoreGives) {
    struct Case {
        const char* what;
        const char* level;
        std::int32_t score, gold, lives;
        bool failedCheckFirst;
        const char* page;
        std::int32_t finalScore;
    };
    const Case cases[] = {
        {"gold takes the score to 100", "Main_Game", 40, 60, 0, false, "End_Game_Lose100", 100},
        {"gold leaves it at 99", "Main_Game_Easy", 40, 59, 0, false, "End_Game_Lose", 99},
        {"two losses at one life", "Main_Game_Difficult", 0, 50, -1, false, "End_Game_Lose", 50},
        {"survival below 100, no gold", "Survival_Mode", 99, 30, 0, false, "End_Game_Surv", 99},
        {"survival at 100", "Survival_Mode", 100, 30, 0, false, "End_Game_Surv100", 100},
        // The failed check asked for another level first: the lives take the
        // difficulties' branch and replace the page.
        {"survival after a failed check", "Survival_Mode", 0, 30, 0, true, "End_Game_Lose", -5000 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From the menu, as the end pages' R leads there.
        if (game.Started()) {
            ASSERT_TRUE(game.TapKey(platform::keys::R));
            ASSERT_TRUE(game.RunUntilLevelShown("Menu"));
        }
        ASSERT_TRUE(Open(c.level));
        if (c.failedCheckFirst) {
            Enter(19, 3);
            ASSERT_TRUE(game.RunFrames(1));
            ASSERT_EQ(Score, -5000);
        } else {
            Score = c.score;
        }
        Gold = c.gold;
        Lives = c.lives;
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_EQ(Lives, -1);
        EXPECT_EQ(game.Text("lives_actual")->ToInt(), c.lives);
        EXPECT_EQ(Score, c.finalScore);
        // Through the fade-out the rule stays quiet, also at -1.
        ASSERT_TRUE(game.RunUntilLevelShown(c.page));
        EXPECT_EQ(Score, c.finalScore);
        EXPECT_EQ(game.Text("score_value")->ToInt(), c.finalScore);
    }
}

TEST_F(GameControllerTest, RGoesBackToTheMenuWithTheMenuValuesFromEveryLevelThatCarriesIt) {
    for (const char* level : {"Main_Game", "Survival_Mode", "End_Game_Hax", "End_Game_Surv100"}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Open(level));
        Gold = 7;
        Lives = 2;
        Score = 321;
        Wave = 6;
        ClockMinutes = 3;
        ASSERT_TRUE(game.TapKey(platform::keys::R));
        ASSERT_TRUE(game.RunUntilLevelShown("Menu"));
        EXPECT_EQ(Gold, 50);
        EXPECT_EQ(Lives, 5);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(Wave, 1);
        EXPECT_EQ(BuildCountdown, 10);
        // (A game's clock may tick on through the fade-out.)
        EXPECT_EQ(ClockMinutes, 9);
        EXPECT_GE(ClockSeconds, 58);
        EXPECT_FLOAT_EQ(SurvivalMaxHp[9], 50 + 25 * 9);
    }
    // The menu itself carries no R.
    Gold = 7;
    ASSERT_TRUE(game.TapKey(platform::keys::R));
    ASSERT_TRUE(game.RunFrames(60));
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
    EXPECT_EQ(Gold, 7);
}

TEST_F(GameControllerTest, QAndWSaveThePictureInTheCurrentDirectoryAndAFailedWriteIsAnErrorBox) {
    TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{before};
    ASSERT_TRUE(Open("Menu"));
    // Over a file of that name, the new picture takes its place whole.
    dir.Write("YourNameHere-FORM.jpg", {1, 2, 3});
    ASSERT_TRUE(game.TapKey(platform::keys::Q));
    ASSERT_TRUE(game.RunFrames(1));
    ASSERT_TRUE(game.TapKey(platform::keys::W));
    ASSERT_TRUE(game.RunFrames(1));
    for (const char* name : {"YourNameHere-FORM.jpg", "YourNameHere-HOF.jpg"}) {
        SCOPED_TRACE(name);
        auto shot = platform::ReadJpeg(dir / name);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Width(), 1024);
        EXPECT_EQ(shot->Height(), 768);
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"YourNameHere-FORM.jpg", "YourNameHere-HOF.jpg"}));
    EXPECT_TRUE(game.Video().ScriptedDialogs().Errors().empty());

    // A place that cannot take the file: the player is told, the game goes on.
    std::filesystem::remove(dir / "YourNameHere-HOF.jpg");
    std::filesystem::create_directory(dir / "YourNameHere-HOF.jpg");
    ASSERT_TRUE(game.TapKey(platform::keys::W));
    ASSERT_TRUE(game.RunFrames(1));
    const auto& errors = game.Video().ScriptedDialogs().Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Error");
    EXPECT_NE(errors[0].second.find("YourNameHere-HOF.jpg"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "YourNameHere-HOF.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "YourNameHere-HOF.jpg.tmp"));
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.CurrentLevelName(), "Menu");
}

TEST_F(GameControllerTest, TheTextsShowTheValuesAndTheLabelsRideOnTheirMonsters) {
    ASSERT_TRUE(Open("Main_Game"));
    Gold = 123;
    Lives = 4;
    Score = 456;
    Wave = 7;
    BuildCountdown = 2;
    ClockMinutes = 8;
    ClockSeconds = 60;
    Sprite* m = game.FindSprite("Monster4");
    m->SetPosition(300, 200);
    MonsterHp[3] = 1234.75f;
    ASSERT_TRUE(game.RunFrames(1));
    struct Shown {
        const char* text;
        std::int32_t value;
    };
    for (const Shown s : {Shown{"gold_actual", 123}, Shown{"lives_actual", 4}, Shown{"score_actual", 456},
                          Shown{"wave_actual", 7}, Shown{"timer_actual", 2}, Shown{"timehr_actual", 8},
                          Shown{"timemin_actual", 60}}) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(std::string(game.Text(s.text)->GetText()), std::to_string(s.value));
    }
    const Variable* label = game.Text("Monsterhp_4text");
    EXPECT_EQ(std::string(label->GetText()), "1235");
    EXPECT_EQ(label->frame.left, static_cast<std::int32_t>(m->GetX() + m->GetHotPointX(1)));
    EXPECT_EQ(label->frame.top, static_cast<std::int32_t>(m->GetY() + m->GetHotPointY(1)));

    // Survival's labels read the survival hit points.
    ASSERT_TRUE(Open("Survival_Mode"));
    SurvivalHp[9] = 777;
    MonsterHp[9] = 1;
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(std::string(game.Text("Monsterhp_10text")->GetText()), "777");
}

TEST_F(GameControllerTest, ANewGameClearsTheDeathsLeftBeingHandledSoTheFirstKillPays) {
    // A monster was dying when the last game ended.
    DeathHandled[3] = 1;
    ASSERT_TRUE(Open("Main_Game"));
    for (const std::int32_t d : DeathHandled) EXPECT_EQ(d, 0);
    Sprite* m = game.FindSprite("Monster4");
    m->SetInactive(0);
    MonsterHp[3] = -1;
    const std::int32_t gold = Gold, score = Score;
    ASSERT_TRUE(game.RunUntil([m] { return m->IsInactive(); }, 200, "Monster4 dead"));
    EXPECT_EQ(Gold, gold + 5);
    EXPECT_EQ(Score, score + 8);
}

}  // namespace
