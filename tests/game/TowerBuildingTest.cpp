// Building on the real board of "Main_Game" with the mouse: a click on a
// placement spot builds a sphere tower for 10 gold where the spot was, a
// click on a tower upgrades it at its price, too little gold or a monster or
// the probe on the spot builds nothing, and a press counts only once the
// spot shows its highlight.
#include <gtest/gtest.h>

#include <string>

#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

constexpr std::int32_t kSpotMachine = 13, kSphereUpgrade = 23, kRangeUpgrade = 21;
enum ButtonState { kIdle, kHover, kClick };

// Spot R/CC of the 8 x 14 grid.
std::string Spot(int row, int column) {
    char name[40];
    std::snprintf(name, sizeof name, "sphere_tower_placement_%d%02d", row, column);
    return name;
}
float SpotX(int column) { return 59 + 64 * static_cast<float>(column - 1); }
float SpotY(int row) { return 132 + 64 * static_cast<float>(row - 1); }

class TowerBuildingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.GoToLevel("Main_Game"));
    }
    // The pointer on the middle of spot R/CC (the view is not scrolled).
    void PointAt(int row, int column) {
        game.MoveMouseTo(static_cast<std::int32_t>(SpotX(column)) + 32, static_cast<std::int32_t>(SpotY(row)) + 32);
    }
    void ClickOn(int row, int column) {
        ASSERT_TRUE(game.Click(static_cast<std::int32_t>(SpotX(column)) + 32,
                               static_cast<std::int32_t>(SpotY(row)) + 32));
    }
    // The active tower of that name standing at (x, y), or null.
    Sprite* TowerAt(const std::string& name, float x, float y) {
        for (Sprite* s : game.FindSprites(name))
            if (!s->IsInactive() && s->GetWorldX() == x && s->GetWorldY() == y) return s;
        return nullptr;
    }
    int Built(const std::string& name) {
        int n = 0;
        for (Sprite* s : game.FindSprites(name)) n += !s->IsInactive();
        return n;
    }

    GameHarness game;
};

TEST_F(TowerBuildingTest, ASpotBecomesASphereTowerAndTheTowerIsUpgradedInTurn) {
    const std::string spot = Spot(3, 5);
    PointAt(3, 5);
    ASSERT_TRUE(game.RunFrames(3));
    ASSERT_EQ(game.MachineState(spot, kSpotMachine), kHover);
    Sprite* s = game.FindSprite(spot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetAnimation(), 1);
    // Where the tower goes: the spot plus hot point 0 of its highlight frame.
    const float x = s->GetWorldX() + s->GetHotPointX(0), y = s->GetWorldY() + s->GetHotPointY(0);
    game.Sounds().Clear();
    ClickOn(3, 5);
    EXPECT_EQ(Gold, 40);
    EXPECT_EQ(game.FindSprite(spot), nullptr);
    Sprite* sphere = TowerAt("sphere_tower_general", x, y);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(Built("sphere_tower_general"), 1);
    EXPECT_EQ(game.Sounds().Count("mclick"), 1u);
    // The press that built it does not upgrade it, however long the pointer rests.
    ASSERT_TRUE(game.RunFrames(10));
    EXPECT_EQ(Gold, 40);
    EXPECT_EQ(game.MachineState("sphere_tower_general", kSphereUpgrade), kHover);
    EXPECT_EQ(sphere->GetAnimation(), 2);

    // Sphere to range for 20, in the sphere tower's place.
    const float rx = sphere->GetWorldX() + sphere->GetHotPointX(0), ry = sphere->GetWorldY() + sphere->GetHotPointY(0);
    ClickOn(3, 5);
    EXPECT_EQ(Gold, 20);
    EXPECT_EQ(Built("sphere_tower_general"), 0);
    Sprite* range = TowerAt("range_tower_general", rx, ry);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(game.Sounds().Count("mclick"), 2u);

    // Range to slow costs 30: with 20 nothing happens, with 30 it is made.
    ClickOn(3, 5);
    EXPECT_EQ(Gold, 20);
    EXPECT_EQ(game.MachineState("range_tower_general", kRangeUpgrade), kHover);
    EXPECT_EQ(TowerAt("range_tower_general", rx, ry), range);
    Gold = 30;
    ClickOn(3, 5);
    EXPECT_EQ(Gold, 0);
    EXPECT_EQ(Built("range_tower_general"), 0);
    EXPECT_NE(TowerAt("slow_tower_general", rx, ry), nullptr);
    // A slow tower has nothing to offer.
    Gold = 100;
    ClickOn(3, 5);
    EXPECT_EQ(Gold, 100);
    EXPECT_EQ(Built("slow_tower_general"), 1);
}

TEST_F(TowerBuildingTest, EachStepIsBoughtAtItsPriceAndNotBelow) {
    struct Case {
        const char* what;
        int upgrades;  // 0 the spot, 1 sphere to range, 2 range to slow
        std::int32_t gold;
        bool bought;
    };
    const Case cases[] = {
        {"a tower for 10", 0, 10, true},          {"a tower with 9", 0, 9, false},
        {"sphere to range for 20", 1, 20, true},  {"sphere to range with 19", 1, 19, false},
        {"range to slow for 30", 2, 30, true},    {"range to slow with 29", 2, 29, false},
    };
    // What each step makes.
    const char* made[] = {"sphere_tower_general", "range_tower_general", "slow_tower_general"};
    int column = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++column;
        // What the step starts from, bought with plenty of gold.
        Gold = 1000;
        for (int step = 0; step < c.upgrades; ++step) ClickOn(4, column);
        const int madeBefore = Built(made[c.upgrades]);
        const int oldBefore = c.upgrades > 0 ? Built(made[c.upgrades - 1]) : 0;
        Gold = c.gold;
        ClickOn(4, column);
        EXPECT_EQ(Gold, c.bought ? 0 : c.gold);
        EXPECT_EQ(Built(made[c.upgrades]), madeBefore + (c.bought ? 1 : 0));
        if (c.upgrades > 0)
            EXPECT_EQ(Built(made[c.upgrades - 1]), oldBefore - (c.bought ? 1 : 0));
        else
            EXPECT_EQ(game.FindSprite(Spot(4, column)) == nullptr, c.bought);
    }
}

