/*
 * Checks the path graph that links stations through way states, and the traverser that walks it. A
 * machine gets its points, states and edges, then ComputeShortestPaths fills the distances and
 * next hops from which a traverser builds its route. Update then picks the state and steers a
 * FakeSprite, and Move applies the steering. Machines given to traversers sit in the global table
 * because a saved traverser names its machine by table slot. The other tests cover key conditions,
 * damaged save records, reading a game-file record and debug drawing.
 */
#include <gtest/gtest.h>

#include "engine/core/PathStateMachine.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "tests/core/FakeSprite.h"
#include "tests/core/ScriptFixture.h"

using namespace script_test;

namespace {

// Offers a table with slots 0 and 1 and the small network that many of the tests share. The base
// SetUp has to run first, since states and transitions take their functions from the tables it
// fills.
class PathTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AllocatePathStateMachineTable(2);
    }
    // Puts a machine into table slot i (the table owns it).
    PathStateMachine& Install(int i, PathStateMachine* m) {
        // The earlier occupant is freed here, so a traverser still pointing at it must not be used
        // afterwards. An empty slot is harmless, as deleting null does nothing.
        delete PathStateMachineTable[i];
        PathStateMachineTable[i] = m;
        return *m;
    }
    // Stations 0 (0,0), 1 (30,0), 2 (30,30); way 3 leads 0 -> 1, way 4 leads
    // 1 -> 2, way 5 leads 1 -> 0. Stations stop the sprite on arrival.
    PathStateMachine& Line() {
        auto* m = new PathStateMachine(3);
        m->AddPoint(0, 0);
        m->AddPoint(30, 0);
        m->AddPoint(30, 30);
        // States 0 to 2 carry the same numbers as points 0 to 2, which lets a station number serve
        // as both. Action 0 stops the sprite, smooth factor 0 is what the sprite sees last, and -1
        // means no target point.
        for (int s = 0; s < 3; ++s) m->AddState(State(nullptr, 0, 255, 1, 0, -1));
        // Kind 1 is a departure: the third argument names the station the way leads to, and the
        // route or a key decides whether it is taken.
        m->states[0].AddTransition(Transition(3, 1, 1, nullptr, 0, 0, 255, 2));
        m->states[1].AddTransition(Transition(4, 1, 2, nullptr, 0, 0, 255, 2));
        m->states[1].AddTransition(Transition(5, 1, 0, nullptr, 0, 0, 255, 2));
        // Pairs of way state and destination station. The order matters: AddState appends, so the
        // first pair must describe state 3, the next state 4 and the last state 5.
        const int ways[3][2] = {{3, 1}, {4, 2}, {5, 0}};
        for (const auto& w : ways) {
            m->AddState(State(nullptr, 7, 255, 0, 1, w[1]));
            // Kind 0 is an arrival: the way hands over to the station state with the same number
            // as its target point.
            m->states[static_cast<std::size_t>(w[0])].AddTransition(Transition(w[1], 0, -1, nullptr, 0, 0, 255, 2));
        }
        // Edges have a direction. With none leaving point 2, that station is a dead end, which the
        // tests for unreachable stations depend on.
        m->AddEdge(0, 1);
        m->AddEdge(1, 2);
        m->AddEdge(1, 0);
        // Needs the points and edges in place; routes are looked up in its result.
        m->ComputeShortestPaths();
        return Install(0, m);
    }
    std::vector<std::int32_t> Route(const PathStateMachineTraverser& t) {
        // The route array is as long as the machine has points and is padded with -1, so it is cut
        // to the part in use.
        return {t.GetRoute().begin(), t.GetRoute().begin() + t.GetRouteLength()};
    }
};

