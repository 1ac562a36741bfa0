// A path state machine of the game file in the running program: the program
// reads it with its collision segments at start-up, a sprite of a played
// level follows it while the key its states wait for is held on the
// keyboard, and its ways are drawn on the screen when the sprite shows its
// path. This game's own file has no path machine, so the test adds one to the
// game file the build made.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/PathStateMachine.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/Surface.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/Sprite.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "tools/formats/GameFileCodec.h"

namespace {

namespace keys = platform::keys;

constexpr float kFromX = 300, kToX = 500, kAtY = 400;
constexpr std::uint8_t kWalkKey = static_cast<std::uint8_t>(keys::J);

// Station 0 at (300, 400), station 1 at (500, 400), and the way between them
// (state 2), taken while J is held and left on arrival; a sprite on the way
// stops whenever J is up. One segment pair lies along the way.
kelc::PathStateMachineRecord WalkMachine() {
    kelc::PathStateMachineRecord m;
    kelc::PathStateRecord from, to, way;
    from.action = 0;
    from.flag = 1;
    kelc::PathTransitionRecord onKey;
    onKey.target = 2;
    onKey.kind = 1;
    onKey.key = kWalkKey;
    from.transitions.push_back(onKey);
    to.action = 0;
    to.flag = 1;
    way.action = 1;
    way.targetPoint = 1;
    way.key = kWalkKey;
    way.flag = 1;
    kelc::PathTransitionRecord arrived;
    arrived.target = 1;
    arrived.kind = 0;
    arrived.parameter = 2;
    way.transitions.push_back(arrived);
    m.states = {from, to, way};
    m.initial = 0;
    m.points = {{kFromX, kAtY}, {kToX, kAtY}};
    m.edges = {{0, 1}};
    m.hasSegments = 1;
    kelc::SegmentPair pair;
    pair.firstPresent = 1;
    pair.first.type = 1;
    pair.first.x1 = kFromX;
    pair.first.y1 = kAtY - 10;
    pair.first.x2 = kToX;
    pair.first.y2 = kAtY - 10;
    pair.first.id = 7;
    m.segmentPairs = {pair};
    return m;
}

// The built game file with the walk machine as path machine 0.
std::vector<std::uint8_t> GameFileWithWalkMachine() {
    std::ifstream in(std::string(QUORVEL_CONTENT_DIR) + "/KELGAME", std::ios::binary);
    const std::vector<std::uint8_t> built(std::istreambuf_iterator<char>(in), {});
    kelc::GameFile game;
    std::string error;
    if (!kelc::DecodeGameFile(built.data(), built.size(), &game, &error)) {
        ADD_FAILURE() << "the built KELGAME: " << error;
        return {};
    }
    game.pathStateMachines.insert(game.pathStateMachines.begin(), WalkMachine());
    TempDir dir;
    if (!kelc::WriteGameFile(game, dir / "KELGAME", &error)) {
        ADD_FAILURE() << error;
        return {};
    }
    const auto bytes = dir.Read("KELGAME");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Pixels of the way's line (y = 400 between the stations) in the path colour.
int PathPixels(const platform::Surface& picture) {
    const std::uint32_t red = platform::PixelFromColorref(0x000000FF);
    int n = 0;
    for (int x = static_cast<int>(kFromX); x < static_cast<int>(kToX); ++x)
        n += picture.PixelAt(x, static_cast<int>(kAtY)) == red;
    return n;
}

TEST(PathMachineInPlayTest, FollowsTheKeyboardKeepsItsSegmentsAndDrawsItsWays) {
    GameHarness game;
    const std::vector<std::uint8_t> gameFile = GameFileWithWalkMachine();
    ASSERT_FALSE(gameFile.empty());
    platform::RegisterResource("RCDATA", "KELGAME", gameFile);
    ASSERT_TRUE(game.Start());

    // Read at start-up, segments and all.
    ASSERT_GE(PathStateMachineLastIndex, 0);
    const PathStateMachine* machine = PathStateMachineTable[0];
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetSegmentCount(), 1u) << "the machine's collision segments were dropped";
    const auto* segment = dynamic_cast<const CollisionSegment*>(machine->GetSegment(0));
    EXPECT_NE(segment, nullptr);
    if (segment) {
        EXPECT_EQ(segment->GetX(), kFromX);
        EXPECT_EQ(segment->GetY(), kAtY - 10);
    }

    // The status bar of the played level is put on station 0 of the machine,
    // as a scene record naming the path would, and shows its path.
    ASSERT_TRUE(game.GoToLevel("Main_Game"));
    Sprite* walker = game.FindSprite("statusbar");
    ASSERT_NE(walker, nullptr);
    walker->SetPath(0);
    ASSERT_NE(walker->GetPathTraverser(), nullptr);
    walker->SetPathStation(0);
    walker->SetShowPath(1);
    walker->SetSpeed(5);
    walker->SetPosition(kFromX - (walker->GetReferenceX() - walker->GetX()),
                        kAtY - (walker->GetReferenceY() - walker->GetY()));
    const float startX = walker->GetReferenceX();
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(walker->GetReferenceX(), startX) << "moved without its key";
    ASSERT_NE(game.Picture(), nullptr);
    EXPECT_GT(PathPixels(*game.Picture()), 150) << "the way from station 0 to station 1 is not drawn";

    // J held on the keyboard: on the way towards station 1, 5 pixels a frame.
    game.PressKey(kWalkKey);
    ASSERT_TRUE(game.RunFrames(6));
    const float walked = walker->GetReferenceX();
    EXPECT_GT(walked, startX + 10) << "the path's key test did not see the keyboard";
    EXPECT_FLOAT_EQ(walker->GetReferenceY(), kAtY);

    // J up: the way's state stops the sprite where it is.
    game.ReleaseKey(kWalkKey);
    ASSERT_TRUE(game.RunFrames(3));
    const float stopped = walker->GetReferenceX();
    ASSERT_TRUE(game.RunFrames(3));
    EXPECT_EQ(walker->GetReferenceX(), stopped);
    EXPECT_LT(stopped, kToX);
}

}  // namespace
