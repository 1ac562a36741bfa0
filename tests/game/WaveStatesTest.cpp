// The wave states of the three difficulties' controllers on their real
// levels: each set-up draws the ten monsters' hit points from its wave's
// seven values in name order, lines the monsters up in the wave's column and
// look and opens the build phase; each start wakes them at the wave's speed
// with the sound of the incoming wave. The harness puts the controller into
// each wave's states (as its transitions will) and parks the monsters after
// each wave (as their deaths and exits will); the frame runs the states.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

std::string Monster(int k) { return "Monster" + std::to_string(k); }

struct Difficulty {
    const char* level;
    std::int32_t machine;
    // The controller's state of each wave's set-up and start, wave 1 first.
    std::int32_t setup[10];
    std::int32_t start[10];
    // Each wave's seven hit-point values.
    float hitPoints[10][7];
};

const Difficulty kDifficulties[] = {
    {"Main_Game",
     16,
     {5, 13, 19, 22, 28, 34, 4, 12, 20, 25},
     {9, 16, 21, 23, 31, 1, 8, 15, 18, 27},
     {{600, 625, 650, 675, 700, 725, 750},
      {1200, 1225, 1250, 1275, 1300, 1325, 1350},
      {1800, 1825, 1850, 1875, 1900, 1925, 1950},
      {2400, 2425, 2450, 2475, 2500, 2525, 2550},
      {3000, 3025, 3050, 3075, 3100, 3125, 3150},
      {3600, 3625, 3650, 3675, 3700, 3725, 3750},
      {4200, 4225, 4250, 4275, 4300, 4325, 4350},
      {4800, 4825, 4850, 4875, 4900, 4925, 4950},
      {5400, 5425, 5450, 5475, 5500, 5525, 5550},
      {6000, 6025, 6050, 6075, 6100, 6125, 6150}}},
    {"Main_Game_Easy",
     17,
     {4, 11, 17, 22, 27, 32, 5, 12, 21, 26},
     {8, 14, 20, 23, 29, 1, 9, 15, 18, 28},
     {{400, 450, 350, 500, 200, 375, 275},
      {900, 950, 850, 1000, 800, 975, 825},
      {1500, 1550, 1450, 1600, 1400, 1575, 1425},
      {2000, 2050, 1950, 2100, 2300, 2075, 1925},
      {2500, 2550, 2450, 2600, 2400, 2575, 2425},
      {3000, 3050, 2950, 3100, 2900, 3075, 2925},
      {3500, 3550, 3450, 3600, 3400, 3575, 3425},
      {4000, 4050, 3950, 4100, 3900, 4075, 3925},
      {4500, 4550, 4450, 4600, 4400, 4575, 4425},
      {5000, 5050, 4950, 5100, 4900, 5075, 4925}}},
    {"Main_Game_Difficult",
     18,
     {5, 13, 19, 22, 28, 34, 4, 12, 20, 25},
     {9, 16, 21, 23, 31, 1, 8, 15, 18, 27},
     {{800, 850, 750, 900, 700, 875, 725},
      {1500, 1550, 1450, 1600, 1400, 1575, 1425},
      {2200, 2250, 2150, 2300, 2100, 2275, 2125},
      {2900, 2950, 2850, 3000, 2800, 2975, 2825},
      {3600, 3650, 3550, 3700, 3500, 3675, 3525},
      {4100, 4150, 4050, 4200, 4000, 4175, 4025},
      {4800, 4850, 4750, 4900, 4700, 4875, 4725},
      {5500, 5550, 5450, 5600, 5400, 5575, 5425},
      {6200, 6250, 6150, 6300, 6100, 6275, 6125},
      {7000, 7050, 6950, 7100, 6900, 7075, 6925}}},
};

// The same in the three difficulties.
struct WaveRow {
    float spacing, setupSpeed, startSpeed;
};
constexpr WaveRow kWaves[10] = {
    {100, 1.5f, 1.5f}, {100, 1.5f, 1.5f}, {150, 1.5f, 2.0f}, {150, 2.0f, 2.0f}, {200, 2.0f, 3.0f},
    {200, 3.0f, 3.0f}, {250, 3.0f, 4.0f}, {250, 4.0f, 4.0f}, {300, 4.0f, 5.0f}, {350, 5.0f, 6.0f},
};

class WaveStatesTest : public ::testing::TestWithParam<Difficulty> {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.GoToLevel(GetParam().level));
        controller = game.FindSprite("sprite_timer_controller");
        ASSERT_NE(controller, nullptr);
    }
    // The controller enters the state in its next update.
    void Enter(std::int32_t state) { controller->GetBehavior().SetStateMachineState(GetParam().machine, state); }
    bool Active(const char* name) {
        Sprite* s = game.FindSprite(name);
        return s && !s->IsInactive();
    }

    GameHarness game{{.windowed = true}};
    Sprite* controller = nullptr;
};