// Edge lengths lose their fraction before they are added: 99.9 and 0.6 give 99 + 0 = 99, not 100.
TEST_F(PathTest, ShortestRoutesOverTruncatedLengths) {
    PathStateMachine m(3);
    m.AddPoint(0, 0);
    m.AddPoint(99.9f, 0);
    m.AddPoint(100.5f, 0);
    m.AddEdge(0, 1);
    m.AddEdge(1, 2);
    m.ComputeShortestPaths();
    EXPECT_EQ(m.GetDistance(0, 1), 99);  // 99.9 is used as 99
    EXPECT_EQ(m.GetDistance(1, 2), 0);   // 0.6 as 0
    EXPECT_EQ(m.GetDistance(0, 2), 99);
    // Next hop is the intermediate point to pass through, here 1. It is -1 when the target is a
    // direct neighbour or the point itself, and -2 when no route exists, where the distance is -1.
    EXPECT_EQ(m.GetNextHop(0, 2), 1);
    EXPECT_EQ(m.GetNextHop(0, 1), -1);
    EXPECT_EQ(m.GetNextHop(2, 0), -2);
    EXPECT_EQ(m.GetDistance(2, 0), -1);
    EXPECT_EQ(m.GetNextHop(1, 1), -1);

    // ComputeShortestPaths is not called on the copy, so the route below shows that copying
    // carries the computed tables along.
    auto* installed = new PathStateMachine(m);
    for (int s = 0; s < 3; ++s) installed->AddState(State(nullptr, 0, 255, 0, 0, -1));
    Install(1, installed);
    PathStateMachineTraverser t(installed);
    t.MakeRoute(0, 2);
    EXPECT_EQ(Route(t), (std::vector<std::int32_t>{0, 1, 2}));
    t.MakeRoute(2, 0);
    // A failed search must also drop the earlier route of length 3.
    EXPECT_EQ(t.GetRouteLength(), 0);
}

TEST_F(PathTest, EqualRoutesKeepTheLowerIntermediatePoint) {
    PathStateMachine m(4);
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 10}, {10, 10}}) m.AddPoint(x, y);
    // Both routes from 0 to 3 measure 10 + 10 = 20. The edges through point 2 are added first, so
    // a result of 1 shows that the point number breaks the tie and not the order of insertion.
    for (auto [a, b] : {std::pair{0, 2}, {2, 3}, {0, 1}, {1, 3}}) m.AddEdge(a, b);
    m.ComputeShortestPaths();
    EXPECT_EQ(m.GetDistance(0, 3), 20);
    EXPECT_EQ(m.GetNextHop(0, 3), 1);
}

// Each edge is 3,000,000,000 long, above the 32-bit maximum, and is held at 2147483647. Adding two
// of those would wrap to a negative number and look like a very short route.
TEST_F(PathTest, HugeCoordinatesDoNotWrapRouteLengths) {
    PathStateMachine m(3);
    m.AddPoint(0, 0);
    m.AddPoint(3.0e9f, 0);
    m.AddPoint(-3.0e9f, 0);
    m.AddEdge(1, 0);
    m.AddEdge(0, 2);
    // Converting NaN to an integer is undefined in C++, so a NaN weight must be dealt with before
    // the conversion. On the diagonal it must leave the other routes as they are.
    m.SetWeight(2, 2, std::nanf(""));
    m.ComputeShortestPaths();
    EXPECT_EQ(m.GetDistance(1, 0), 2147483647);
    EXPECT_EQ(m.GetDistance(1, 2), -1);  // the sum does not fit: no route rather than a wrapped one
}

