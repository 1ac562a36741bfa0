// Towers built with the mouse on the real boards act on the monsters near
// them: sphere and slow towers take the aura damage from every monster
// strictly within 70 pixels each frame, slow towers hold monsters within 170
// at speed 1 and give those in the band beyond 169 the wave's speed back,
// range towers shoot the lowest-numbered monster within 150 that has hit
// points at most once every 15 updates and launch a blade that goes on
// until it leaves the screen or touches a monster, and every tower shows its
// firing animation while a monster is within its reach. The harness places
// the monsters (as the wave start will) and sets their hit points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Variable.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/GameHarness.h"

namespace {

using namespace GameVariables;

std::string Monster(int k) { return "Monster" + std::to_string(k); }

enum class Tower { kSphere, kRange, kSlow };
const char* TowerName(Tower t) {
    switch (t) {
        case Tower::kSphere:
            return "sphere_tower_general";
        case Tower::kRange:
            return "range_tower_general";
        case Tower::kSlow:
            return "slow_tower_general";
    }
    return "";
}

constexpr std::int32_t kSphereProximity = 8, kSlowRangeProximity = 11;
enum ProximityState { kIdle, kFiring };
constexpr float kSentinelSpeed = 9.0f;

class TowerEffectsTest : public ::testing::Test {
protected:
    ::testing::AssertionResult Open(const char* level) {
        if (auto started = game.Start(); !started) return started;
        return game.GoToLevel(level);
    }

    // A tower of that kind on spot R/CC, bought as a player buys it: a click
    // on the spot builds a sphere tower, each further click upgrades it one
    // step. The pointer then leaves, so the tower no longer offers an upgrade.
    Sprite* Build(Tower kind, int row, int column) {
        const std::int32_t gold = Gold;
        Gold = 1000;
        const auto x = static_cast<std::int32_t>(SpotX(column)) + 32, y = static_cast<std::int32_t>(SpotY(row)) + 32;
        const int clicks = kind == Tower::kSphere ? 1 : kind == Tower::kRange ? 2 : 3;
        for (int c = 0; c < clicks; ++c) {
            EXPECT_TRUE(game.Click(x, y));
            EXPECT_TRUE(game.RunFrames(2));
        }
        game.MoveMouseTo(1010, 10);
        EXPECT_TRUE(game.RunFrames(3));
        Gold = gold;
        Sprite* tower = TowerAt(TowerName(kind), SpotX(column), SpotY(row));
        EXPECT_NE(tower, nullptr) << TowerName(kind) << " on " << row << "/" << column;
        return tower;
    }
    Sprite* TowerAt(const std::string& name, float x, float y) {
        for (Sprite* s : game.FindSprites(name))
            if (!s->IsInactive() && s->GetWorldX() == x && s->GetWorldY() == y) return s;
        return nullptr;
    }
    static float SpotX(int column) { return 59 + 64 * static_cast<float>(column - 1); }
    static float SpotY(int row) { return 132 + 64 * static_cast<float>(row - 1); }

    // Monster k with its hot spot at (dx, dy) from the tower's hot spot; both
    // lie on the same map, so that offset is what the reach is measured by.
    Sprite* Place(int k, const Sprite& tower, float dx, float dy) {
        Sprite* m = game.FindSprite(Monster(k));
        EXPECT_NE(m, nullptr);
        if (!m) return nullptr;
        const float hx = tower.GetX() + static_cast<float>(tower.GetHotSpotX());
        const float hy = tower.GetY() + static_cast<float>(tower.GetHotSpotY());
        m->SetPosition(hx + dx - static_cast<float>(m->GetHotSpotX()), hy + dy - static_cast<float>(m->GetHotSpotY()),
                       0);
        return m;
    }
    std::vector<Sprite*> ActiveBlades() {
        std::vector<Sprite*> blades;
        for (Sprite* s : game.FindSprites("range_blade"))
            if (!s->IsInactive()) blades.push_back(s);
        return blades;
    }

