// Monsters on the real boards: the ten monsters and the probe walk
// "Main_Game" from the entry to the exit; exits cost lives; kills pay once,
// sound, burst and park; survival monsters come back with more hit points
// and the next look, the looks cycling after the tenth. The harness stands in
// for the wave start (it wakes monsters where the scene or a wave put them)
// and for the towers (it lowers hit points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

std::string Monster(int k) { return "Monster" + std::to_string(k); }

// Where the difficulties park an escaped monster.
struct Point {
    float x, y;
};
constexpr Point kEscapedPark[10] = {{77, -50},   {150, -150}, {250, -250}, {350, -350}, {450, -450},
                                    {550, -550}, {650, -650}, {750, -750}, {850, -850}, {950, -950}};

// The board "bgmain": walls at x 59 and 955, a floor at y 644 with the one
// way off at the bottom of column 14 (x 891 to 955).
constexpr float kExitFrom = 891, kExitTo = 955, kFloor = 644, kEntryX = 77;
constexpr float kMonsterSize = 28;

class MonsterLifeCycleTest : public ::testing::Test {
protected:
    ::testing::AssertionResult Open(const char* level) {
        if (auto started = game.Start(); !started) return started;
        return game.GoToLevel(level);
    }
    Sprite* Wake(const std::string& name) {
        Sprite* s = game.FindSprite(name);
        EXPECT_NE(s, nullptr) << name;
        if (s) s->SetInactive(0);
        return s;
    }
    // Frames until the monster is parked again.
    ::testing::AssertionResult UntilParked(const std::string& name, int maxFrames) {
        Sprite* s = game.FindSprite(name);
        return game.RunUntil([s] { return s->IsInactive(); }, maxFrames, name + " parked");
    }

    GameHarness game;
};

TEST_F(MonsterLifeCycleTest, TheTenMonstersAndTheProbeWalkTheBoardToTheExit) {
    ASSERT_TRUE(Open("Main_Game"));
    // More lives than monsters, so the walk is never cut short.
    Lives = 20;
    struct Walk {
        std::string name;
        Sprite* sprite;
        float xOnBoard = -1;  // x halfway down the board
        float lastX = 0, lastY = 0;
        bool parked = false;
    };
    std::vector<Walk> walks;
    for (int k = 1; k <= 10; ++k) walks.push_back({Monster(k), Wake(Monster(k))});
    walks.push_back({"antihax", Wake("antihax")});
    int lives = Lives;
    for (int frame = 0; frame < 2200; ++frame) {
        ASSERT_TRUE(game.RunFrames(1));
        int exitsNow = 0;
        for (Walk& w : walks) {
            Sprite* s = w.sprite;
            if (w.parked) {
                EXPECT_TRUE(s->IsInactive()) << w.name << " woke again";
                continue;
            }
            if (s->IsInactive()) {
                w.parked = true;
                exitsNow += w.name != "antihax";
                // Its last position on the way: off the bottom through the exit.
                EXPECT_GT(w.lastY + kMonsterSize, kFloor) << w.name;
                EXPECT_GE(w.lastX, kExitFrom) << w.name;
                EXPECT_LE(w.lastX + kMonsterSize, kExitTo) << w.name;
                continue;
            }
            if (w.xOnBoard < 0 && s->GetY() > 300) w.xOnBoard = s->GetX();
            w.lastX = s->GetX();
            w.lastY = s->GetY();
        }
        // Each monster's exit costs one life, in the frame it leaves.
        EXPECT_EQ(lives - Lives, exitsNow) << "frame " << frame;
        lives = Lives;
        if (std::all_of(walks.begin(), walks.end(), [](const Walk& w) { return w.parked; })) break;
    }
    EXPECT_EQ(Lives, 10);
    for (int k = 1; k <= 10; ++k) {
        const Walk& w = walks[k - 1];
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(w.parked);
        // In through the entry column, down the left wall.
        EXPECT_FLOAT_EQ(w.xOnBoard, kEntryX);
        EXPECT_FLOAT_EQ(MonsterHp[k - 1], -600);
        // Parked above the board; the frame's move of that update follows.
        EXPECT_FLOAT_EQ(w.sprite->GetX(), kEscapedPark[k - 1].x);
        EXPECT_NEAR(w.sprite->GetY(), kEscapedPark[k - 1].y, 1.5f);
    }
    // The probe of the three difficulties goes back to its start and costs nothing.
    const Walk& probe = walks.back();
    EXPECT_TRUE(probe.parked);
    EXPECT_FLOAT_EQ(probe.xOnBoard, kEntryX);
    EXPECT_FLOAT_EQ(probe.sprite->GetX(), 77);
    EXPECT_NEAR(probe.sprite->GetY(), -50, 7.0f);
    EXPECT_EQ(Gold, 50);
    EXPECT_EQ(Score, 0);
}

