// Faults in a game-file source are reported with the file and line that
// hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tools/kelc/GameSource.h"

namespace kelc {
namespace {

// A small valid source: two machines sharing a six-entry table.
const char* const kValid = R"(function_tables:
  state_functions: 6
  behaviour_functions: 3
  level_callbacks: 8
  user_data_classes: 1
display: {width: 640, height: 480, bits_per_pixel: 32}
timers:
  - {timer: 0, function: 2, period: 60}
state_machines:
  - machine: 0
    run: 0-3
    initial: 0
    states:
      - {state: 0, fn: 0, to: [1 if 2]}
      - {state: 1, fn: 1, to: [0 if 3]}
  - machine: 1
    initial: 0
    states:
      - {state: 0, fn: none, to: [1 if 5]}
      - {state: 1, fn: 4, to: [0 always]}
game_behaviour:
  - {function: 1}
  - {machine: 1}
  - {timer: 0}
levels:
  - {number: 1, name: First}
  - {number: 2, name: Second}
local_variables:
  - {function: "1 + i", variables: 2, for: {i: 0..1}}
  - {machine: 1, sprite: "Monster{k}", variables: 3, for: {k: 1..2}}
towers:
  built_on: [{machine: 0}]
  reach: [{function: 2, reach: 70}]
sprite_positions:
  - {levels: [First, Second], sprite: "Monster{k}", at: [77, "-100 - 50 * k"], walks: 1, for: {k: [1, 2]}}
)";

// Swaps only the first match of `from`, so a pattern that occurs several times in kValid changes
// its earliest place. "{function: 1}", for instance, matches the game_behaviour entry, because the
// local_variables rule has a quote after "function: ". The text is taken by value, so kValid
// itself stays as it is for the next case.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. A pattern that no longer occurs in kValid fails the test here, and the text is
    // returned unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs a source text through reading, structural checks and rule checks, and returns the collected
// messages; an empty result means the source is valid. `out` is filled even after errors, so
// callers assert on the returned text before they look at the records.
std::string Compile(const TempDir& dir, const std::string& text, GameSource* out = nullptr) {
    {
        // The inner block closes the stream, which flushes the text to disk before ReadGameSource
        // opens the same path.
        std::ofstream f(dir / "game.yaml");
        f << text;
    }
    Diagnostics diag;
    GameSource source = ReadGameSource(dir / "game.yaml", diag);
    // Each stage runs only when the ones before it found no error. A case that expects a message
    // from ValidateGameRules must therefore be sound in its YAML and in its state machines, or
    // that stage is never reached.
    if (!diag.HasErrors()) ValidateGameFile(source.game, source.tables, diag);
    if (!diag.HasErrors()) ValidateGameRules(source, diag);
    if (out) *out = source;
    return diag.Text();
}

TEST(GameSourceTest, AValidSourceGivesItsRecords) {
    TempDir dir;
    GameSource source;
    ASSERT_EQ(Compile(dir, kValid, &source), "");
    const GameFile& g = source.game;
    ASSERT_EQ(g.stateMachines.size(), 2u);
    // Machine 1, state 1 is written "{state: 1, fn: 4, to: [0 always]}". It shows the encoding of
    // an unconditional transition: condition is -1 and the flag is 1. A missing function or nested
    // machine is -1 as well, because 0 is a valid index.
    const StateRecord& s = g.stateMachines[1].states[1];
    EXPECT_EQ(s.function, 4);
    EXPECT_EQ(s.nested, -1);
    ASSERT_EQ(s.transitions.size(), 1u);
    EXPECT_EQ(s.transitions[0].condition, -1);
    EXPECT_EQ(s.transitions[0].always, 1);
    EXPECT_EQ(g.stateMachines[1].states[0].function, -1);
    ASSERT_EQ(g.levels.size(), 2u);
    // Each level owns four consecutive callbacks, placed by its number: level 2 starts at (2 - 1)
    // * 4 = 4 and takes 4 to 7, the last four of the eight in the table. A level numbered 3 would
    // start at 8, which is the fault expected in a later case.
    EXPECT_EQ(g.levels[1].callbacks, (std::array<std::int32_t, 4>{4, 5, 6, 7}));
    // The source gives this level no scene of its own, so the scene comes from its name.
    EXPECT_EQ(g.levels[1].scene, "Second");
    // The behaviour list keeps the order of the source: function, machine, timer.
    ASSERT_EQ(g.gameBehavior.size(), 3u);
    EXPECT_EQ(g.gameBehavior[1].kind, kBehaviorStateMachine);
    EXPECT_EQ(g.gameBehavior[2].kind, kBehaviorTimer);

    // The rules the levels are held to, loops unrolled.
    const GameRules& r = source.rules;
    // Two rules with two loop values each give four records, in source order with the loop value
    // rising. Index 1 is "1 + i" with i = 1, so function 2; index 3 is the machine rule with k =
    // 2, so "Monster2".
    ASSERT_EQ(r.localVariables.size(), 4u);
    EXPECT_EQ(r.localVariables[1].user.kind, kBehaviorFunction);
    EXPECT_EQ(r.localVariables[1].user.number, 2u);
    EXPECT_EQ(r.localVariables[1].sprite, "");
    EXPECT_EQ(r.localVariables[3].user.kind, kBehaviorStateMachine);
    EXPECT_EQ(r.localVariables[3].sprite, "Monster2");
    EXPECT_EQ(r.localVariables[3].count, 3u);
    ASSERT_EQ(r.buildsTowers.size(), 1u);
    ASSERT_EQ(r.towerReaches.size(), 1u);
    EXPECT_EQ(r.towerReaches[0].reach, 70.0f);
    // A loop over the list [1, 2] unrolls like a range, but the two level names stay together in
    // each record. For k = 2 the height is -100 - 50 * 2 = -200.
    ASSERT_EQ(r.positions.size(), 2u);
    EXPECT_EQ(r.positions[1].sprite, "Monster2");
    EXPECT_EQ(r.positions[1].y, -200.0f);
    EXPECT_TRUE(r.positions[1].walks);
    EXPECT_EQ(r.positions[1].levels, (std::vector<std::string>{"First", "Second"}));
}

// Each case spoils one rule and leaves the rest of kValid alone. In the first, "2 + i" with i from
// 0 to 1 gives functions 2 and 3; 2 still fits a table of three, so the message names only the
// unrolled value that falls outside.
TEST(GameSourceTest, RulesNamingWhatTheGameLacksAreReportedAtTheirLine) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"{function: \"1 + i\"", "{function: \"2 + i\"", "behaviour function 3 is outside the table"},
        {"{machine: 1, sprite", "{machine: 5, sprite", "state machine 5 is not in the game file"},
        {"{machine: 1, sprite", "{function: 1, machine: 1, sprite", "a rule names either a function or a machine"},
        {"reach: 70}", "reach: 0}", "a tower's reach is a distance above 0"},
        {"levels: [First, Second]", "levels: [First, Third]", "no level is named \"Third\""},
        {"at: [77, \"-100 - 50 * k\"]", "at: [77]", "a position is written at: [x, y]"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string source = Replace(kValid, c.from, c.to);
        // The line of the changed rule.
        const std::size_t at = source.find(c.to);
        // Counts the newlines before the changed text and adds one, as lines are numbered from 1.
        // Taking the line from the text lets these cases survive lines being added to kValid.
        const int line = 1 + static_cast<int>(std::count(source.begin(), source.begin() + static_cast<long>(at), '\n'));
        const std::string text = Compile(dir, source);
        const std::string place = dir / "game.yaml" + ":" + std::to_string(line) + ":";
        EXPECT_NE(text.find(place), std::string::npos) << c.to << "\n" << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.to << "\n" << text;
    }
}