TEST_F(PathTest, SpriteIsSteeredAlongTheRouteToItsDestination) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    FakeSprite s;
    s.speed = 3;
    t.GoToStation(2);
    EXPECT_TRUE(t.IsFollowing());
    EXPECT_EQ(Route(t), (std::vector<std::int32_t>{0, 1, 2}));
    std::vector<std::int32_t> visited{t.GetCurrentState()};
    // The limit of 100 ends the loop if the sprite never arrives, and the minimum of two frames
    // keeps an early end of following from passing unnoticed.
    for (int frame = 0; frame < 100 && (t.IsFollowing() || frame < 2); ++frame) {
        // Update chooses the direction from the present position and Move then applies it, so a
        // state change shows one step before the sprite moves on it.
        t.Update(&s);
        if (visited.back() != t.GetCurrentState()) visited.push_back(t.GetCurrentState());
        s.Move();
    }
    EXPECT_EQ(visited, (std::vector<std::int32_t>{0, 3, 1, 4, 2}));
    EXPECT_FALSE(t.IsFollowing());
    // Arrival counts within a distance of the point, not exactly on it. At speed 3 with tolerance
    // 2 that distance is 3 / 2 + 2 = 3.5, which a margin of 4 covers.
    EXPECT_NEAR(s.x, 30, 4);
    EXPECT_NEAR(s.y, 30, 4);
    EXPECT_EQ(s.dirX, 0);  // stopped at the station
    EXPECT_EQ(s.dirY, 0);
    // The station's factor 0 has replaced the 7 of the way states.
    EXPECT_EQ(s.lastSmooth, 0u);
}

// A route may consist of the current station alone. It still counts as following until an Update
// sees the arrival, so code waiting for the end of a route needs one more frame. State 3 exists in
// the machine but is a way, so it is refused as a destination.
TEST_F(PathTest, GoingToTheCurrentStationEndsAtTheNextArrival) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    FakeSprite s;
    t.GoToStation(0);
    EXPECT_EQ(Route(t), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(t.IsFollowing());
    t.Update(&s);
    EXPECT_FALSE(t.IsFollowing());
    // Stations outside the machine and unreachable ones start nothing.
    t.GoToStation(3);
    t.GoToStation(-1);
    EXPECT_FALSE(t.IsFollowing());
    t.SetState(2);
    t.GoToStation(0);
    EXPECT_FALSE(t.IsFollowing());
}

// On a way the route starts at a station its transitions lead to, not at the one it came from. Way
// 4 leads to 2, a dead end, although station 1 behind it has an edge to 0. Way 3 leads to 1, so
// the route is 1, 2 without station 0.
TEST_F(PathTest, FromAWayStateTheRouteStartsAtTheBetterCandidate) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    t.SetState(4);  // on the way from 1 to 2: its transition leads to station 2
    t.GoToStation(0);
    EXPECT_FALSE(t.IsFollowing());  // no route from 2 back to 0
    t.SetState(3);
    t.GoToStation(2);
    EXPECT_EQ(Route(t), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(t.IsFollowing());
}

TEST_F(PathTest, StationReachedIsStrictlyInsideSpeedHalfPlusTolerance) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    FakeSprite s;
    s.speed = 3;
    s.hotX = 2;  // the reference is hot point 0
    // The hot point adds 2 to x, and the limit is 3 / 2 + 2 = 3.5 from point 1 at x = 30. At 24.6
    // the reference is 26.6, a distance of 3.4, which counts; at 24.5 the distance is exactly 3.5
    // and does not.
    for (auto [x, expected] : {std::pair{28.0f - 3.4f + 0.0f, true}, {28.0f - 3.5f, false}, {28.0f, true}}) {
        s.x = x;
        EXPECT_EQ(PathStationReached(t, s, 1, 2), expected) << x;
    }
    EXPECT_FALSE(PathStationReached(t, s, 3, 1000));  // a way state is no point
}