TEST_F(MonsterLifeCycleTest, AKillPaysOnceSoundsBurstsAndParksAndTheMonsterWalksOnWhenWokenAgain) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* m = Wake("Monster3");
    ASSERT_TRUE(game.RunUntil([m] { return m->GetY() > 200; }, 400, "Monster3 on the board"));
    const float walked = m->GetY();
    game.Sounds().Clear();
    // One hit from 10 to -30.
    MonsterHp[2] = -30;
    float lastX = m->GetX(), lastY = m->GetY();
    int dyingFrames = 0;
    while (!m->IsInactive()) {
        ASSERT_LT(dyingFrames, 120) << "the die animation never ends";
        lastX = m->GetX();
        lastY = m->GetY();
        ASSERT_TRUE(game.RunFrames(1));
        ++dyingFrames;
        if (m->IsInactive()) break;
        // Held at 0 while the die animation of the wave's look plays, and
        // walking on.
        EXPECT_FLOAT_EQ(MonsterHp[2], 0);
        EXPECT_EQ(m->GetAnimation(), MonsterAnimation);
        EXPECT_GT(m->GetY(), lastY);
    }
    // The die animation: six frames of five updates each.
    EXPECT_GE(dyingFrames, 30);
    EXPECT_EQ(Gold, 55);
    EXPECT_EQ(Score, 8);
    EXPECT_EQ(DeathHandled[2], 0);
    EXPECT_EQ(game.Sounds().Played(), std::vector<std::string>{"s3"});
    EXPECT_FLOAT_EQ(MonsterHp[2], -1000);
    EXPECT_FLOAT_EQ(m->GetX(), 1200);
    // The burst, a copy of the hidden template, where the animation ended.
    EXPECT_EQ(DeathX, static_cast<int>(lastX));
    EXPECT_EQ(DeathY, static_cast<int>(lastY));
    std::vector<ParticleSystem*> bursts = game.ParticleSystems("ParticleSystem");
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_FALSE(bursts[0]->IsHidden());
    EXPECT_TRUE(bursts[1]->IsHidden());
    EXPECT_FLOAT_EQ(bursts[0]->x, static_cast<float>(DeathX + 8));
    EXPECT_FLOAT_EQ(bursts[0]->y, static_cast<float>(DeathY + 8));
    EXPECT_EQ(bursts[0]->particles.size(), 1200u);
    // Ten frames of life after up to nine of delay: the copy goes.
    ASSERT_TRUE(game.RunUntil([&] { return game.ParticleSystems("ParticleSystem").size() == 1; }, 40,
                              "the burst gone"));
    EXPECT_EQ(Gold, 55);

    // Woken again as a wave does it: new hit points, a place in the column,
    // the next look. The walker keeps its state and walks on to the exit.
    MonsterHp[2] = 600;
    m->SetPosition(kEntryX, -100);
    m->SetAnimation(3);
    Wake("Monster3");
    EXPECT_GT(walked, 200);
    EXPECT_EQ(game.MachineState("Monster3", 2), 3);
    const int lives = Lives;
    ASSERT_TRUE(UntilParked("Monster3", 1500));
    EXPECT_EQ(Lives, lives - 1);
    EXPECT_FLOAT_EQ(MonsterHp[2], -600);
    EXPECT_EQ(Gold, 55);
}