    GameHarness game{{.windowed = true}};
};

TEST_F(TowerEffectsTest, AurasReachStrictlyWithinTheirRadius) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* sphere = Build(Tower::kSphere, 2, 3);
    Sprite* slow = Build(Tower::kSlow, 7, 7);
    ASSERT_TRUE(sphere && slow);
    // The monsters stay parked (inactive): position alone decides.
    struct Case {
        int monster;
        Sprite* tower;
        float dx, dy;
        bool damaged;
        float speed;  // kSentinelSpeed: not touched
        bool released;
    };
    const Case cases[] = {
        {1, sphere, 0, 0, true, kSentinelSpeed, false},
        {2, sphere, 69.99f, 0, true, kSentinelSpeed, false},
        {3, sphere, -42, -56, false, kSentinelSpeed, false},  // exactly 70
        {4, sphere, 0, 70.01f, false, kSentinelSpeed, false},
        {5, slow, -69.99f, 0, true, 1.0f, false},
        {6, slow, 0, 169, false, 1.0f, false},
        {7, slow, 169.5f, 0, false, 2.5f, true},   // in the band: the wave's speed
        {8, slow, -120, -90, false, 1.0f, false},  // 150
        {9, slow, 0, -170, false, kSentinelSpeed, false},
        {10, slow, 102, 136, false, kSentinelSpeed, false},  // exactly 170
    };
    MonsterSpeed = 2.5f;
    for (const Case& c : cases) {
        Sprite* m = Place(c.monster, *c.tower, c.dx, c.dy);
        ASSERT_NE(m, nullptr);
        EXPECT_NEAR(c.tower->DistanceTo(m), std::hypot(c.dx, c.dy), 1e-3);
        MonsterHp[c.monster - 1] = 1000;
        m->SetSpeed(kSentinelSpeed);
        m->GetVariable(1)->SetInt(42);
    }
    constexpr int kFrames = 3;
    ASSERT_TRUE(game.RunFrames(kFrames));
    for (const Case& c : cases) {
        SCOPED_TRACE(Monster(c.monster));
        Sprite* m = game.FindSprite(Monster(c.monster));
        EXPECT_TRUE(m->IsInactive());
        EXPECT_FLOAT_EQ(MonsterHp[c.monster - 1], c.damaged ? 1000 - kFrames * AuraDamage : 1000);
        EXPECT_FLOAT_EQ(m->GetSpeed(), c.speed);
        EXPECT_EQ(m->GetVariable(1)->ToInt(), c.released ? 0 : 42);
    }

    // Hit points fall without a floor while a monster stays in reach.
    MonsterHp[0] = 1;
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_FLOAT_EQ(MonsterHp[0], 1 - 2 * AuraDamage);
}

TEST_F(TowerEffectsTest, TheFiringAnimationNeitherStartsNorStopsAtExactlyTheReach) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* sphere = Build(Tower::kSphere, 3, 4);
    Sprite* slow = Build(Tower::kSlow, 6, 10);
    ASSERT_TRUE(sphere && slow);
    // One monster takes the steps, by the sphere tower, then by the slow one.
    struct Step {
        float distance;
        ProximityState state;
    };
    const Step sphereSteps[] = {{100, kIdle},    {70, kIdle},  {69.99f, kFiring}, {70, kFiring},
                                {70.01f, kIdle}, {0, kFiring}, {200, kIdle}};
    const Step slowSteps[] = {{250, kIdle}, {170, kIdle}, {169.5f, kFiring}, {170, kFiring}, {170.5f, kIdle}};
    for (const auto& [tower, machine, steps, count] :
         {std::tuple{sphere, kSphereProximity, sphereSteps, std::size(sphereSteps)},
          std::tuple{slow, kSlowRangeProximity, slowSteps, std::size(slowSteps)}}) {
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << tower->GetName() << " at " << steps[i].distance);
            Place(2, *tower, 0, -steps[i].distance);
            ASSERT_TRUE(game.RunFrames(2));
            EXPECT_EQ(game.MachineState(tower->GetName(), machine), steps[i].state);
            EXPECT_EQ(tower->GetAnimation(), steps[i].state == kFiring ? 1 : 0);
        }
        Place(2, *tower, 0, -300);
        ASSERT_TRUE(game.RunFrames(2));
    }
}