TEST_F(PathTest, KeysComeFromTheSpriteForNetworkPlayersElseTheKeyboard) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    // Static so that the lambda below can read it without a capture. It outlives the test, hence
    // the fresh assignment on the next line.
    static std::set<std::uint8_t> keyboard;
    keyboard = {0x1E};
    SetKeyDownSource([](std::uint8_t k) { return keyboard.count(k) != 0; });
    FakeSprite s;
    s.ownKeys = {0x20};
    EXPECT_TRUE(PathKeyCondition(t, s, -1, 0x1E, 0));
    EXPECT_FALSE(PathKeyCondition(t, s, -1, 0x20, 0));
    // Key 255 is not in the set of held keys, so the last argument alone gives the answer.
    EXPECT_TRUE(PathKeyCondition(t, s, -1, 255, 1));
    EXPECT_FALSE(PathKeyCondition(t, s, -1, 255, 0));
    s.networkPlayer = true;
    EXPECT_FALSE(PathKeyCondition(t, s, -1, 0x1E, 0));
    EXPECT_TRUE(PathKeyCondition(t, s, -1, 0x20, 0));
    // While following, the route flags decide, keys do not.
    t.GoToStation(2);
    // Advancing from station 0 flags station 1 as the next one. Key 0x7F is not held and still
    // passes for station 1, while the held key 0x20 does not open station 2. Station 99 has no
    // flag and counts as closed.
    t.AdvanceRoute();
    EXPECT_TRUE(PathKeyCondition(t, s, 1, 0x7F, 0));
    EXPECT_FALSE(PathKeyCondition(t, s, 2, 0x20, 1));
    EXPECT_FALSE(PathKeyCondition(t, s, 99, 0x20, 1));
}

TEST_F(PathTest, MoveTowardStopsWithoutItsKeyWhenFlagged) {
    auto* m = new PathStateMachine(2);
    m->AddPoint(0, 0);
    m->AddPoint(10, 0);
    m->AddState(State(nullptr, 0, 255, 0, 0, -1));
    m->AddState(State(nullptr, 0, 255, 0, 0, -1));
    m->AddState(State(nullptr, 4, 0x11, 1, 1, 1));  // move to 1 while key 0x11 is held
    m->SetInitialState(2);
    Install(1, m);
    PathStateMachineTraverser t(m);
    FakeSprite s;
    static bool held;
    held = false;
    SetKeyDownSource([](std::uint8_t k) { return held && k == 0x11; });
    t.Update(&s);
    EXPECT_EQ(s.dirX, 0.0f);
    held = true;
    t.Update(&s);
    EXPECT_EQ(s.dirX, 1.0f);
    EXPECT_EQ(s.lastSmooth, 4u);
    // A target point outside the machine does nothing.
    m->states[2].targetPoint = 5;
    const int calls = s.directionCalls;
    t.Update(&s);
    EXPECT_EQ(s.directionCalls, calls);
}

TEST_F(PathTest, FunctionStatesAndReenterFlag) {
    auto* m = new PathStateMachine(1);
    m->AddPoint(0, 0);
    m->AddState(State(SF(3), 0, 255, 0, -1, -1));
    // The sixth argument is the re-enter flag. When such a transition leads back to its own state,
    // the function receives 2 instead of the 1 given on first entry, and 0 on an ordinary frame.
    m->states[0].AddTransition(Transition(0, -1, -1, CF(0), 0, 1, 255, 2));
    Install(1, m);
    PathStateMachineTraverser t(m);
    FakeSprite s;
    Log().clear();
    t.Update(&s);
    ConditionAnswers()[0] = true;
    t.Update(&s);
    ConditionAnswers()[0] = false;
    t.Update(&s);
    EXPECT_EQ(Log(), (std::vector<std::string>{"s3:1", "s3:2", "s3:0"}));
}

