// Timekeeping on the real boards, run by the game file's timers once every
// 60 updates of their carriers: the game clock on its text from the level's
// first update, standing still while the path probe walks; the build
// countdown and the tick sound on their sprites while a build phase keeps
// them active, each timer keeping its count while its carrier is put away.
#include <gtest/gtest.h>

#include <vector>

#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

constexpr int kSecond = 60;  // updates

class GameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.GoToLevel("Main_Game"));
    }
    // The level's controller stops where it is (it would send the probe
    // after its welcome and release a wave once its build phase is over).
    void HoldController() { game.FindSprite("sprite_timer_controller")->SetInactive(1); }
    // Runs until the clock changes; the frames that took.
    int UntilClockChanges(int maxFrames) {
        const std::int32_t m = ClockMinutes, s = ClockSeconds;
        for (int n = 1; n <= maxFrames; ++n) {
            if (!game.RunFrames(1)) return -1;
            if (ClockMinutes != m || ClockSeconds != s) return n;
        }
        return -1;
    }
    void EnterWaveState(std::int32_t state) {
        game.FindSprite("sprite_timer_controller")->GetBehavior().SetStateMachineState(16, state);
    }

    GameHarness game{{.windowed = true}};
};

TEST_F(GameClockTest, TheClockRunsItsSecondsFromSixtyDownToOne) {
    HoldController();
    // From the level's start, before any wave.
    EXPECT_EQ(ClockMinutes, 9);
    EXPECT_EQ(ClockSeconds, 59);
    ASSERT_GT(UntilClockChanges(kSecond), 0);
    EXPECT_EQ(ClockMinutes, 9);
    EXPECT_EQ(ClockSeconds, 58);

    ClockSeconds = 2;
    struct Reading {
        std::int32_t minutes, seconds;
    };
    for (const Reading r : {Reading{9, 1}, Reading{8, 60}, Reading{8, 59}}) {
        EXPECT_EQ(UntilClockChanges(kSecond), kSecond);
        EXPECT_EQ(ClockMinutes, r.minutes);
        EXPECT_EQ(ClockSeconds, r.seconds);
    }
    // Nothing stops it at zero.
    ClockMinutes = 0;
    ClockSeconds = 1;
    EXPECT_EQ(UntilClockChanges(kSecond), kSecond);
    EXPECT_EQ(ClockMinutes, -1);
    EXPECT_EQ(ClockSeconds, 60);
}

TEST_F(GameClockTest, TheClockStandsStillWhileTheProbeWalksAndGoesOnInStep) {
    ASSERT_GT(UntilClockChanges(kSecond), 0);
    const std::int32_t seconds = ClockSeconds;
    // The probe sets off right after a tick and walks the board until its
    // exit parks it.
    Sprite* probe = game.FindSprite("antihax");
    probe->SetInactive(0);
    int walked = 0;
    while (!probe->IsInactive()) {
        ASSERT_LT(walked, 3000) << "the probe never left the board";
        ASSERT_TRUE(game.RunFrames(1));
        ++walked;
        ASSERT_EQ(ClockSeconds, seconds) << "after " << walked << " updates of the walk";
    }
    ASSERT_GT(walked, 2 * kSecond);
    // The text's timer ran on meanwhile: the clock goes on at its old beat.
    const int next = UntilClockChanges(kSecond);
    EXPECT_EQ((walked + next) % kSecond, 0) << walked << " + " << next;
    EXPECT_EQ(ClockSeconds, seconds - 1);
}

TEST_F(GameClockTest, TheBuildCountdownTakesItsThreeHundredUpdatesTickingEachSecond) {
    Sprite* timer = game.FindSprite("sprite_timer");
    Sprite* tick = game.FindSprite("clocktick");
    ASSERT_TRUE(timer->IsInactive());
    ASSERT_TRUE(tick->IsInactive());
    // Nothing counts or ticks while they are put away.
    game.Sounds().Clear();
    BuildCountdown = 5;
    ASSERT_TRUE(game.RunFrames(2 * kSecond));
    EXPECT_EQ(BuildCountdown, 5);
    EXPECT_EQ(game.Sounds().Count("ctick"), 0u);

    // Wave 2's build phase: the set-up puts the countdown at 5 and both
    // carriers on; their timers, fresh, run from the next update.
    EnterWaveState(13);
    ASSERT_TRUE(game.RunFrames(1));
    HoldController();
    ASSERT_EQ(BuildCountdown, 5);
    ASSERT_FALSE(timer->IsInactive());
    ASSERT_FALSE(tick->IsInactive());
    std::vector<int> decrements, ticks;
    for (int update = 1; update <= 300; ++update) {
        const std::int32_t before = BuildCountdown;
        const std::size_t ticked = game.Sounds().Count("ctick");
        ASSERT_TRUE(game.RunFrames(1));
        if (BuildCountdown != before) decrements.push_back(update);
        if (game.Sounds().Count("ctick") != ticked) ticks.push_back(update);
    }
    EXPECT_EQ(BuildCountdown, 0);
    EXPECT_EQ(decrements, (std::vector<int>{60, 120, 180, 240, 300}));
    EXPECT_EQ(ticks, decrements);
    // No floor under it.
    ASSERT_TRUE(game.RunFrames(kSecond));
    EXPECT_EQ(BuildCountdown, -1);
}

TEST_F(GameClockTest, AnInactiveCarrierKeepsItsTimersCount) {
    Sprite* timer = game.FindSprite("sprite_timer");
    EnterWaveState(13);  // wave 2's set-up: countdown and ticking on
    ASSERT_TRUE(game.RunUntil([] { return BuildCountdown == 4; }, 2 * kSecond, "the first second of the build"));
    // The updates the timer runs: the frames that begin with it active.
    int counted = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            counted += !timer->IsInactive();
            if (!game.RunFrames(1)) return false;
        }
        return true;
    };
    ASSERT_TRUE(run(20));
    EnterWaveState(16);  // wave 2 released: both put away
    ASSERT_TRUE(run(1));
    ASSERT_TRUE(timer->IsInactive());
    game.Sounds().Clear();
    ASSERT_TRUE(run(3 * kSecond));
    EXPECT_EQ(BuildCountdown, 4);
    EXPECT_EQ(game.Sounds().Count("ctick"), 0u);

    // Wave 3's set-up: the countdown starts at 5 again, but the timer goes on
    // from where it stopped, so its first second is short.
    for (int k = 1; k <= 10; ++k) game.FindSprite("Monster" + std::to_string(k))->SetInactive(1);
    EnterWaveState(19);
    ASSERT_TRUE(run(1));
    EXPECT_EQ(BuildCountdown, 5);
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (BuildCountdown == 4) return true;
            counted += !timer->IsInactive();
            return false;
        },
        2 * kSecond, "the short second"));
    EXPECT_EQ(counted, kSecond);
}

}  // namespace