// The difficulties and survival keep their monsters' hit points in tables of
// their own; each tower takes from its board's.
TEST_F(TowerEffectsTest, SurvivalTowersTakeFromTheSurvivalHitPoints) {
    ASSERT_TRUE(Open("Survival_Mode"));
    Sprite* sphere = Build(Tower::kSphere, 3, 3);
    Sprite* range = Build(Tower::kRange, 3, 11);
    ASSERT_TRUE(sphere && range);
    // Ready to shoot: the next shot comes at once, the one after 15 later.
    ASSERT_TRUE(game.RunUntil([&] { return range->GetVariable(0)->ToInt() >= 15; }, 30, "the range tower ready"));
    Place(1, *sphere, 30, 0);
    Place(2, *range, 0, 100);
    SurvivalHp[0] = SurvivalHp[1] = 1000;
    MonsterHp[0] = MonsterHp[1] = 600;
    ASSERT_TRUE(game.RunFrames(10));
    EXPECT_FLOAT_EQ(SurvivalHp[0], 1000 - 10 * AuraDamage);
    EXPECT_FLOAT_EQ(SurvivalHp[1], 1000 - RangeDamage);
    EXPECT_FLOAT_EQ(MonsterHp[0], 600);
    EXPECT_FLOAT_EQ(MonsterHp[1], 600);
}

TEST_F(TowerEffectsTest, TheRangeTowerShootsTheLowestNumberedMonsterInReachEveryFifteenUpdates) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* sphere = Build(Tower::kSphere, 2, 12);
    ASSERT_NE(sphere, nullptr);
    // A monster within 150 of where the range tower will stand, beyond the
    // sphere tower's 70.
    Place(4, *sphere, 100, 0);
    for (float& hp : MonsterHp) hp = 1000;

    // The upgrade: the range tower is a copy of the template, its shot
    // counter at 0; its first update comes in the next frame.
    Gold = 1000;
    game.MoveMouseTo(static_cast<std::int32_t>(SpotX(12)) + 32, static_cast<std::int32_t>(SpotY(2)) + 32);
    ASSERT_TRUE(game.RunFrames(3));
    game.PressButton(0);
    ASSERT_TRUE(game.RunFrames(1));
    game.ReleaseButton(0);
    game.MoveMouseTo(1010, 10);
    Sprite* range = TowerAt("range_tower_general", SpotX(12), SpotY(2));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetVariable(0)->ToInt(), 0);

    // Shots come in updates 15, 30 and 45, one blade each.
    std::vector<int> shots;
    for (int update = 1; update <= 45; ++update) {
        const float before = MonsterHp[3];
        ASSERT_TRUE(game.RunFrames(1));
        if (MonsterHp[3] != before) {
            EXPECT_FLOAT_EQ(MonsterHp[3], before - RangeDamage);
            shots.push_back(update);
        }
    }
    EXPECT_EQ(shots, (std::vector<int>{15, 30, 45}));
    EXPECT_EQ(range->GetVariable(0)->ToInt(), 0);

    // Two in reach: the lower number is shot, though the other is nearer.
    Place(4, *range, 0, -400);
    Place(6, *range, 30, 0);
    Place(3, *range, 0, 140);
    ASSERT_TRUE(game.RunFrames(14));
    EXPECT_FLOAT_EQ(MonsterHp[2], 1000);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(MonsterHp[2], 1000 - RangeDamage);
    EXPECT_FLOAT_EQ(MonsterHp[5], 1000);

    // One with no hit points left is passed over for the next in name order.
    MonsterHp[2] = 0;
    ASSERT_TRUE(game.RunFrames(15));
    EXPECT_FLOAT_EQ(MonsterHp[2], 0);
    EXPECT_FLOAT_EQ(MonsterHp[5], 1000 - RangeDamage);

    // With nothing to shoot the counter runs on, and the first monster that
    // comes within reach is shot in the frame it arrives.
    MonsterHp[5] = -5;
    ASSERT_TRUE(game.RunFrames(40));
    EXPECT_FLOAT_EQ(MonsterHp[2], 0);
    EXPECT_FLOAT_EQ(MonsterHp[5], -5);
    EXPECT_EQ(range->GetVariable(0)->ToInt(), 40);
    Place(8, *range, -149, 0);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(MonsterHp[7], 1000 - RangeDamage);
    EXPECT_EQ(range->GetVariable(0)->ToInt(), 0);
    // At exactly 150 it is out of reach.
    Place(8, *range, 0, 150);
    ASSERT_TRUE(game.RunFrames(30));
    EXPECT_FLOAT_EQ(MonsterHp[7], 1000 - RangeDamage);
}