TEST_F(TowerBuildingTest, AMonsterOrTheProbeOnTheSpotBlocksBuilding) {
    // Spots of the entry column, which every walker comes down; the lower
    // one first, so that its tower is not in the other walker's way.
    for (const char* walker : {"antihax", "Monster1"}) {
        SCOPED_TRACE(walker);
        const int row = walker == std::string("Monster1") ? 2 : 4;
        const std::string spot = Spot(row, 1);
        PointAt(row, 1);
        ASSERT_TRUE(game.RunFrames(3));
        Sprite* w = game.FindSprite(walker);
        w->SetInactive(0);
        Sprite* s = game.FindSprite(spot);
        ASSERT_TRUE(game.RunUntil([&] { return s->HasCollidedWith(walker); }, 600, "the walker on the spot"));
        const std::int32_t gold = Gold;
        game.PressButton(0);
        ASSERT_TRUE(game.RunFrames(1));
        game.ReleaseButton(0);
        EXPECT_EQ(Gold, gold);
        EXPECT_EQ(game.FindSprite(spot), s);
        EXPECT_EQ(game.MachineState(spot, kSpotMachine), kHover);
        // Once it has gone on, the same spot is built on.
        ASSERT_TRUE(game.RunUntil([&] { return !s->HasCollidedWith(walker) && w->GetY() > SpotY(row); }, 200,
                                  "the walker past the spot"));
        game.PressButton(0);
        ASSERT_TRUE(game.RunFrames(1));
        game.ReleaseButton(0);
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_EQ(Gold, gold - 10);
        EXPECT_EQ(game.FindSprite(spot), nullptr);
        EXPECT_NE(TowerAt("sphere_tower_general", SpotX(1), SpotY(row)), nullptr);
        w->SetInactive(1);
    }
}

TEST_F(TowerBuildingTest, APressCountsOnlyOnceTheSpotIsHighlighted) {
    const std::string spot = Spot(6, 8);
    // The pointer arrives: its collision step records the touch, and the
    // spot lights up in its next update, when this press comes: lost.
    PointAt(6, 8);
    ASSERT_TRUE(game.RunFrames(1));
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(game.MachineState(spot, kSpotMachine), kHover);
    game.ReleaseButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(Gold, 50);
    EXPECT_NE(game.FindSprite(spot), nullptr);
    // The next press builds.
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    game.ReleaseButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(Gold, 40);
    EXPECT_EQ(game.FindSprite(spot), nullptr);

    // A pointer that has left: the spot sees the touch of the step before
    // its last one for one more update, and the press that comes when it
    // sees the pointer gone sends it back to Idle instead.
    PointAt(6, 9);
    ASSERT_TRUE(game.RunFrames(3));
    ASSERT_EQ(game.MachineState(Spot(6, 9), kSpotMachine), kHover);
    game.MoveMouseTo(5, 5);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.MachineState(Spot(6, 9), kSpotMachine), kHover);
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    game.ReleaseButton(0);
    EXPECT_EQ(Gold, 40);
    EXPECT_EQ(game.MachineState(Spot(6, 9), kSpotMachine), kIdle);
    EXPECT_NE(game.FindSprite(Spot(6, 9)), nullptr);
}

// No tower of the content carries the slow chain (state machine 22): here
// the sphere towers of "Main_Game" carry it in place of their upgrade.
TEST(SlowChainTest, NumbersItsSlowTowersUpToTheSeventh) {
    GameHarness game;
    std::string source = GameHarness::BuiltSceneSource("Main_Game");
    const std::string sphere = "behaviour: [{function: 87}, {machine: 8}, {machine: 23}]";
    const std::size_t at = source.find(sphere);
    ASSERT_NE(at, std::string::npos);
    source.replace(at, sphere.size(), "behaviour: [{function: 87}, {machine: 8}, {machine: 22}]");
    ASSERT_TRUE(game.UseSceneSource("Main_Game", source));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    Gold = 1000;
    const char* names[] = {"slow_tower_general",  "slow_tower_general2", "slow_tower_general3",
                           "slow_tower_general4", "slow_tower_general5", "slow_tower_general6",
                           "slow_tower_general7", "slow_tower_general7"};
    const std::int32_t counts[] = {2, 3, 4, 5, 6, 7, 7, 7};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(names[k]);
        const int column = 2 + k;
        const auto x = static_cast<std::int32_t>(SpotX(column)) + 32, y = static_cast<std::int32_t>(SpotY(7)) + 32;
        ASSERT_TRUE(game.Click(x, y));
        const std::int32_t gold = Gold;
        ASSERT_TRUE(game.Click(x, y));
        EXPECT_EQ(Gold, gold - 30);
        EXPECT_EQ(SlowTowerCount, counts[k]);
        bool placed = false;
        for (Sprite* s : game.FindSprites(names[k]))
            placed |= !s->IsInactive() && s->GetWorldX() == SpotX(column) && s->GetWorldY() == SpotY(7);
        EXPECT_TRUE(placed);
    }
    EXPECT_EQ(Gold, 1000 - 8 * 40);
}

}  // namespace