TEST_F(MonsterLifeCycleTest, DeathSoundsFollowTheTenthLookAndBurstsComeOncePerDeath) {
    ASSERT_TRUE(Open("Main_Game"));
    struct Round {
        std::int32_t walk;
        std::vector<std::string> sounds;  // Monster1 to Monster10
    };
    const Round rounds[] = {
        {27, {"n1", "n2", "n3", "n4", "n1", "n2", "n3", "n4", "n1", "n2"}},
        {3, {"s1", "s2", "s3", "s5", "s6", "s7", "s1", "s2", "s3", "s5"}},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.walk);
        game.Sounds().Clear();
        // All ten walk a frame in the look, then die together in their column.
        for (int k = 1; k <= 10; ++k) {
            Sprite* m = game.FindSprite(Monster(k));
            m->SetPosition(kEntryX, -50 - 100 * static_cast<float>(k - 1));
            m->SetAnimation(round.walk);
            MonsterHp[k - 1] = 600;
            Wake(Monster(k));
        }
        ASSERT_TRUE(game.RunFrames(1));
        for (int k = 1; k <= 10; ++k) {
            ASSERT_EQ(game.FindSprite(Monster(k))->GetAnimation(), round.walk);
            MonsterHp[k - 1] = -1;
        }
        ASSERT_TRUE(game.RunUntil(
            [&] {
                for (int k = 1; k <= 10; ++k)
                    if (!game.FindSprite(Monster(k))->IsInactive()) return false;
                return true;
            },
            120, "all ten killed"));
        // Each monster's own name; sprites update display list by display
        // list and newest first, so the order is the level's.
        std::vector<std::string> played = game.Sounds().Played();
        std::vector<std::string> expected = round.sounds;
        std::sort(played.begin(), played.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(played, expected);
        // Ten bursts in one frame, each at its own monster's last place:
        // the column walked on while it died.
        std::vector<ParticleSystem*> bursts = game.ParticleSystems("ParticleSystem");
        ASSERT_EQ(bursts.size(), 11u);
        std::vector<float> ys;
        for (std::size_t i = 0; i + 1 < bursts.size(); ++i) {
            EXPECT_FLOAT_EQ(bursts[i]->x, kEntryX + 8);
            ys.push_back(bursts[i]->y);
        }
        std::sort(ys.begin(), ys.end());
        for (std::size_t i = 0; i + 1 < ys.size(); ++i) EXPECT_NEAR(ys[i + 1] - ys[i], 100, 1.0f);
        EXPECT_NEAR(ys.back(), -50 + 8, 80.0f);
        EXPECT_EQ(Score, 80 * (&round - rounds + 1));
        ASSERT_TRUE(game.RunUntil([&] { return game.ParticleSystems("ParticleSystem").size() == 1; }, 40,
                                  "the bursts gone"));
    }
}

TEST_F(MonsterLifeCycleTest, DyingAtTheBottomCostsNoLifeAndTheDeathEndsBelowTheBoard) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* m = Wake("Monster2");
    // In the exit, just above the bottom of the screen, walking down.
    m->SetPosition(910, 770);
    MonsterHp[1] = -1;
    const int lives = Lives;
    ASSERT_TRUE(UntilParked("Monster2", 120));
    EXPECT_EQ(Lives, lives);
    EXPECT_FLOAT_EQ(MonsterHp[1], -1000);
    EXPECT_EQ(Gold, 55);
    EXPECT_GT(DeathY, 774);
}

// ---- survival ----

TEST_F(MonsterLifeCycleTest, SurvivalKillsBringTheMonsterBackGrownInTheNextLook) {
    ASSERT_TRUE(Open("Survival_Mode"));
    // As the survival set-up leaves them.
    MonsterAnimation = 0;
    Sprite* m = Wake("Monster3");
    ASSERT_TRUE(game.RunUntil([m] { return m->GetY() > 150; }, 300, "Monster3 on the board"));
    const float maxBefore = SurvivalMaxHp[2];
    const float growth = HpGrowth;
    // The level's own start gave the survival gold.
    const std::int32_t gold = Gold;
    SurvivalHp[2] = -5;
    ASSERT_TRUE(game.RunUntil([m] { return m->GetY() < 0; }, 120, "Monster3 back at the top"));
    EXPECT_FALSE(m->IsInactive());
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(Gold, gold + 5);
    EXPECT_FLOAT_EQ(SurvivalMaxHp[2], maxBefore + 500 * growth + 500);
    EXPECT_FLOAT_EQ(SurvivalHp[2], SurvivalMaxHp[2]);
    EXPECT_FLOAT_EQ(m->GetX(), 77);
    EXPECT_NEAR(m->GetY(), -950, 3.0f);
    EXPECT_FLOAT_EQ(m->speed, 3.0f);
    EXPECT_EQ(m->GetAnimation(), 3);
    // Only Monster10 moves the looks on.
    EXPECT_EQ(MonsterAnimation, 0);
    EXPECT_FLOAT_EQ(HpGrowth, growth);
}