TEST_F(TowerEffectsTest, BladesFlyAlongTheAimUntilTheyLeaveTheScreenOrTouchAMonster) {
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* range = Build(Tower::kRange, 2, 6);
    ASSERT_NE(range, nullptr);
    for (float& hp : MonsterHp) hp = 5000;

    // A monster whose reference point lies on the tower's: the aim is cleared
    // and reads 90 degrees, and the blade flies straight up off the screen.
    Sprite* m2 = game.FindSprite("Monster2");
    m2->SetPosition(range->GetX(), range->GetY(), 0);
    ASSERT_TRUE(game.RunUntil([&] { return !ActiveBlades().empty(); }, 20, "a shot"));
    std::vector<Sprite*> blades = ActiveBlades();
    ASSERT_EQ(blades.size(), 1u);
    Sprite* blade = blades[0];
    const std::uint32_t upBlade = blade->GetId();
    EXPECT_FLOAT_EQ(range->GetDirectionAngle(), 90);
    EXPECT_FLOAT_EQ(blade->GetDirectionAngle(), 90);
    EXPECT_FLOAT_EQ(blade->GetSpeed(), 8);
    // Launched from hot point 1 of the tower's frame and moved once since.
    EXPECT_FLOAT_EQ(blade->GetWorldX(), range->GetWorldX() + range->GetHotPointX(1));
    const float launchY = range->GetWorldY() + range->GetHotPointY(1);
    EXPECT_NEAR(blade->GetWorldY(), launchY - 8, 1e-3);
    m2->SetPosition(range->GetX(), range->GetY() - 1000, 0);
    // Never seen off the screen for more than the frame it leaves in.
    bool offBefore = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            Sprite* b = FindSpriteById(static_cast<std::int32_t>(upBlade));
            if (!b) return true;
            EXPECT_FALSE(offBefore && !b->IsOnScreen()) << "still there at y " << b->GetY();
            offBefore = !b->IsOnScreen();
            return false;
        },
        60, "the blade gone off the top"));
    EXPECT_TRUE(offBefore);

    // Aimed straight down at the parked Monster1: the blade flies through
    // the parked Monster2 on its way (parked monsters touch nothing) and
    // stops at the active Monster3 beyond the reach, the first monster it
    // touches.
    Sprite* m1 = game.FindSprite("Monster1");
    m1->SetPosition(range->GetX(), range->GetY() + 60, 0);
    Sprite* m2i = Place(2, *range, 0, 110);
    Sprite* m3 = Place(3, *range, 0, 200);
    m3->SetSpeed(0);
    m3->SetInactive(0);
    for (float& hp : MonsterHp) hp = 5000;
    ASSERT_TRUE(game.RunUntil([&] { return MonsterHp[0] < 5000; }, 20, "Monster1 shot"));
    EXPECT_FLOAT_EQ(MonsterHp[1], 5000);
    EXPECT_FLOAT_EQ(MonsterHp[2], 5000);
    blades = ActiveBlades();
    ASSERT_EQ(blades.size(), 1u);
    EXPECT_FLOAT_EQ(range->GetDirectionAngle(), 270);
    EXPECT_FLOAT_EQ(blades[0]->GetDirectionAngle(), 270);
    const std::uint32_t downBlade = blades[0]->GetId();
    float lastY = 0;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            Sprite* b = FindSpriteById(static_cast<std::int32_t>(downBlade));
            if (b) lastY = b->GetY();
            return b == nullptr;
        },
        40, "the blade gone at Monster3"));
    EXPECT_GT(lastY, m2i->GetY() + 28) << "stopped at the parked monster";
    EXPECT_LE(lastY, m3->GetY() + 28);
    EXPECT_GE(lastY + 10, m3->GetY());
    m3->SetInactive(1);
}

