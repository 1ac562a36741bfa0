// Whole games on the real content, each from the level's start to its end
// page, played through the mouse and the keyboard as a player would: without
// towers until the lives run out; a win on each difficulty through all ten
// waves; a trap formation that the path check ends; survival to its end by
// lives and by its probe.
//
// The test hook: stronger tower auras (the aura damage is a game value that
// no reset touches). Five sphere towers beside the entry column then kill
// every monster of every wave there, so no wave waits for monsters walking
// the whole board. The damage stays at 500 or less per frame where a monster
// stands in reach of one tower at a time (the towers stand a row apart and
// reach 70 pixels): a dying monster is held at 0 and a hit below -500 would
// not count as a death.
//
// Each game is a test of its own, so they run side by side. What they cost
// in the sanitizer build, at some 6.5 ms a frame (each records its frames in
// the XML report): the lost game about 2,300 frames, each win about 13,100,
// the trap about 3,100, survival about 1,400, 5,700 and 4,700.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"
#include "support/Golden.h"

namespace {

using namespace GameVariables;

std::string Monster(int k) { return "Monster" + std::to_string(k); }

// The middle of spot R/CC of the 8 x 14 grid; the view never scrolls.
std::int32_t SpotX(int column) { return 59 + 64 * (column - 1) + 32; }
std::int32_t SpotY(int row) { return 132 + 64 * (row - 1) + 32; }

// The exit of the board is the bottom of column 14: a tower there leaves the
// walkers no way off, and they go round between it and the left wall.
constexpr int kTrapRow = 8, kTrapColumn = 14;

constexpr float kStrongAura = 250;
constexpr float kStrongestAura = 500;

class WholeGame : public ::testing::Test {
protected:
    void Open(const std::string& level) {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.GoToLevel(level));
        this->level = level;
    }
    // A sphere tower in place of the spot (kills may pay meanwhile, so the
    // spot's going tells, not the gold).
    void Build(int row, int column) {
        char spot[40];
        std::snprintf(spot, sizeof spot, "sphere_tower_placement_%d%02d", row, column);
        ASSERT_NE(game.FindSprite(spot), nullptr);
        ASSERT_TRUE(game.Click(SpotX(column), SpotY(row)));
        ASSERT_EQ(game.FindSprite(spot), nullptr) << "no tower on spot " << row << "/" << column;
    }
    // The towers beside the entry column, rows 1 to n.
    void BuildEntryColumnGuard(int n) {
        for (int row = 1; row <= n; ++row) Build(row, 2);
    }
    std::int32_t ControllerState() const { return game.MachineState("sprite_timer_controller", machine); }
    // Frames until the condition holds, keeping the states the controller
    // goes through in order.
    ::testing::AssertionResult PlayUntil(const std::function<bool()>& condition, int maxFrames, const std::string& what) {
        return game.RunUntil(
            [&] {
                const std::int32_t s = ControllerState();
                if (s >= 0 && (course.empty() || course.back() != s)) course.push_back(s);
                return condition();
            },
            maxFrames, what);
    }
    // Frames until the game's level is left; `each` runs after every frame
    // of the game's level.
    ::testing::AssertionResult PlayToTheEnd(int maxFrames, const std::function<void()>& each = {}) {
        return PlayUntil(
            [&] {
                if (game.CurrentLevelName() != level) return true;
                if (each) each();
                return false;
            },
            maxFrames, "the end of the game in " + level);
    }
    // The end page as shown once its fade-in is over, and the score it shows.
    // With a golden name, the page is also held to its picture.
    void ExpectEndPage(const std::string& page, std::int32_t score, const std::string& golden = {}) {
        ASSERT_TRUE(game.RunUntilLevelShown(page));
        EXPECT_EQ(Score, score);
        const Variable* shown = game.Text("score_value");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->ToInt(), score);
        EXPECT_EQ(std::string(shown->GetText()), std::to_string(score));
        if (!golden.empty()) EXPECT_TRUE(MatchesGolden(*game.Picture(), "game/" + golden));
        // What the game cost, in the test's XML report.
        RecordProperty("frames", static_cast<int>(game.FrameCount()));
    }

    GameHarness game;
    std::string level;
    std::int32_t machine = 16;
    std::vector<std::int32_t> course;
};

