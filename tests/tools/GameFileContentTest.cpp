// The compiled game file against the tables the game's design gives: sizes,
// counts, each machine's run of function-table entries, the level table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "support/TempDir.h"
#include "tools/formats/GameFileCodec.h"
#include "tools/kelc/GameSource.h"

namespace kelc {
namespace {

// A file that cannot be opened gives an empty vector and no error, so callers check existence or
// size themselves.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compiles content/game.yaml once for all tests of this file.
class GameFileContentTest : public ::testing::Test {
protected:
    // Runs the whole chain once: read the YAML, validate, write, read the bytes back, decode. The
    // tests then only look at the results, and must not change them, since they share them.
    static void SetUpTestSuite() {
        Diagnostics diag;
        source_ = new GameSource(ReadGameSource(std::string(QUORVEL_SOURCE_DIR) + "/content/game.yaml", diag));
        ValidateGameFile(source_->game, source_->tables, diag);
        // Taken after validation, so the text holds the messages of both the reading and the
        // validating step.
        messages_ = new std::string(diag.Text());
        TempDir dir;
        std::string error;
        // After a failed write the vector is empty but still allocated, so the decoding below has
        // something to work on and the size check in the first test shows the failure.
        if (WriteGameFile(source_->game, dir / "KELGAME", &error))
            bytes_ = new std::vector<std::uint8_t>(ReadFile(dir / "KELGAME"));
        else
            bytes_ = new std::vector<std::uint8_t>();
        decoded_ = new GameFile();
        decodeError_ = new std::string();
        // The returned flag is not kept; the first test finds a failed decoding through the error
        // text, which must be empty.
        DecodeGameFile(bytes_->data(), bytes_->size(), decoded_, decodeError_);
    }
    static void TearDownTestSuite() {
        delete source_;
        delete messages_;
        delete bytes_;
        delete decoded_;
        delete decodeError_;
    }
    // Static because googletest makes a new fixture object for each test, while these live from
    // SetUpTestSuite to TearDownTestSuite.
    static GameSource* source_;
    static std::string* messages_;
    static std::vector<std::uint8_t>* bytes_;
    static GameFile* decoded_;
    static std::string* decodeError_;
};
GameSource* GameFileContentTest::source_;
std::string* GameFileContentTest::messages_;
std::vector<std::uint8_t>* GameFileContentTest::bytes_;
GameFile* GameFileContentTest::decoded_;
std::string* GameFileContentTest::decodeError_;

TEST_F(GameFileContentTest, CompilesWithoutMessagesToTheKnownSizeAndReadsBackToItsEnd) {
    EXPECT_EQ(*messages_, "");
    EXPECT_EQ(bytes_->size(), 11151u);
    EXPECT_EQ(*decodeError_, "");
    // Counted from the decoded file and not from the source, so the numbers describe what a reader
    // of the bytes gets.
    GameFileCounts c = CountGameFile(*decoded_);
    EXPECT_EQ(c.timers, 5u);
    EXPECT_EQ(c.stateMachines, 75u);
    EXPECT_EQ(c.states, 396u);
    EXPECT_EQ(c.transitions, 495u);
    EXPECT_EQ(c.unconditional, 37u);
    EXPECT_EQ(c.pathStateMachines, 0u);
    EXPECT_EQ(c.movementPatterns, 1u);
    EXPECT_EQ(c.gameBehaviors, 2u);
    EXPECT_EQ(c.levels, 23u);
}

TEST_F(GameFileContentTest, TheBuildEmbedsTheSameBytes) {
    const std::string built = std::string(QUORVEL_CONTENT_DIR) + "/KELGAME";
    // Without this check a missing file would show up only as a mismatch with an empty vector.
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    EXPECT_EQ(ReadFile(built), *bytes_);
}

TEST_F(GameFileContentTest, HeaderTimersPatternGameBehaviourAndTail) {
    const GameFile& g = *decoded_;
    EXPECT_EQ(g.displayWidth, 1024u);
    EXPECT_EQ(g.displayHeight, 768u);
    EXPECT_EQ(g.bitsPerPixel, 32u);
    EXPECT_EQ(g.windowed, 0);
    EXPECT_EQ(g.screenSaver, 0);
    const std::int32_t timerFunctions[] = {99, 101, 102, 109, 110};
    ASSERT_EQ(g.timers.size(), 5u);
    // The five timers differ only in the function they call; the other settings are the same for
    // all of them.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g.timers[i].function, timerFunctions[i]) << "timer " << i;
        EXPECT_EQ(g.timers[i].period, 60u);
        EXPECT_EQ(g.timers[i].unit, 0u);
        EXPECT_EQ(g.timers[i].enabled, 1);
        EXPECT_EQ(g.timers[i].repeat, 1u);
    }
    ASSERT_EQ(g.movementPatterns.size(), 1u);
    EXPECT_EQ(g.movementPatterns[0].name, "MonsterPath");
    ASSERT_EQ(g.movementPatterns[0].vectors.size(), 1u);
    EXPECT_EQ(g.movementPatterns[0].vectors[0], (std::array<std::int32_t, 2>{-2, 453}));
    ASSERT_EQ(g.gameBehavior.size(), 2u);
    EXPECT_EQ(g.gameBehavior[0], (BehaviorEntry{kBehaviorFunction, 105, 1, {}}));
    EXPECT_EQ(g.gameBehavior[1], (BehaviorEntry{kBehaviorFunction, 106, 1, {}}));
    EXPECT_EQ(g.title, "");
    EXPECT_EQ(g.userDataClass, -1);
}

TEST_F(GameFileContentTest, LevelTable) {
    const char* names[] = {
        "Opening",       "Menu",          "Main_Game",        "Main_Game_Easy",   "Main_Game_Difficult",
        "Survival_Mode", "Network",       "End_Game_Normal",  "End_Game_Easy",    "End_Game_Difficult",
        "End_Game_Lose", "End_Game_Surv", "End_Game_Lose100", "End_Game_Surv100", "End_Game_Hax",
        "instruct1",     "instruct2",     "instruct3",        "instruct4",        "instruct5",
        "instruct6",     "story",         "halloffameinfo"};
    ASSERT_EQ(decoded_->levels.size(), 23u);
    for (std::int32_t k = 0; k < 23; ++k) {
        const LevelRecord& l = decoded_->levels[k];
        EXPECT_EQ(l.number, static_cast<std::uint32_t>(k + 1));
        EXPECT_EQ(l.name, names[k]);
        // Each level takes four consecutive function numbers: Main_Game has k = 2, so its number
        // is 3 and its callbacks are 8 to 11. The 23 levels together use 0 to 91.
        EXPECT_EQ(l.callbacks, (std::array<std::int32_t, 4>{4 * k, 4 * k + 1, 4 * k + 2, 4 * k + 3})) << names[k];
        EXPECT_EQ(l.scene, names[k]);
    }
}

// The index map: each machine's run of state-function entries, its number of
// states and its initial state.
struct MachineRow {
    // first and last are both inclusive, so a run has last - first + 1 entries.
    int first, last, states, initial;
};
// The runs adjoin without gaps, from 0 for machine 0 to 833 for machine 74. Changing the length of
// one run therefore shifts the first and last of each machine after it, in the table as well as in
// the formulas below.
MachineRow IndexMap(int m) {
    static const MachineRow rows[] = {
        {0, 19, 7, 1},    {20, 41, 9, 3},     {42, 65, 9, 3},     {66, 89, 9, 3},     {90, 113, 9, 3},
        {114, 137, 9, 3}, {138, 159, 9, 3},   {160, 163, 2, 0},   {164, 167, 2, 0},   {168, 171, 2, 0},
        {172, 175, 2, 0}, {176, 179, 2, 0},   {180, 183, 2, 0},   {184, 189, 3, 0},   {190, 195, 3, 0},
        {196, 201, 3, 0}, {202, 280, 35, 29}, {281, 359, 35, 31}, {360, 438, 35, 29}, {439, 449, 6, 4},
        {450, 450, 1, 0}, {451, 456, 3, 0},   {457, 462, 3, 0},   {463, 468, 3, 0},   {469, 474, 3, 0},
        {475, 480, 3, 0}, {481, 482, 2, 0},   {483, 484, 2, 0},
    };
    if (m < 28) return rows[m];
    // 28 to 48: six entries each, four for 30 to 36 and 48.
    if (m <= 48) {
        int first = 485;
        // Adds up the sizes of the machines before m. For machine 31 that is 485 + 6 + 6 + 4 =
        // 501, and its own size of 4 gives the run 501 to 504. Machine 48 ends at 594, just before
        // the 595 of machine 49.
        for (int k = 28; k < m; ++k) first += (k >= 30 && k <= 36) || k == 48 ? 4 : 6;
        int size = (m >= 30 && m <= 36) || m == 48 ? 4 : 6;
        return {first, first + size - 1, 3, m == 31 ? 2 : 0};
    }
    if (m == 49) return {595, 601, 3, 1};
    // Ten machines of six entries: machine 50 has 602 to 607 and machine 59 has 656 to 661. The
    // ten from 64 on follow the same pattern, starting at 714.
    if (m <= 59) return {602 + 6 * (m - 50), 607 + 6 * (m - 50), 3, 0};
    if (m == 60) return {662, 664, 2, 0};
    if (m == 61) return {665, 667, 2, 0};
    if (m == 62) return {668, 690, 11, 0};
    if (m == 63) return {691, 713, 11, 0};
    if (m <= 73) return {714 + 6 * (m - 64), 719 + 6 * (m - 64), 3, 0};
    return {774, 833, 31, 7};
}

TEST_F(GameFileContentTest, EachMachineTakesItsRunOfTheFunctionTable) {
    ASSERT_EQ(decoded_->stateMachines.size(), 75u);
    std::set<std::int32_t> all;
    for (int m = 0; m < 75; ++m) {
        const StateMachineRecord& sm = decoded_->stateMachines[m];
        const MachineRow row = IndexMap(m);
        EXPECT_EQ(static_cast<int>(sm.states.size()), row.states) << "machine " << m;
        EXPECT_EQ(static_cast<int>(sm.initial), row.initial) << "machine " << m;
        // Collects the state functions and conditions of one machine, which together must fill its
        // run.
        std::vector<std::int32_t> used;
        std::int32_t lastStateFunction = -1;
        for (const StateRecord& s : sm.states) {
            // -1 means that the state has no nested machine; the real file has none at all.
            EXPECT_EQ(s.nested, -1) << "machine " << m;
            if (s.function >= 0) {
                // State functions come first, in state order.
                EXPECT_GT(s.function, lastStateFunction) << "machine " << m;
                lastStateFunction = s.function;
                used.push_back(s.function);
            }
            for (const TransitionRecord& t : s.transitions) {
                // A target is an index into the states of the same machine, so it must be below
                // their number.
                EXPECT_LT(t.target, sm.states.size()) << "machine " << m;
                if (t.condition >= 0) {
                    // lastStateFunction is here the function of this state, or of the nearest
                    // earlier state that has one.
                    EXPECT_GT(t.condition, lastStateFunction) << "machine " << m;
                    used.push_back(t.condition);
                }
            }
        }
        std::sort(used.begin(), used.end());
        // front() and back() below need at least one entry.
        ASSERT_FALSE(used.empty()) << "machine " << m;
        EXPECT_EQ(used.front(), row.first) << "machine " << m;
        EXPECT_EQ(used.back(), row.last) << "machine " << m;
        // With the right ends, the right number of entries leaves room for a gap only if some
        // number is used twice; the count of distinct numbers after the loop rules that out.
        EXPECT_EQ(static_cast<int>(used.size()), row.last - row.first + 1) << "machine " << m;
        all.insert(used.begin(), used.end());
    }
    // The runs add up to 834 entries, so 834 distinct numbers from 0 to 833 mean that none is
    // skipped and none is shared, within a machine or between two.
    EXPECT_EQ(all.size(), 834u);
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), 833);
}