// The slow and range towers' animations restart in step with the newest
// slow tower: a range tower built after it (so updated before it) starts
// its animation again whenever the slow tower completes its own, and from
// then on the two show the same frame. Here their animations have three
// frames each.
TEST_F(TowerEffectsTest, ARangeTowerShowsItsAnimationInStepWithTheSlowTower) {
    std::string source = GameHarness::BuiltSceneSource("Main_Game");
    for (const char* frame :
         {"bitmap: TOWER_SLOW_PLAIN, hot_points: [[0, 0]]", "bitmap: TOWER_SLOW_ATTACK, hot_points: [[0, 0]]",
          "bitmap: TOWER_RANGE_PLAIN, hot_points: [[0, 0], [32, 8]]",
          "bitmap: TOWER_RANGE_ATTACK, hot_points: [[0, 0], [32, 8]]"}) {
        const std::size_t at = source.find(frame);
        ASSERT_NE(at, std::string::npos) << frame;
        source.insert(at + std::string(frame).size(), ", delay: 3, for: {f: 0..2}");
    }
    ASSERT_TRUE(game.UseSceneSource("Main_Game", source));
    ASSERT_TRUE(Open("Main_Game"));
    Sprite* slow = Build(Tower::kSlow, 2, 3);
    ASSERT_NE(slow, nullptr);
    ASSERT_TRUE(game.RunFrames(5));
    Sprite* range = Build(Tower::kRange, 5, 12);
    ASSERT_NE(range, nullptr);
    // Idle, then firing with a monster within 170 of both.
    for (const int animation : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "animation " << animation);
        if (animation == 1) {
            Place(1, *slow, 0, 150);
            Place(2, *range, 0, -150);
        }
        bool apart = false;
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(game.RunFrames(1));
            apart |= range->GetFrame() != slow->GetFrame();
        }
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(game.RunFrames(1));
            ASSERT_EQ(range->GetAnimation(), animation);
            ASSERT_EQ(slow->GetAnimation(), animation);
            ASSERT_EQ(range->GetFrame(), slow->GetFrame()) << "update " << i;
        }
        // Built at another moment, the range tower began out of step.
        if (animation == 0) EXPECT_TRUE(apart);
    }
}

// The whole road: towers bought along the monsters' way down the entry
// column and along the floor, then wave 1 set up and released as its
// controller states do it; the monsters walk into reach and the towers kill
// every one of them before the exit.
TEST_F(TowerEffectsTest, AWaveWalksIntoTheBuiltTowersAndIsKilledToTheLast) {
    ASSERT_TRUE(Open("Main_Game"));
    for (int row = 2; row <= 7; ++row) ASSERT_NE(Build(Tower::kSphere, row, 2), nullptr);
    ASSERT_NE(Build(Tower::kSlow, 7, 3), nullptr);
    for (int column = 4; column <= 12; column += 2) ASSERT_NE(Build(Tower::kRange, 7, column), nullptr);
    const std::int32_t lives = Lives, score = Score;

    Sprite* controller = game.FindSprite("sprite_timer_controller");
    controller->GetBehavior().SetStateMachineState(16, 5);  // wave 1's set-up
    ASSERT_TRUE(game.RunFrames(1));
    controller->GetBehavior().SetStateMachineState(16, 9);  // wave 1's start
    ASSERT_TRUE(game.RunFrames(1));
    for (int k = 1; k <= 10; ++k) ASSERT_FALSE(game.FindSprite(Monster(k))->IsInactive());
    auto over = [] {
        for (float hp : MonsterHp)
            if (hp != -1000 && hp != -600) return false;
        return true;
    };
    ASSERT_TRUE(game.RunUntil(over, 3000, "the wave killed or gone"));
    for (int k = 1; k <= 10; ++k) EXPECT_FLOAT_EQ(MonsterHp[k - 1], -1000) << Monster(k) << " got away";
    EXPECT_EQ(Lives, lives);
    EXPECT_GT(Score, score);
}