TEST_P(WaveStatesTest, EachWaveIsSetUpAndReleasedWithItsColumnLookSpeedAndHitPoints) {
    const Difficulty& d = GetParam();
    for (int wave = 1; wave <= 10; ++wave) {
        SCOPED_TRACE(testing::Message() << d.level << " wave " << wave);
        const WaveRow& row = kWaves[wave - 1];
        const float* set = d.hitPoints[wave - 1];

        // What a fixed seed draws, in name order.
        const std::uint32_t seed = 1000 + static_cast<std::uint32_t>(wave);
        SeedRandom(seed);
        float expected[10];
        for (float& hp : expected) hp = set[RandomInt(7)];
        SeedRandom(seed);
        Enter(d.setup[wave - 1]);
        ASSERT_TRUE(game.RunFrames(1));
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE(Monster(k));
            EXPECT_FLOAT_EQ(MonsterHp[k - 1], expected[k - 1]);
            EXPECT_TRUE(std::find(set, set + 7, MonsterHp[k - 1]) != set + 7);
            Sprite* m = game.FindSprite(Monster(k));
            EXPECT_TRUE(m->IsInactive());
            EXPECT_FLOAT_EQ(m->GetX(), 77);
            // Wave 1 stands in the scene's column, in the first look.
            const float top = wave == 1 ? -50 : -100;
            EXPECT_FLOAT_EQ(m->GetY(), top - row.spacing * static_cast<float>(k - 1));
            // The wave's walk, shown once the monster is awake.
            EXPECT_EQ(m->requestedAnimation, 3 * (wave - 1));
        }
        EXPECT_EQ(Wave, wave);
        EXPECT_EQ(BuildCountdown, 5);
        EXPECT_FLOAT_EQ(MonsterSpeed, row.setupSpeed);
        EXPECT_TRUE(Active("sprite_timer"));
        EXPECT_TRUE(Active("clocktick"));
        EXPECT_FALSE(game.FindSprite("sign")->visible);
        EXPECT_TRUE(game.Text("statusbar_checkinghax")->hidden);
        // Only the first build phase explains itself.
        if (wave == 1) EXPECT_FALSE(game.Text("statusbar_10secs")->hidden);
        if (wave > 1) EXPECT_EQ(game.FindSprite("statusbar")->GetAnimation(), 2);

        game.Sounds().Clear();
        Enter(d.start[wave - 1]);
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_EQ(game.Sounds().Count(wave == 1 ? "en1" : "en2"), 1u);
        for (int k = 1; k <= 10; ++k) {
            SCOPED_TRACE(Monster(k));
            Sprite* m = game.FindSprite(Monster(k));
            EXPECT_FALSE(m->IsInactive());
            EXPECT_FLOAT_EQ(m->GetSpeed(), row.startSpeed);
            EXPECT_EQ(m->GetAnimation(), 3 * (wave - 1));
        }
        EXPECT_FLOAT_EQ(MonsterSpeed, row.startSpeed);
        EXPECT_EQ(MonsterAnimation, 3 * (wave - 1) + 1);
        EXPECT_FALSE(Active("sprite_timer"));
        // Before wave 1 the ticking stops with the status bar, not here.
        EXPECT_EQ(Active("clocktick"), wave == 1);
        EXPECT_EQ(Wave, wave);

        // The wave is over: its monsters parked wherever they were.
        for (int k = 1; k <= 10; ++k) {
            game.FindSprite(Monster(k))->SetInactive(1);
            MonsterHp[k - 1] = -1000;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WaveStatesTest, ::testing::ValuesIn(kDifficulties),
                         [](const ::testing::TestParamInfo<Difficulty>& info) {
                             return std::string(info.param.level);
                         });

// Every slot of a wave's set draws alike, and nothing outside it comes: over
// many set-ups of the easy game's first wave all seven values come up, 300
// (which the pattern of the other sets would give) never.
TEST(WaveSetupDrawTest, TheEasyFirstWaveDrawsOnlyItsOwnSevenValues) {
    GameHarness game({.windowed = true});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game_Easy"));
    Sprite* controller = game.FindSprite("sprite_timer_controller");
    const float set[7] = {400, 450, 350, 500, 200, 375, 275};
    int seen[7] = {};
    SeedRandom(4242);
    for (int round = 0; round < 20; ++round) {
        controller->GetBehavior().SetStateMachineState(17, 4);
        ASSERT_TRUE(game.RunFrames(1));
        for (float hp : MonsterHp) {
            const float* at = std::find(set, set + 7, hp);
            ASSERT_NE(at, set + 7) << hp;
            ++seen[at - set];
        }
    }
    for (int i = 0; i < 7; ++i) EXPECT_GT(seen[i], 0) << set[i];
}

// The status bar that the path check opened closes at the start of a later
// wave's build phase: it plays its closing animation and is put away.
TEST(WaveSetupDrawTest, ALaterWavesSetUpClosesTheStatusBar) {
    GameHarness game({.windowed = true});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    Sprite* bar = game.FindSprite("statusbar");
    bar->SetAnimation(3);  // open, as the path check leaves it
    ASSERT_TRUE(game.RunFrames(2));
    game.FindSprite("sprite_timer_controller")->GetBehavior().SetStateMachineState(16, 13);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(bar->GetAnimation(), 2);
    EXPECT_FALSE(bar->IsInactive());
    ASSERT_TRUE(game.RunUntil([&] { return bar->IsInactive(); }, 60, "the status bar closed"));
    // Put away with the closed look asked for, shown when it is next opened.
    EXPECT_EQ(bar->requestedAnimation, 0);
}

}  // namespace