TEST_F(GameFileContentTest, UnconditionalTransitionsAndStatesWithoutFunctions) {
    // Two hops in each hopping walker, the opening's send-off, the four group
    // switches and the twenty buy buttons.
    auto expectedAlways = [](int m) {
        // The sum agrees with the file's count of unconditional transitions: 6 x 2 for machines 1
        // to 6, 5 for the single ones and 20 for the two groups of ten make 37.
        if (m >= 1 && m <= 6) return 2;
        if (m == 74 || m == 38 || m == 39 || m == 45 || m == 46) return 1;
        if ((m >= 50 && m <= 59) || (m >= 64 && m <= 73)) return 1;
        return 0;
    };
    auto expectedNoFunction = [](int m) {
        // Eight machines with two such states and four with one make 20. That leaves 396 - 20 =
        // 376 state functions, and with the 495 - 37 = 458 conditions they fill the 834 entries of
        // the table.
        if ((m >= 30 && m <= 36) || m == 48) return 2;
        if (m == 26 || m == 27 || m == 60 || m == 61) return 1;
        return 0;
    };
    for (int m = 0; m < 75; ++m) {
        int always = 0, noFunction = 0;
        for (const StateRecord& s : decoded_->stateMachines[m].states) {
            if (s.function < 0) ++noFunction;
            for (const TransitionRecord& t : s.transitions) {
                // A transition has a condition or the always flag, never both.
                EXPECT_NE(t.condition < 0, t.always == 0) << "machine " << m;
                if (t.condition < 0) ++always;
            }
        }
        EXPECT_EQ(always, expectedAlways(m)) << "machine " << m;
        EXPECT_EQ(noFunction, expectedNoFunction(m)) << "machine " << m;
    }
}