TEST_F(WholeGame, WithoutTowersTheLivesRunOutOnTheLosePageAndRGoesBackToTheMenu) {
    ASSERT_NO_FATAL_FAILURE(Open("Main_Game"));
    std::vector<std::int32_t> lives{Lives}, shown;
    ASSERT_TRUE(PlayToTheEnd(4000, [&] {
        if (Lives != lives.back()) lives.push_back(Lives);
        // Once the lives are gone, what the lives text shows in each frame.
        if (Lives <= 0) shown.push_back(game.Text("lives_actual")->ToInt());
    }));
    // Wave 1 came and its first five monsters walked off, one life each. The
    // text shows the 0 in the frame after the last loss, when its rule ends
    // the game and marks the end with -1, shown through the fade-out.
    EXPECT_EQ(course, (std::vector<std::int32_t>{29, 2, 5, 32, 9}));
    EXPECT_EQ(lives, (std::vector<std::int32_t>{5, 4, 3, 2, 1, 0, -1}));
    ASSERT_GT(shown.size(), 40u);
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[1], 0);
    EXPECT_TRUE(std::all_of(shown.begin() + 2, shown.end(), [](std::int32_t v) { return v == -1; }));
    // Nothing was killed: the score is the gold, below 100.
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage("End_Game_Lose", 50));

    // R: the menu, with the game reset (each value of the menu return is
    // checked in the controller tests).
    ASSERT_TRUE(game.TapKey(platform::keys::R));
    ASSERT_TRUE(game.RunUntilLevelShown("Menu"));
    EXPECT_EQ(Lives, 5);
    EXPECT_EQ(Score, 0);
}

struct Difficulty {
    const char* level;
    std::int32_t machine;
    const char* endPage;
    // The controller's states from its start to GameWon: the welcome, the
    // first check, wave 1's set-up, the closing of the bar, then each wave's
    // start, its check and the next set-up, the final check and the win.
    std::vector<std::int32_t> course;
    std::vector<std::int32_t> waveStarts;  // wave 1 first
};

const std::vector<std::int32_t> kCourseNormal = {29, 2,  5,  32, 9,  30, 13, 16, 33, 19, 21, 0,  22, 23, 3,  28, 31,
                                                 7,  34, 1,  11, 4,  8,  14, 12, 15, 17, 20, 18, 24, 25, 27, 6,  10};
const std::vector<std::int32_t> kCourseEasy = {31, 0,  4,  34, 8,  30, 11, 14, 33, 17, 20, 2,  22, 23, 6,  27, 29,
                                               10, 32, 1,  13, 5,  9,  16, 12, 15, 19, 21, 18, 24, 26, 28, 3,  7};

const Difficulty kDifficulties[] = {
    {"Main_Game", 16, "End_Game_Normal", kCourseNormal, {9, 16, 21, 23, 31, 1, 8, 15, 18, 27}},
    {"Main_Game_Easy", 17, "End_Game_Easy", kCourseEasy, {8, 14, 20, 23, 29, 1, 9, 15, 18, 28}},
    {"Main_Game_Difficult", 18, "End_Game_Difficult", kCourseNormal, {9, 16, 21, 23, 31, 1, 8, 15, 18, 27}},
};

void PrintTo(const Difficulty& d, std::ostream* os) { *os << d.level; }

class WinningGame : public WholeGame, public ::testing::WithParamInterface<Difficulty> {};

// Mid-game pictures of "Main_Game": the status bar's values as the game has
// changed them, in a build phase and in a path check.
void TakeMidGamePictures(GameHarness& game, std::int32_t state, std::int32_t updatesInState, int& taken) {
    // Wave 3's build phase two seconds in: the countdown at 3, the gold and
    // the score of two waves, the clock, the towers beside the entry.
    if (taken == 0 && state == 19 && updatesInState == 2 * 60 + 10) {
        EXPECT_EQ(Wave, 3);
        EXPECT_EQ(BuildCountdown, 3);
        EXPECT_TRUE(MatchesGolden(*game.Picture(), "game/main_game_wave3_build"));
        ++taken;
    }
    // The check after wave 5: the sign shows 6, the bar its message.
    if (taken == 1 && state == 7 && updatesInState == 120) {
        EXPECT_TRUE(MatchesGolden(*game.Picture(), "game/main_game_check_after_wave5"));
        ++taken;
    }
}