TEST_F(PathTest, SaveAndLoadRoundTripAndRecordsThatDoNotFit) {
    PathStateMachine& m = Line();
    PathStateMachineTraverser t(&m);
    FakeSprite s;
    s.speed = 3;
    t.GoToStation(2);
    // Five frames leave the sprite on its route, so the record holds a route in progress.
    for (int i = 0; i < 5; ++i) {
        t.Update(&s);
        s.Move();
    }
    const auto bytes = Bytes([&](Stream& out) { out.WriteObject(&t); });
    {
        auto in = Reader(bytes);
        PathStateMachineTraverser* loaded = nullptr;
        ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned));
        ASSERT_NE(loaded, nullptr);
        // Writing the loaded object again also compares fields that have no getter.
        EXPECT_EQ(Bytes([&](Stream& out) { out.WriteObject(loaded); }), bytes);
        EXPECT_EQ(loaded->GetCurrentState(), t.GetCurrentState());
        EXPECT_TRUE(loaded->IsFollowing());
        EXPECT_EQ(Route(*loaded), Route(t));
        delete loaded;
    }
    // Offsets after the 36-byte reference head: machine 0, state 4, entered 8,
    // first 12, following 13, length 14, route count 18, route 22.., flags
    // count 34, flags 38.., route machine 41, enabled 45.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        // Works on a copy and overwrites four bytes, lowest first, so each bad record differs from
        // the good one in a single field.
        auto b = bytes;
        for (int i = 0; i < 4; ++i) b[36 + at + i] = static_cast<unsigned char>(v >> (8 * i));
        return b;
    };
    // The values sit just past their limits where possible: states run from 0 to 5, the route has
    // 3 entries and points end at 2. A count of 0x40000000 entries of 4 bytes makes 2^32 bytes,
    // which becomes 0 in 32-bit arithmetic and could slip past a size check.
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> bad = {
        {"machine beyond the table", patched(0, 5)},
        {"route machine differs", patched(41, 1)},
        {"state outside the machine", patched(4, 6)},
        {"route length beyond the points", patched(14, 4)},
        {"route point outside the machine", patched(22 + 4, 3)},
        {"route count beyond the data", patched(18, 0x40000000)},
    };
    for (const auto& [what, data] : bad) {
        auto in = Reader(data);
        PathStateMachineTraverser* loaded = nullptr;
        EXPECT_FALSE(in->ReadObject(&loaded, Stream::kOwned)) << what;
        EXPECT_EQ(loaded, nullptr) << what;
    }
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        auto in = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(cut));
        PathStateMachineTraverser* loaded = nullptr;
        EXPECT_FALSE(in->ReadObject(&loaded, Stream::kOwned)) << cut;
    }
}

TEST_F(PathTest, LoadPadsAndCutsTheArraysToTheMachine) {
    // The record below names machine 0, so slot 0 must be filled although the machine is not used
    // directly.
    PathStateMachine& m = Line();
    (void)m;
    for (std::uint32_t count : {1u, 5u}) {
        Record b;
        b.data.resize(32, 0);
        std::memcpy(b.data.data(), "PathStateMachineTraverser", 25);
        b.u32(1).i32(0).u32(1).u32(0).u8(0).u8(1).u32(1);
        b.u32(count);
        // The machine has 3 points. One stored entry is padded with -1 and cleared flags, while of
        // five entries the last two are dropped.
        for (std::uint32_t i = 0; i < count; ++i) b.i32(i == 0 ? 1 : -1);
        b.u32(count);
        for (std::uint32_t i = 0; i < count; ++i) b.u8(i == 0 ? 0 : 1);
        b.i32(0).u8(1);
        auto in = b.Reader();
        PathStateMachineTraverser* loaded = nullptr;
        ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned)) << count;
        EXPECT_EQ(loaded->GetRoute(), (std::vector<std::int32_t>{1, -1, -1}));
        EXPECT_EQ(loaded->GetRouteFlag(1), count == 5);
        EXPECT_FALSE(loaded->GetRouteFlag(2) && count == 1);
        delete loaded;
    }
}

node* MakeSegment(const CollisionSegmentRecord& r) {
    auto* n = new node();
    static_cast<void>(r);
    return n;
}

