// The game-file writer and decoder: one layout, read back exactly; bad bytes
// give a message, never a crash or a read past the data.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "support/TempDir.h"
#include "tools/formats/GameFileCodec.h"
#include "tools/kelc/ContentBuild.h"
#include "tools/kelc/GameSource.h"

namespace kelc {
namespace {

// The writer is given a path, so the bytes pass through a temporary folder that is gone again on
// return. A failed write is recorded as a non-fatal failure, and the caller still gets a vector,
// empty if no file was made.
std::vector<std::uint8_t> Encode(const GameFile& g) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(WriteGameFile(g, dir / "game", &error)) << error;
    std::ifstream in(dir / "game", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compiles the game's YAML from the source tree on each call. The fixed sizes and byte offsets
// used below hold for this content alone, so records added there or removed move them.
std::vector<std::uint8_t> RealGameFile() {
    Diagnostics diag;
    GameSource s = ReadGameSource(std::string(QUORVEL_SOURCE_DIR) + "/content/game.yaml", diag);
    EXPECT_FALSE(diag.HasErrors()) << diag.Text();
    return Encode(s.game);
}

// A file with one of everything, a path state machine included.
GameFile Sample() {
    GameFile g;
    g.displayWidth = 800, g.displayHeight = 600, g.bitsPerPixel = 16, g.windowed = 1;
    g.timers.push_back(TimerRecord{3, 250, 1, 0, 0, {}});
    StateMachineRecord m;
    m.initial = 1;
    m.states.resize(2);
    m.states[0].function = 0;
    m.states[0].nested = 0;
    m.states[0].transitions.push_back(TransitionRecord{1, 2, 0, {}});
    m.states[1].transitions.push_back(TransitionRecord{0, -1, 1, {}});
    g.stateMachines.push_back(m);
    PathStateMachineRecord p;
    p.states.resize(1);
    p.states[0].transitions.push_back(PathTransitionRecord{0, 1, 0, 1, 7, 8, 9, -3});
    p.points = {{1.5f, 2.5f}, {10, 20}};
    p.edges = {{0, 1}, {1, 0}};
    p.hasSegments = 1;
    SegmentPair pair;
    pair.firstPresent = 1;
    pair.first = CollisionShape{1, 0, 0, 5, 5, 2, 1, 9};
    pair.secondPresent = 1;
    pair.second = CollisionShape{1, 3, 4, 2, 8, 7, 0, 4};
    // The second pair stays as constructed, which puts an absent shape through the round trip
    // beside a pair that has both.
    p.segmentPairs = {pair, SegmentPair{}};
    g.pathStateMachines.push_back(p);
    g.movementPatterns.push_back(MovementPatternRecord{"Zig", {{1, -1}, {-1, 1}}, {}});
    // The order matters: a later test erases the first entry to measure it, so the one of kind 7
    // must stay in front.
    g.gameBehavior = {BehaviorEntry{7, 0, 0, {}}, BehaviorEntry{kBehaviorTimer, 0, 1, {}}};
    g.levels.push_back(LevelRecord{1, "One", {0, 1, 2, 3}, "ONE_SCENE", {}});
    g.title = "Title";
    g.userDataClass = 0;
    return g;
}

TEST(GameFileCodecTest, EveryRecordSurvivesARoundTrip) {
    const GameFile g = Sample();
    const std::vector<std::uint8_t> bytes = Encode(g);
    GameFile back;
    std::string error;
    ASSERT_TRUE(DecodeGameFile(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(DescribeGameFile(back), DescribeGameFile(g));
    ASSERT_EQ(back.pathStateMachines.size(), 1u);
    const PathStateMachineRecord& p = back.pathStateMachines[0];
    EXPECT_EQ(p.points, g.pathStateMachines[0].points);
    EXPECT_EQ(p.edges, g.pathStateMachines[0].edges);
    ASSERT_EQ(p.segmentPairs.size(), 2u);
    EXPECT_EQ(p.segmentPairs[0].first, g.pathStateMachines[0].segmentPairs[0].first);
    EXPECT_EQ(p.segmentPairs[0].second, g.pathStateMachines[0].segmentPairs[0].second);
    EXPECT_EQ(p.segmentPairs[1].firstPresent, 0);
    EXPECT_EQ(p.states[0].transitions[0].kind, -3);
    // Equal bytes from a second encoding show that the decoder lost nothing the writer puts out,
    // including fields not compared one by one above.
    EXPECT_EQ(Encode(back), bytes);
}

TEST(GameFileCodecTest, ABehaviourEntryOfAnotherKindIsItsKindAlone) {
    GameFile g = Sample();
    const std::size_t withOther = Encode(g).size();
    g.gameBehavior.erase(g.gameBehavior.begin());
    // Both files hold the count of entries, so the difference is the erased entry alone: 4 bytes
    // for its kind. Its other fields do not reach the file.
    EXPECT_EQ(withOther - Encode(g).size(), 4u);
}

TEST(GameFileCodecTest, TheRealFileSurvivesARoundTrip) {
    const std::vector<std::uint8_t> bytes = RealGameFile();
    GameFile back;
    std::string error;
    ASSERT_TRUE(DecodeGameFile(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(Encode(back), bytes);
}

TEST(GameFileCodecTest, EveryShortenedFileIsRefused) {
    const std::vector<std::uint8_t> bytes = RealGameFile();
    // n runs from 0 to one less than the full size, so empty input is tried and the complete,
    // valid file is not. The ASSERTs stop at the first prefix that is accepted, or refused without
    // a message, and print its length.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        GameFile back;
        std::string error;
        ASSERT_FALSE(DecodeGameFile(bytes.data(), n, &back, &error)) << n;
        ASSERT_FALSE(error.empty()) << n;
    }
}

TEST(GameFileCodecTest, BadBytesAreRefusedWithTheirPlace) {
    const std::vector<std::uint8_t> good = RealGameFile();
    // The timer count occupies bytes 14 to 17, so the position after reading it is the 18 in the
    // message. The last 8 bytes are the length of the empty title and the user-data class; a
    // length of 9 then has only 4 bytes left to read.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char* message;
    } cases[] = {
        {"a byte after the end", [](auto& b) { b.push_back(0); },
         "1 bytes after the end of the game file at offset 11151"},
        {"a huge timer count", [](auto& b) { b[14] = b[15] = b[16] = b[17] = 0xFF; },
         "a count larger than the data left at offset 18"},
        // The first machine's state count, after header (14), timers (4 + 85) and the machine count (4).
        {"a huge state count",
         [](auto& b) {
             // Stored low byte first, the four bytes make 0x7FFFFFFF, the largest value that is
             // still positive as a signed 32-bit number, so a test of the sign alone would not
             // refuse it.
             b[107] = 0xFF;
             b[108] = 0xFF;
             b[109] = 0xFF;
             b[110] = 0x7F;
         },
         "a count larger than the data left"},
        {"a long last string", [](auto& b) { b[b.size() - 8] = 9; }, "the data ends inside"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.change(bytes);
        GameFile back;
        std::string error;
        EXPECT_FALSE(DecodeGameFile(bytes.data(), bytes.size(), &back, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(GameFileCodecTest, ANameWithAZeroByteIsRefused) {
    GameFile g = Sample();
    std::vector<std::uint8_t> bytes = Encode(g);
    // The title "Title" sits just before the final user-data class.
    bytes[bytes.size() - 4 - 3] = 0;
    // Counting back 4 bytes of class and 3 letters lands on the third letter, so the title becomes
    // Ti, a zero and le, its stored length unchanged.
    GameFile back;
    std::string error;
    EXPECT_FALSE(DecodeGameFile(bytes.data(), bytes.size(), &back, &error));
    EXPECT_NE(error.find("zero byte"), std::string::npos) << error;
}

}  // namespace
}  // namespace kelc

namespace kelc {
namespace {

TEST(GameFileCodecTest, TheToolsListingSumsUpTheRealFile) {
    std::string report;
    ASSERT_TRUE(ListGameFile(RealGameFile(), &report)) << report;
    EXPECT_NE(report.find("11151 bytes: 5 timers, 75 state machines (396 states, 495 transitions, 37 unconditional), "
                          "0 path state machines, 1 movement patterns, 2 game behaviours, 23 levels"),
              std::string::npos)
        << report;
    // Three bytes end inside the 14-byte header. rfind from position 0 can match only at the
    // start, which makes the next check a prefix test.
    EXPECT_FALSE(ListGameFile({1, 2, 3}, &report));
    EXPECT_EQ(report.rfind("not a game file: ", 0), 0u) << report;
}

}  // namespace
}  // namespace kelc