TEST_P(WinningGame, AllTenWavesAreKilledAndTheScoreTakesTheGoldAndTheClock) {
    const Difficulty& d = GetParam();
    machine = d.machine;
    ASSERT_NO_FATAL_FAILURE(Open(d.level));
    AuraDamage = kStrongAura;
    // The five towers the starting gold buys, built during the welcome.
    ASSERT_NO_FATAL_FAILURE(BuildEntryColumnGuard(5));
    EXPECT_EQ(Gold, 0);
    EXPECT_EQ(ControllerState(), d.course.front());

    std::vector<std::int32_t> wavesReleased, scoreAtRelease;
    std::int32_t scoreBefore = 0, lastState = -1, updatesInState = 0;
    bool won = false;
    int pictures = 0;
    ASSERT_TRUE(PlayToTheEnd(16000, [&] {
        const std::int32_t s = ControllerState();
        updatesInState = s == lastState ? updatesInState + 1 : 1;
        if (s != lastState) {
            const auto& starts = d.waveStarts;
            if (std::find(starts.begin(), starts.end(), s) != starts.end()) {
                wavesReleased.push_back(Wave);
                scoreAtRelease.push_back(Score);
                for (int k = 1; k <= 10; ++k) EXPECT_FALSE(game.FindSprite(Monster(k))->IsInactive()) << Wave;
            }
            if (s == d.course.back()) {
                // The win: the gold and the clock's seconds left, as they
                // stood when the state came, onto the score of the kills.
                EXPECT_EQ(Score, scoreBefore + Gold + ClockMinutes * 60 + ClockSeconds);
                won = true;
            }
        }
        if (!won) scoreBefore = Score;
        EXPECT_EQ(Lives, 5) << "a monster got through in wave " << Wave;
        if (d.machine == 16) TakeMidGamePictures(game, s, updatesInState, pictures);
        lastState = s;
    }));
    EXPECT_EQ(course, d.course);
    EXPECT_EQ(wavesReleased, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Each wave's ten monsters killed before the next: 8 points each.
    for (std::size_t w = 0; w < scoreAtRelease.size(); ++w) EXPECT_EQ(scoreAtRelease[w], 80 * static_cast<int>(w));
    ASSERT_TRUE(won);
    EXPECT_EQ(scoreBefore, 800);
    // The starting 50 went on the towers; 5 came with each of the hundred kills.
    EXPECT_EQ(Gold, 100 * 5);
    if (d.machine == 16) EXPECT_EQ(pictures, 2);
    const std::int32_t score = Score;
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage(d.endPage, score, d.machine == 16 ? "end_game_normal_score" : ""));
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WinningGame, ::testing::ValuesIn(kDifficulties),
                         [](const ::testing::TestParamInfo<Difficulty>& info) { return std::string(info.param.level); });

TEST_F(WholeGame, ATrapBuiltInABuildPhaseFailsTheNextPathCheck) {
    machine = 17;
    ASSERT_NO_FATAL_FAILURE(Open("Main_Game_Easy"));
    AuraDamage = kStrongAura;
    ASSERT_NO_FATAL_FAILURE(BuildEntryColumnGuard(4));
    // The first check passes; the trap goes in during wave 1's build phase.
    ASSERT_TRUE(PlayUntil([&] { return ControllerState() == 4; }, 1000, "wave 1's build phase"));
    ASSERT_NO_FATAL_FAILURE(Build(kTrapRow, kTrapColumn));
    // The wave dies beside the entry; then the probe is sent.
    Sprite* probe = game.FindSprite("antihax");
    std::int64_t checkBegan = -1, failed = -1;
    ASSERT_TRUE(PlayToTheEnd(5000, [&] {
        const std::int32_t s = ControllerState();
        if (s == 30 && checkBegan < 0) checkBegan = game.FrameCount();
        if (s == 25 && failed < 0) failed = game.FrameCount();
        if (s == 30) {
            EXPECT_FALSE(probe->IsInactive());
            EXPECT_LE(probe->GetScreenY(), 774) << "the probe got through";
        }
    }));
    EXPECT_EQ(course, (std::vector<std::int32_t>{31, 0, 4, 34, 8, 30, 25}));
    EXPECT_EQ(Lives, 5);
    // The Easy limit: the check fails on its update 1501.
    EXPECT_EQ(failed - checkBegan, 1500);
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage("End_Game_Hax", -5000, "end_game_hax_score"));
}

// ---- survival ----

class SurvivalGame : public WholeGame {
protected:
    void SetUp() override {
        machine = 19;
        ASSERT_NO_FATAL_FAILURE(Open("Survival_Mode"));
    }
};