// The lines here are counted by hand in kValid, so adding or removing a line there shifts them.
// They also fix where a fault is placed: one in a state at that state's line, and one that
// concerns a whole run at the "- machine:" line, 10 or 16. When an entry is used twice, as
// function 3 is in the first case, the later use is reported.
TEST(GameSourceTest, FaultsAreReportedAtTheirLine) {
    struct Case {
        const char* from;
        const char* to;
        int line;
        const char* message;
    } cases[] = {
        {"[1 if 2]}", "[1 if 3]}", 15, "function 3 is already used"},
        {"[0 if 3]}", "[0 if 9]}", 15, "outside the table"},
        {"[0 if 3]}", "[7 if 3]}", 15, "target state 7 does not exist"},
        {"fn: 1, to", "fn: 3, to", 10, "state functions must run 0, 1"},
        {"run: 0-3", "run: 0-4", 10, "the source gives the run 0-4"},
        {"[1 if 5]}", "[1 always]}", 16, "table entry 5 is used by no machine"},
        {"    initial: 0\n    states:\n      - {state: 0, fn: 0",
         "    initial: 5\n    states:\n      - {state: 0, fn: 0", 10, "initial state 5 does not exist"},
        {"{state: 1, fn: 4", "{state: 2, fn: 4", 20, "states are listed in order"},
        {"{state: 1, fn: 4", "{state: 1, fun: 4", 20, "unknown field \"fun\""},
        {"[0 always]", "[0 sometimes]", 20, "\"T if C\" or \"T always\""},
        {"- machine: 1", "- machine: 4", 16, "machines are numbered by their place"},
        {"{function: 1}", "{function: 3}", 22, "behaviour function 3 is outside the table"},
        {"{machine: 1}", "{machine: 2}", 23, "state machine 2 does not exist"},
        {"{timer: 0}\n", "{timer: 1}\n", 24, "timer 1 does not exist"},
        {"function: 2, period", "function: 7, period", 8, "behaviour function 7 is outside the table"},
        {"{number: 2, name: Second}", "{number: 3, name: Second}", 27, "callback 8 is outside the table"},
        {"{number: 2, name: Second}", "{number: 1, name: Second}", 27, "level number 1 is used twice"},
        {"period: 60}", "period: 60, unit: 2}", 8, "the timer unit"},
        {"fn: none", "fn: nothing", 19, "bad expression"},
        // A syntax error, at the line where the parser finds it.
        {"  - {number: 1, name: First}", "  - {number: 1, name: First", 29, "illegal block entry"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string text = Compile(dir, Replace(kValid, c.from, c.to));
        const std::string place = dir / "game.yaml" + ":" + std::to_string(c.line) + ":";
        EXPECT_NE(text.find(place), std::string::npos) << c.to << "\n" << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.to << "\n" << text;
    }
}

TEST(GameSourceTest, AMissingFileIsReported) {
    Diagnostics diag;
    // With no file there is no line to name, so the message has the path followed directly by the
    // text.
    ReadGameSource("/nonexistent/game.yaml", diag);
    EXPECT_NE(diag.Text().find("/nonexistent/game.yaml: cannot read the file"), std::string::npos) << diag.Text();
}

// The records are built by hand because the text form, "T if C" or "T always", cannot express a
// transition with both or with neither.
TEST(GameSourceTest, TransitionsOfDecodedFilesNeedExactlyOneOfConditionAndAlways) {
    GameFile g;
    g.stateMachines.resize(1);
    g.stateMachines[0].states.resize(1);
    g.stateMachines[0].states[0].function = 0;
    TransitionRecord never;  // no condition, no flag
    never.always = 0;
    TransitionRecord both;
    both.condition = 1;
    both.always = 1;
    g.stateMachines[0].states[0].transitions = {never, both};
    Diagnostics diag;
    // A table of two entries keeps function 0 and condition 1 in range, so neither index is itself
    // at fault. Both messages come from a single call, which means that checking goes on after the
    // first bad transition.
    ValidateGameFile(g, FunctionTables{2, 0, 0, 0}, diag);
    EXPECT_NE(diag.Text().find("never holds"), std::string::npos) << diag.Text();
    EXPECT_NE(diag.Text().find("both a condition and the always flag"), std::string::npos) << diag.Text();
}

}  // namespace
}  // namespace kelc