// The three wave controllers: every ProbeStuck condition leads to the failed
// state, and the other transitions chain the game from its start through all
// states to the won state.
TEST_F(GameFileContentTest, WaveControllersChainFromStartToWonAndFailOnEveryStuckProbe) {
    // won and failed are state indexes, like start, while stuck holds function numbers from the
    // machine's run. Inserting a function into the table means renumbering these sets along with
    // IndexMap.
    struct Copy {
        int machine, start, won, failed;
        std::set<std::int32_t> stuck;
    } copies[] = {
        {16, 29, 10, 26, {241, 245, 246, 251, 254, 257, 263, 268, 269, 275, 280}},
        {17, 31, 7, 25, {319, 324, 325, 329, 332, 336, 341, 347, 348, 352, 359}},
        {18, 29, 10, 26, {399, 400, 404, 409, 412, 413, 421, 422, 423, 430, 438}},
    };
    for (const Copy& c : copies) {
        const StateMachineRecord& sm = decoded_->stateMachines[c.machine];
        EXPECT_EQ(static_cast<int>(sm.initial), c.start);
        std::set<std::int32_t> stuckSeen;
        for (const StateRecord& s : sm.states)
            for (const TransitionRecord& t : s.transitions)
                if (c.stuck.count(t.condition)) {
                    EXPECT_EQ(static_cast<int>(t.target), c.failed) << "machine " << c.machine;
                    stuckSeen.insert(t.condition);
                }
        // The targets are checked only for conditions in the set, so this makes sure that each
        // listed probe really occurs in the machine.
        EXPECT_EQ(stuckSeen, c.stuck) << "machine " << c.machine;
        // Follow the one transition of each state that is not a stuck probe.
        std::set<int> visited;
        int state = c.start;
        // insert reports false for a state seen before, so a cycle ends the walk instead of
        // running forever; the checks on the last state and the number visited then fail.
        while (visited.insert(state).second) {
            const StateRecord& s = sm.states[state];
            int next = -1;
            for (const TransitionRecord& t : s.transitions)
                if (!c.stuck.count(t.condition)) {
                    // next is still -1 unless the state has a second way on, so this holds the
                    // chain to a single path without branches.
                    EXPECT_EQ(next, -1) << "machine " << c.machine << " state " << state;
                    next = static_cast<int>(t.target);
                }
            if (next < 0) break;
            state = next;
        }
        EXPECT_EQ(state, c.won) << "machine " << c.machine;
        // The 34 states are joined by 33 transitions; with the 11 stuck probes that makes 44
        // conditions, which with 35 state functions fill the machine's 79 entries.
        EXPECT_EQ(visited.size(), 34u) << "machine " << c.machine;  // all but the failed state
        EXPECT_TRUE(sm.states[c.failed].transitions.empty());
        EXPECT_TRUE(sm.states[c.won].transitions.empty());
    }
}