TEST_F(MonsterLifeCycleTest, SurvivalLooksCycleAfterTheTenth) {
    ASSERT_TRUE(Open("Survival_Mode"));
    Sprite* m = Wake("Monster10");
    // The tenth look: walking 27, dying 28; the next is the first again.
    MonsterAnimation = 27;
    m->SetAnimation(27);
    for (const std::int32_t look : {27, 0, 3}) {
        SCOPED_TRACE(look);
        ASSERT_EQ(MonsterAnimation, look);
        SurvivalHp[9] = -1;
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_EQ(m->GetAnimation(), look + 1);
        ASSERT_TRUE(game.RunUntil([&] { return m->GetAnimation() != look + 1; }, 120, "the die animation over"));
        EXPECT_EQ(m->GetAnimation(), (look + 3) % 30);
        EXPECT_EQ(MonsterAnimation, (look + 3) % 30);
        EXPECT_FALSE(m->IsInactive());
    }
}

TEST_F(MonsterLifeCycleTest, SurvivalGrowthRisesWithTheScoreAtEachDeathOfMonster10) {
    ASSERT_TRUE(Open("Survival_Mode"));
    ASSERT_NE(Wake("Monster10"), nullptr);
    struct Case {
        std::int32_t scoreBefore;  // the kill adds 1
        float rise;
    };
    // Thresholds 10, 15, 25, ..., 105, 115 twice, 125, ..., 215, then 0.1 in any case.
    const Case cases[] = {{0, 0.1f}, {8, 0.1f}, {9, 0.2f}, {19, 0.3f}, {113, 1.2f}, {114, 1.4f}, {214, 2.4f},
                          {5000, 2.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoreBefore);
        Score = c.scoreBefore;
        const float growth = HpGrowth;
        SurvivalHp[9] = -1;
        ASSERT_TRUE(game.RunUntil([&] { return SurvivalHp[9] > 0; }, 120, "Monster10 back"));
        EXPECT_NEAR(HpGrowth - growth, c.rise, 1e-4f);
        EXPECT_EQ(Score, c.scoreBefore + 1);
    }
}

TEST_F(MonsterLifeCycleTest, SurvivalMonster7ComesBackClimbingAndAnExitCostsALifeAndPaysNothing) {
    ASSERT_TRUE(Open("Survival_Mode"));
    Lives = 20;
    Sprite* seven = Wake("Monster7");
    SurvivalHp[6] = -1;
    ASSERT_TRUE(game.RunUntil([&] { return SurvivalHp[6] > 0; }, 120, "Monster7 back"));
    // Its walker was put into ClimbOnLeft; it walks the board again from the top.
    EXPECT_EQ(game.MachineState("Monster7", 2), 0);
    const int lives = Lives, gold = Gold;
    const float maxBefore = SurvivalMaxHp[6];
    float lowest = -1e9f;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (seven->GetY() < lowest - 500) return true;  // back at the top
            lowest = std::max(lowest, seven->GetY());
            return false;
        },
        2000, "Monster7 out at the bottom and back"));
    EXPECT_GT(lowest, 740);
    EXPECT_EQ(Lives, lives - 1);
    EXPECT_EQ(Gold, gold);
    EXPECT_FLOAT_EQ(SurvivalMaxHp[6], maxBefore + 500 * HpGrowth + 500);
    EXPECT_FLOAT_EQ(SurvivalHp[6], SurvivalMaxHp[6]);
    EXPECT_FALSE(seven->IsInactive());
}

TEST_F(MonsterLifeCycleTest, TheSurvivalProbeCountsItsFramesOnScreenAndStartsAgainAtTheTop) {
    ASSERT_TRUE(Open("Survival_Mode"));
    Sprite* probe = Wake("antihax");
    Variable* onScreen = game.LocalVariable("antihax", 0);
    ASSERT_NE(onScreen, nullptr);
    int framesOnScreen = 0;
    bool restarted = false;
    for (int frame = 0; frame < 1500 && !restarted; ++frame) {
        // The watcher counts where the probe stood when its frame began.
        framesOnScreen += probe->IsOnScreen();
        ASSERT_TRUE(game.RunFrames(1));
        if (framesOnScreen > 0 && probe->GetY() < -1000) {
            restarted = true;
            break;
        }
        // Above the screen nothing is counted.
        EXPECT_EQ(onScreen->ToInt(), framesOnScreen) << "frame " << frame;
    }
    ASSERT_TRUE(restarted);
    EXPECT_GT(framesOnScreen, 300);
    EXPECT_EQ(onScreen->ToInt(), 0);
    EXPECT_FALSE(probe->IsInactive());
    EXPECT_FLOAT_EQ(probe->GetX(), 77);
}

}  // namespace
