// The monster walker on small boards of its own: a scene compiled here by the
// content compiler from one table of fixtures, each in a walled compartment
// of the board "bgmain", is started in place of "Main_Game"; the real game
// runs it, so the walkers' machines step in the frame's order and steer by
// the real ray tests against the compartments' walls and towers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/world/Sprite.h"
#include "support/GameHarness.h"

namespace {

// The walker's states (state machine 2).
enum State { kClimbOnLeft, kHopRight, kHopLeft, kWalkDown, kWalkLeft, kWalkRight, kDownFromLeft, kDownFromRight,
             kClimbOnRight };
constexpr float kSpeed = 2.0f;
// A walker is 28 pixels square, its collision box 1 to 26; a tower's box
// is 4 to 59 of its 64.
constexpr float kWalkerBottom = 27;

struct Segment {
    float x1, y1, x2, y2;
};
struct Standing {
    std::string name;
    int graphics;  // 0 a monster, 1 a tower
    float x, y;
};
struct Sample {
    int state;
    float x, y;
};
using Trace = std::vector<Sample>;

struct Fixture {
    std::string what;
    int machine;
    float startX, startY;
    std::vector<Segment> walls;  // compartment coordinates, each facing both ways
    std::vector<Standing> standing;
    std::function<void(const Trace&)> check;
};

// The states in the order they were entered.
std::vector<int> Entered(const Trace& t) {
    std::vector<int> states;
    for (const Sample& s : t)
        if (states.empty() || states.back() != s.state) states.push_back(s.state);
    return states;
}
std::vector<int> Prefix(const Trace& t, std::size_t n) {
    std::vector<int> states = Entered(t);
    if (states.size() > n) states.resize(n);
    return states;
}
bool Ever(const Trace& t, int state) {
    return std::any_of(t.begin(), t.end(), [&](const Sample& s) { return s.state == state; });
}
// The frame in which the state was first entered (-1: never).
int FirstFrameIn(const Trace& t, int state) {
    for (std::size_t f = 1; f < t.size(); ++f)
        if (t[f].state == state && t[f - 1].state != state) return static_cast<int>(f);
    return -1;
}

// The compartments' common walls: left, right and a floor at y 300.
constexpr float kFloor = 300;
std::vector<Segment> Box(float width, float floorFrom, float floorTo) {
    return {{0, -60, 0, kFloor}, {width, -60, width, kFloor}, {floorFrom, kFloor, floorTo, kFloor}};
}
template <class... More>
std::vector<Segment> With(std::vector<Segment> walls, More... more) {
    (walls.push_back(more), ...);
    return walls;
}

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"climbs a tower and hops over its corner", 2, 20, 10, Box(220, 0, 220),
         {{"sphere_tower_general", 1, 100, 240}},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 5), (std::vector<int>{kWalkDown, kWalkRight, kClimbOnRight, kHopRight, kWalkRight}));
             const int hop = FirstFrameIn(t, kHopRight);
             ASSERT_GT(hop, 0);
             // Beside the tower (its box from x 104), up until its side is
             // free within 15: then 16 across and 20 up in one step, and on
             // to the right at once.
             EXPECT_LE(t[hop - 1].x + kWalkerBottom, 104);
             EXPECT_FLOAT_EQ(t[hop].x - t[hop - 1].x, 16 + kSpeed);
             EXPECT_FLOAT_EQ(t[hop].y - t[hop - 1].y, -20);
             EXPECT_LT(t[hop - 1].y + kWalkerBottom, 244);
             EXPECT_GE(t[hop - 1].y + kWalkerBottom + 15 + 3 + kSpeed, 244);
         }},
        {"turns back at a wall without climbing", 2, 20, 10, Box(160, 0, 160), {},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 3), (std::vector<int>{kWalkDown, kWalkRight, kWalkLeft}));
             EXPECT_FALSE(Ever(t, kClimbOnRight));
             const int back = FirstFrameIn(t, kWalkLeft);
             ASSERT_GT(back, 0);
             EXPECT_GE(t[back - 1].x + kWalkerBottom + 10 + 3, 160);
         }},
        {"gives up a climb under a ceiling", 2, 5, 10,
         With(Box(220, 0, 220), Segment{40, 230, 104, 230}), {{"sphere_tower_general", 1, 100, 240}},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 4), (std::vector<int>{kWalkDown, kWalkRight, kClimbOnRight, kWalkLeft}));
             EXPECT_FALSE(Ever(t, kHopRight));
             const int back = FirstFrameIn(t, kWalkLeft);
             ASSERT_GT(back, 0);
             // The ceiling came within 16 before the tower's side ended.
             EXPECT_LE(t[back - 1].y - 16 - 3, 230);
             EXPECT_GT(t[back - 1].y + kWalkerBottom + 15 + 3, 244);
         }},
        {"passes through a sprite of another name", 2, 20, 10, Box(220, 0, 220),
         {{"slow_tower_general2", 1, 100, 240}},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 3), (std::vector<int>{kWalkDown, kWalkRight, kWalkLeft}));
             EXPECT_FALSE(Ever(t, kClimbOnRight));
             EXPECT_GT(t[FirstFrameIn(t, kWalkLeft) - 1].x, 150);
         }},
        {"walks left over a floor gap and steps 5 to the left", 2, 120, 10, Box(220, 70, 220), {},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 4), (std::vector<int>{kWalkDown, kWalkRight, kWalkLeft, kDownFromLeft}));
             const int down = FirstFrameIn(t, kDownFromLeft);
             ASSERT_GT(down, 0);
             EXPECT_FLOAT_EQ(t[down].x - t[down - 1].x, -5);
             EXPECT_FLOAT_EQ(t[down].y - t[down - 1].y, kSpeed);
             // Off the floor's left end, which starts at x 70.
             EXPECT_LT(t[down - 1].x + kWalkerBottom, 70);
         }},
        {"a walker of state machine 5 climbs a monster", 5, 20, 10, Box(220, 0, 220),
         {{"Monster1", 0, 100, 272}},
         [](const Trace& t) {
             // Its ClimbOnRight is state 8 too.
             EXPECT_EQ(Prefix(t, 3), (std::vector<int>{kWalkDown, kWalkRight, kClimbOnRight}));
         }},
        {"state machine 2 lets a monster pass", 2, 20, 10, Box(220, 0, 220), {{"Monster1", 0, 100, 272}},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 3), (std::vector<int>{kWalkDown, kWalkRight, kWalkLeft}));
             EXPECT_FALSE(Ever(t, kClimbOnRight));
         }},
        {"an empty board: down, right, down at the gap 5 further right", 2, 20, 10, Box(220, 0, 170), {},
         [](const Trace& t) {
             EXPECT_EQ(Prefix(t, 3), (std::vector<int>{kWalkDown, kWalkRight, kDownFromRight}));
             // Straight down, the first turn to the right once the floor is
             // within 10 pixels.
             const int right = FirstFrameIn(t, kWalkRight);
             ASSERT_GT(right, 0);
             for (int f = 0; f < right; ++f) EXPECT_FLOAT_EQ(t[f].x, 20);
             EXPECT_LE(kFloor - (t[right - 1].y + kWalkerBottom), 10 + 3 + kSpeed);
             EXPECT_GT(kFloor - (t[right - 1].y + kWalkerBottom), 0);
             const int down = FirstFrameIn(t, kDownFromRight);
             ASSERT_GT(down, 0);
             EXPECT_FLOAT_EQ(t[down].x - t[down - 1].x, 5);
             EXPECT_GT(t[down - 1].x + kWalkerBottom, 170);
             // And out through the gap.
             EXPECT_GT(t.back().y, kFloor + 100);
             EXPECT_EQ(Entered(t).size(), 3u);
         }},
    };
    return fixtures;
}