// The walk starts at state 7 and must end at state 23 after passing all 31. As the indexes are not
// in playing order, the function number follows the index of a state and not its turn: the first
// function called for is 774 + 7 = 781.
TEST_F(GameFileContentTest, OpeningRunsEveryStateOnceEachWithItsOwnFunction) {
    const StateMachineRecord& sm = decoded_->stateMachines[74];
    std::set<int> visited;
    int state = static_cast<int>(sm.initial);
    while (visited.insert(state).second) {
        EXPECT_EQ(sm.states[state].function, 774 + state);
        if (sm.states[state].transitions.empty()) break;
        // Exactly one way on makes the path unique, and the ASSERT also protects the index in the
        // next line.
        ASSERT_EQ(sm.states[state].transitions.size(), 1u);
        state = static_cast<int>(sm.states[state].transitions[0].target);
    }
    EXPECT_EQ(visited.size(), 31u);
    EXPECT_EQ(state, 23);
}

}  // namespace
}  // namespace kelc

namespace kelc {
namespace {

// What the build packs for the game: the game file, and the bitmaps and
// sounds the game names, in the formats the engine loads.
TEST(BuiltContentTest, TheManifestListsTheGameFileAndTheNamedArtAndSounds) {
    std::ifstream in(std::string(QUORVEL_CONTENT_DIR) + "/content.manifest");
    ASSERT_TRUE(in) << QUORVEL_CONTENT_DIR;
    std::map<std::string, std::string> paths;  // "TYPE NAME" to path
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string type, name, path;
        // The three fields are split at white space, so neither a name nor a path in the manifest
        // may contain a blank.
        words >> type >> name >> path;
        paths[type + " " + name] = path;
    }
    std::vector<std::string> wanted = {"RCDATA KELGAME",
                                       "WAVE MOUSECLICK",
                                       "WAVE INCOME",
                                       "WAVE SMILEDEATH",
                                       "WAVE NINJADEATH1",
                                       "WAVE NINJADEATH4",
                                       "BITMAP SPAWNPAD_SPAWNPAD_0_0"};
    // Ten tiers with a normal and an OVER bitmap each add 20 names to the 7 above.
    for (char tier = 'A'; tier <= 'J'; ++tier) {
        wanted.push_back(std::string("BITMAP BUYMONS_BUYMONS") + tier + "_0_0");
        wanted.push_back(std::string("BITMAP BUYMONS_BUYMONS") + tier + "_OVER_0_0");
    }
    // count looks a name up without adding it, unlike operator[], so a missing entry does not turn
    // up in the loop over paths below.
    for (const std::string& w : wanted) EXPECT_TRUE(paths.count(w)) << w;