TEST_F(SurvivalGame, TheTimelineReleasesAllAtOnceAndMonstersComeBackGrownUntilTheLivesEnd) {
    enum { kWelcomePause, kBuild, kRelease, kFailed, kStart, kClose };
    // The frames each state began on.
    std::vector<std::int64_t> began(6, -1);
    std::vector<float> maxHp(SurvivalMaxHp, SurvivalMaxHp + 10);
    int comebacks = 0;
    ASSERT_TRUE(PlayToTheEnd(3000, [&] {
        const std::int32_t s = ControllerState();
        if (s < 0) return;
        if (began[s] < 0) {
            began[s] = game.FrameCount();
            // The start's count is the updates since the level began.
            if (s == kStart) began[s] -= game.LocalVariable("sprite_timer_controller", 0)->ToInt() - 1;
            if (s == kRelease) {
                EXPECT_EQ(game.Sounds().Count("en3"), 1u);
                for (int k = 1; k <= 10; ++k) EXPECT_FALSE(game.FindSprite(Monster(k))->IsInactive());
                EXPECT_FALSE(game.FindSprite("antihax")->IsInactive());
                EXPECT_EQ(MonsterSpeed, 3.0f);
                EXPECT_TRUE(game.FindSprite("sprite_timer")->IsInactive());
            }
        }
        // Each monster that walks off comes back at the top, grown.
        for (int k = 0; k < 10; ++k)
            if (SurvivalMaxHp[k] != maxHp[k]) {
                EXPECT_FLOAT_EQ(SurvivalMaxHp[k], maxHp[k] + 500 * 0.1f + 500) << Monster(k + 1);
                EXPECT_FLOAT_EQ(SurvivalHp[k], SurvivalMaxHp[k]);
                Sprite* m = game.FindSprite(Monster(k + 1));
                EXPECT_FALSE(m->IsInactive());
                EXPECT_LT(m->GetY(), -800);
                maxHp[k] = SurvivalMaxHp[k];
                ++comebacks;
            }
    }));
    // One for each life lost, also those lost in the fade-out after the
    // end (the end itself set the lives from 0 to -1).
    EXPECT_EQ(comebacks, 5 - (Lives + 1));
    // Start, welcome pause, build, closing, release: 240, 60, five seconds.
    EXPECT_EQ(course, (std::vector<std::int32_t>{kStart, kWelcomePause, kBuild, kClose, kRelease}));
    EXPECT_EQ(began[kWelcomePause] - began[kStart], 240);
    EXPECT_EQ(began[kBuild] - began[kWelcomePause], 60);
    EXPECT_EQ(began[kClose] - began[kBuild], 300);
    EXPECT_GT(began[kRelease], began[kClose]);
    EXPECT_EQ(began[kFailed], -1);
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage("End_Game_Surv", 0));
}

TEST_F(SurvivalGame, AHundredKillsThenTheLivesGiveTheHundredPage) {
    AuraDamage = kStrongestAura;
    // The towers the gold buys, one more whenever the kills pay for it.
    int built = 0;
    auto buildWhatTheGoldBuys = [&] {
        while (Gold >= 10 && built < 8) {
            ++built;
            ASSERT_NO_FATAL_FAILURE(Build(built, 2));
        }
    };
    ASSERT_NO_FATAL_FAILURE(buildWhatTheGoldBuys());
    EXPECT_EQ(built, 3);
    // Kills pay 1 point and 5 gold; the towers hold until the hundredth.
    while (Score < 100) {
        ASSERT_NE(game.CurrentLevelName(), "End_Game_Surv") << "lives lost at score " << Score;
        ASSERT_TRUE(game.RunFrames(30));
        ASSERT_EQ(Lives, 5) << "at score " << Score;
        ASSERT_NO_FATAL_FAILURE(buildWhatTheGoldBuys());
        ASSERT_LT(game.FrameCount(), 9000);
    }
    EXPECT_EQ(built, 8);
    // Each death grew its monster's hit points for its next trip, and
    // "Monster10"'s deaths raised the growth with the score.
    for (int k = 0; k < 10; ++k) EXPECT_GT(SurvivalMaxHp[k], 5000) << Monster(k + 1);
    EXPECT_GT(HpGrowth, 5.0f);
    // The hook off: the monsters walk through and the lives run out.
    AuraDamage = 0;
    const std::int32_t score = Score;
    ASSERT_TRUE(PlayToTheEnd(3000));
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage("End_Game_Surv100", score));
}

TEST_F(SurvivalGame, AProbeTrappedForThirtySixHundredUpdatesOnTheScreenEndsTheGame) {
    // In the build phase the exit is closed; monsters and probe go round.
    ASSERT_NO_FATAL_FAILURE(Build(kTrapRow, kTrapColumn));
    Sprite* probe = game.FindSprite("antihax");
    std::int64_t released = -1, failed = -1;
    std::int32_t countAtFailure = -1;
    ASSERT_TRUE(PlayToTheEnd(6000, [&] {
        const std::int32_t s = ControllerState();
        if (s == 2 && released < 0) released = game.FrameCount();
        if (s == 3 && failed < 0) {
            failed = game.FrameCount();
            countAtFailure = game.LocalVariable("antihax", 0)->ToInt();
        }
        if (released >= 0) EXPECT_LE(probe->GetScreenY(), 774) << "the probe got through";
    }));
    EXPECT_EQ(course, (std::vector<std::int32_t>{4, 0, 1, 5, 2, 3}));
    // 3600 updates counted on the screen (the probe counts once more in the
    // update that ends the game), after those it spent coming down to it.
    EXPECT_GE(countAtFailure, 3600);
    EXPECT_LE(countAtFailure, 3601);
    EXPECT_GT(failed - released, 3600 + 300);
    EXPECT_EQ(Lives, 5);
    ASSERT_NO_FATAL_FAILURE(ExpectEndPage("End_Game_Hax", -5000));
}

}  // namespace