// Compartment k's origin on the board: four in a row, two rows; the one
// with a way out is in the lower row, with nothing under it.
float OriginX(std::size_t k) { return 10 + 250 * static_cast<float>(k % 4); }
float OriginY(std::size_t k) { return 20 + 380 * static_cast<float>(k / 4); }

std::string SceneSource() {
    std::ostringstream y;
    y << R"(templates:
  monster_frame:
    size: [28, 28]
    hot_spot: [14, 14]
    shapes: [{box: [1, 1, 26, 26]}]
  tower_frame:
    size: [64, 64]
    hot_spot: [32, 32]
    shapes: [{box: [4, 4, 59, 59]}]
  walker:
    map: bgmain
    graphics: 0
    display_list: 2
    collidable: 1
    collides_with_map: 1
    collides_with_sprites: 1
    pass_through_sprites: 1
    collision_type: 1
    direction: [0, 1]
graphics:
  - index: 0
    name: monster
    animations:
      - frames: [{use: monster_frame, bitmap: MONSTER_L1_WALK_0}]
  - index: 1
    name: tower
    animations:
      - frames: [{use: tower_frame, bitmap: TOWER_SPHERE_PLAIN}]
header:
  world: [1024, 768]
  view: [1024, 768]
maps:
  - kind: master
    name: bgmain
    bitmap: BGMAIN
    shapes:
)";
    const std::vector<Fixture>& all = Fixtures();
    for (std::size_t k = 0; k < all.size(); ++k)
        for (const Segment& s : all[k].walls)
            y << "      - {segment: [" << OriginX(k) + s.x1 << ", " << OriginY(k) + s.y1 << ", " << OriginX(k) + s.x2
              << ", " << OriginY(k) + s.y2 << "], double: 1}\n";
    y << "sprites:\n";
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Fixture& f = all[k];
        y << "  - {name: walker" << k << ", use: walker, speed: " << kSpeed << ", position: [" << OriginX(k) + f.startX
          << ", " << OriginY(k) + f.startY << "], behaviour: [{machine: " << f.machine << "}]}\n";
        for (std::size_t i = 0; i < f.standing.size(); ++i) {
            const Standing& s = f.standing[i];
            y << "  - {name: " << s.name << ", map: bgmain, graphics: " << s.graphics
              << ", display_list: 1, collidable: 1, collides_with_sprites: 1, pass_through_sprites: 1, "
                 "collision_type: 1, position: ["
              << OriginX(k) + s.x << ", " << OriginY(k) + s.y << "]}\n";
        }
    }
    return y.str();
}

TEST(WalkerFixtureTest, EachFixtureOnItsOwnBoard) {
    // Windowed: no fade, the walkers are recorded from their first update.
    GameHarness game({.windowed = true});
    ASSERT_TRUE(game.UseSceneSource("Main_Game", SceneSource()));
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoToLevel("Main_Game", 5));
    const std::vector<Fixture>& all = Fixtures();
    std::vector<Trace> traces(all.size());
    auto record = [&] {
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::string name = "walker" + std::to_string(k);
            Sprite* w = game.FindSprite(name);
            ASSERT_NE(w, nullptr) << name;
            traces[k].push_back({game.MachineState(name, all[k].machine), w->GetX() - OriginX(k),
                                 w->GetY() - OriginY(k)});
        }
    };
    record();
    for (int frame = 0; frame < 420; ++frame) {
        ASSERT_TRUE(game.RunFrames(1));
        record();
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].what);
        all[k].check(traces[k]);
    }
}

}  // namespace