TEST_F(PathTest, ReadsGameFileRecordAndComputesRoutes) {
    static int made = 0;
    made = 0;
    SetCollisionSegmentFactory([](const CollisionSegmentRecord& r) -> node* {
        // An unexpected id adds 100, so a total of 2 means exactly two calls, both with id 9.
        made += r.collisionId == 9 ? 1 : 100;
        return MakeSegment(r);
    });
    Record f;
    f.u32(3).u32(2);  // 3 states, 2 points
    // state 0: function 1, smooth 0, key 255, target 0, flag 1, action 0, one transition
    f.i32(1).u32(0).u8(255).u32(0).u8(1).i32(0).u32(1);
    f.u32(2).i32(-1).u8(0).u8(0).u8(255).u32(0).u32(1).i32(1);
    f.i32(-1).u32(0).u8(255).u32(0).u8(1).i32(0).u32(0);  // state 1
    f.i32(-1).u32(3).u8(255).u32(1).u8(0).i32(1).u32(1);  // state 2: way to point 1
    f.u32(1).i32(-1).u8(0).u8(0).u8(255).u32(2).u32(0).i32(0);
    f.u32(7);                                 // initial state 7: ignored
    f.f32(0).f32(0).f32(3).f32(4);            // points
    f.u32(3).u32(0).u32(1).u32(1).u32(0).u32(0).u32(9);  // edges, the last outside: ignored
    f.u8(1).u32(2);                           // two segment pairs
    f.u8(1).f32(0).f32(0).f32(1).f32(1).u32(9).u8(0).u32(0).u8(1).f32(1).f32(1).f32(2).f32(2).u32(9).u8(1).u32(5);
    f.u8(0);
    auto in = f.Reader();
    auto m = PathStateMachine::Read(*in);
    ASSERT_FALSE(in->Failed());
    // Ignored values such as initial state 7 and the edge to point 9 must still be consumed, or
    // the fields after them would be read from the wrong place.
    EXPECT_TRUE(in->AtEnd());
    EXPECT_EQ(m->GetStateCount(), 3);
    EXPECT_EQ(m->GetInitialState(), 0);
    EXPECT_EQ(m->GetPointCount(), 2);
    EXPECT_EQ(m->GetDistance(0, 1), 5);
    EXPECT_EQ(m->GetDistance(1, 0), 5);
    EXPECT_EQ(m->GetSegmentCount(), 2u);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(m->states[0].transitions[0].kind, 1);
    EXPECT_EQ(m->states[0].transitions[0].pathParameter, 1);
    EXPECT_EQ(m->states[2].targetPoint, 1);
    EXPECT_EQ(m->states[2].smoothFactor, 3u);
    PathStateMachine copy(*m);
    EXPECT_EQ(copy.GetSegmentCount(), 2u);
    EXPECT_NE(copy.GetSegment(0), m->GetSegment(0));
    // The fixture's TearDown does not reset this hook, so the test does.
    SetCollisionSegmentFactory(nullptr);

    Record tooMany;
    tooMany.u32(0).u32(PathStateMachine::kMaxPoints + 1);
    // The record really carries 8 bytes for each point, so the point limit is tested and not a
    // lack of point data.
    tooMany.data.resize(tooMany.data.size() + 8 * (PathStateMachine::kMaxPoints + 1) + 8, 0);
    auto in2 = tooMany.Reader();
    PathStateMachine::Read(*in2);
    EXPECT_TRUE(in2->Failed());
}

TEST_F(PathTest, DrawLinksStationsThroughTheirWays) {
    PathStateMachine& m = Line();
    static std::vector<std::array<float, 4>> lines;
    lines.clear();
    SetDebugLineSink([](float x1, float y1, float x2, float y2, std::uint32_t) { lines.push_back({x1, y1, x2, y2}); });
    FakeSprite s;
    s.mapX = 100;
    m.Draw(s, 0xFF);
    // One line per departure, in state and transition order, drawn from station to station with
    // mapX 100 added. Way states get no lines of their own.
    const std::vector<std::array<float, 4>> expected = {
        {100, 0, 130, 0}, {130, 0, 130, 30}, {130, 0, 100, 0}};
    EXPECT_EQ(lines, expected);
}

}  // namespace