// The slowing behaviour of the monsters of "Main_Game_Easy" runs after the
// towers: near the first slow tower of the chain it halves the wave's speed
// over what the slow aura set, and with the chain's count at 0 (as the
// content keeps it) it changes nothing.
TEST_F(TowerEffectsTest, MonstersOfTheEasyBoardWalkAtHalfSpeedNearTheChainsSlowTowers) {
    ASSERT_TRUE(Open("Main_Game_Easy"));
    Sprite* slow = Build(Tower::kSlow, 4, 8);
    ASSERT_NE(slow, nullptr);
    MonsterSpeed = 3.0f;
    struct Case {
        std::int32_t count;
        float nearSpeed, farSpeed;
    };
    const Case cases[] = {{0, 1.0f, kSentinelSpeed}, {1, 1.5f, 3.0f}, {8, 1.0f, kSentinelSpeed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        SlowTowerCount = c.count;
        Sprite* nearby = Place(1, *slow, 0, -100);
        Sprite* far = Place(2, *slow, -250, -100);
        for (Sprite* m : {nearby, far}) {
            m->SetSpeed(kSentinelSpeed);
            m->SetInactive(0);
        }
        ASSERT_TRUE(game.RunFrames(1));
        EXPECT_FLOAT_EQ(nearby->GetSpeed(), c.nearSpeed);
        EXPECT_FLOAT_EQ(far->GetSpeed(), c.farSpeed);
        for (Sprite* m : {nearby, far}) m->SetInactive(1);
    }
    SlowTowerCount = 0;
}

// The members no object of the content carries, put on the towers of
// "Main_Game" here: the half-speed slow aura on the slow tower, and on the
// sphere tower the counted slow aura and the proximity animation that
// watches ten groups of monster names (whose indicators, the groups' last
// names, are added parked).
class UncarriedMembersTest : public TowerEffectsTest {
protected:
    void SetUp() override {
        std::string source = GameHarness::BuiltSceneSource("Main_Game");
        Replace(source, "behaviour: [{function: 87}, {machine: 8}, {machine: 23}]",
                "behaviour: [{function: 94}, {machine: 7}, {machine: 23}]");
        Replace(source, "behaviour: [{function: 87}, {machine: 11}, {function: 95}]",
                "behaviour: [{function: 87}, {machine: 11}, {function: 97}]");
        std::string indicators;
        for (const char* name : kIndicators)
            indicators += std::string("  - {name: ") + name + ", use: monster, position: [600, -300]}\n";
        Replace(source, "  - name: clocktick\n", indicators + "  - name: clocktick\n");
        ASSERT_TRUE(game.UseSceneSource("Main_Game", source));
        ASSERT_TRUE(Open("Main_Game"));
    }
    static void Replace(std::string& source, const std::string& what, const std::string& with) {
        const std::size_t at = source.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        source.replace(at, what.size(), with);
    }
    static constexpr const char* kIndicators[10] = {"kelmonster05", "bmonster10", "cmonster10", "dmonster10",
                                                    "emonster10",   "fmonster10", "gmonster10", "hmonster10",
                                                    "imonster10",   "jmonster10"};
};

TEST_F(UncarriedMembersTest, TheHalfSpeedAuraSlowsWithin169AndReleasesBeyond168) {
    Sprite* slow = Build(Tower::kSlow, 7, 7);
    ASSERT_NE(slow, nullptr);
    MonsterSpeed = 3.0f;
    struct Case {
        int monster;
        float distance, speed;
        bool released;
    };
    const Case cases[] = {
        {1, 100, 1.5f, false}, {2, 168, 1.5f, false}, {3, 168.5f, 3.0f, true}, {4, 169, kSentinelSpeed, false}};
    for (const Case& c : cases) {
        Sprite* m = Place(c.monster, *slow, 0, -c.distance);
        m->SetSpeed(kSentinelSpeed);
        m->GetVariable(1)->SetInt(42);
    }
    ASSERT_TRUE(game.RunFrames(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(Monster(c.monster));
        Sprite* m = game.FindSprite(Monster(c.monster));
        EXPECT_FLOAT_EQ(m->GetSpeed(), c.speed);
        EXPECT_EQ(m->GetVariable(1)->ToInt(), c.released ? 0 : 42);
    }
}

TEST_F(UncarriedMembersTest, TheCountedAuraSlowsAfterEachMonstersWaitForAtLeast45Frames) {
    Sprite* sphere = Build(Tower::kSphere, 3, 7);
    ASSERT_NE(sphere, nullptr);
    MonsterSpeed = 3.0f;
    // Monster1 waits 15 counts, the others 46; all ten counters run on, in
    // reach or not.
    Sprite* first = Place(1, *sphere, 0, -100);
    Sprite* second = Place(2, *sphere, 100, 0);
    for (int k = 1; k <= 10; ++k) {
        Sprite* m = game.FindSprite(Monster(k));
        m->GetVariable(1)->SetInt(0);
        m->GetVariable(2)->SetInt(0);
    }
    for (Sprite* m : {first, second}) m->SetSpeed(kSentinelSpeed);
    ASSERT_TRUE(game.RunFrames(14));
    EXPECT_FLOAT_EQ(first->GetSpeed(), kSentinelSpeed);
    EXPECT_EQ(game.FindSprite("Monster7")->GetVariable(1)->ToInt(), 14);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(first->GetSpeed(), 1.0f);
    EXPECT_EQ(first->GetVariable(2)->ToInt(), 1);
    ASSERT_TRUE(game.RunFrames(30));
    EXPECT_FLOAT_EQ(second->GetSpeed(), kSentinelSpeed);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(second->GetSpeed(), 1.0f);

    // Beyond its release distance, but slowed only 33 frames: held on.
    Place(1, *sphere, 0, -167);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(first->GetSpeed(), 1.0f);
    EXPECT_EQ(first->GetVariable(2)->ToInt(), 33);
    // At 45 slowed frames it is let go and both its counters start again.
    ASSERT_TRUE(game.RunFrames(11));
    EXPECT_FLOAT_EQ(first->GetSpeed(), 1.0f);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(first->GetSpeed(), 3.0f);
    EXPECT_EQ(first->GetVariable(1)->ToInt(), 0);
    EXPECT_EQ(first->GetVariable(2)->ToInt(), 0);
    // The others are let go beyond 145, once slowed 45 frames (from frame 46).
    Place(2, *sphere, 150, 0);
    ASSERT_TRUE(game.RunFrames(30));
    EXPECT_FLOAT_EQ(second->GetSpeed(), 1.0f);
    EXPECT_EQ(second->GetVariable(2)->ToInt(), 44);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_FLOAT_EQ(second->GetSpeed(), 3.0f);
}

TEST_F(UncarriedMembersTest, TheGroupWatcherFollowsTheFirstGroupOnTheBoardOrTheUpArrow) {
    Sprite* sphere = Build(Tower::kSphere, 3, 7);
    ASSERT_NE(sphere, nullptr);
    constexpr std::int32_t kGroupMachine = 7;
    ASSERT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kIdle);
    // No group's indicator is on the board: the Up arrow starts the firing
    // animation, and the next update that tests ends it.
    game.PressKey(platform::keys::Up);
    ASSERT_TRUE(game.RunFrames(1));
    game.ReleaseKey(platform::keys::Up);
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kFiring);
    EXPECT_EQ(sphere->GetAnimation(), 1);
    ASSERT_TRUE(game.RunFrames(1));
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kIdle);
    // Group B on the board: its indicator within 70 fires; the key does not.
    Sprite* b10 = game.FindSprite("bmonster10");
    b10->SetSpeed(0);
    b10->SetInactive(0);
    Place(1, *sphere, 0, 0);  // Monster1 is no member of any group
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kIdle);
    b10->SetPosition(sphere->GetX(), sphere->GetY(), 0);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kFiring);
    b10->SetPosition(sphere->GetX(), sphere->GetY() - 200, 0);
    ASSERT_TRUE(game.RunFrames(2));
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kIdle);
    game.PressKey(platform::keys::Up);
    ASSERT_TRUE(game.RunFrames(1));
    game.ReleaseKey(platform::keys::Up);
    EXPECT_EQ(game.MachineState("sphere_tower_general", kGroupMachine), kIdle);
}

}  // namespace