    // The spawn pad is 64 x 64; its hot point 0 at (18, 18) lies on the pad.
    const std::vector<std::uint8_t> pad = ReadFile(paths["BITMAP SPAWNPAD_SPAWNPAD_0_0"]);
    // A bitmap's file header of 14 bytes and info header of 40 make 54. A name missing from the
    // manifest gives an empty path and so no bytes, which stops here before the indexing.
    ASSERT_GE(pad.size(), 54u);
    // Width and height are stored low byte first at offsets 18 and 22; only the low 16 bits of
    // each are compared.
    EXPECT_EQ(pad[18] | pad[19] << 8, 64);
    EXPECT_EQ(pad[22] | pad[23] << 8, 64);
    // Every sound is 8-bit mono PCM at 22,050 Hz.
    for (const auto& [key, path] : paths) {
        if (key.rfind("WAVE ", 0) != 0) continue;
        const std::vector<std::uint8_t> w = ReadFile(path);
        // 44 bytes are the RIFF header (12), the format chunk (8 + 16) and the header of the data
        // chunk (8). The fixed offsets below rely on the format chunk coming first.
        ASSERT_GE(w.size(), 44u) << key;
        EXPECT_EQ(w[20] | w[21] << 8, 1) << key;
        EXPECT_EQ(w[22] | w[23] << 8, 1) << key;
        // The low byte comes first: 0x22 and 0x56 make 0x5622, which is 22050.
        EXPECT_EQ(w[24] | w[25] << 8 | w[26] << 16, 22050) << key;
        EXPECT_EQ(w[34], 8) << key;
    }
}

}  // namespace
}  // namespace kelc
